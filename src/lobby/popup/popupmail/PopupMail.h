#pragma once

#include "general/contract/WebReply.h"
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/popupmail/PanelMailDetail.h"
#include "lobby/popup/popupmail/PanelPagination.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo::lobby {

// One mail of the list: icon, unread mark, title cut to two lines, time and days left.
class MailItem : public platform::LayoutGroup {
public:
    explicit MailItem(IPreloader* hub);
    void updateData(const QJsonObject& record);
    // The longest prefix of the text that takes at most two lines.
    static QString cutToTwoLines(platform::TextField& field, const QString& text);
    // The wall clock the days-left count runs from (tests set their own).
    static inline std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QJsonObject _data;
    std::function<void(MailItem&)> onTouch;
    std::shared_ptr<platform::Image> bg, icon, unread;
    std::shared_ptr<platform::TextField> title, time, daysLeft;
};

class PanelListMail : public platform::LayoutGroup {
public:
    explicit PanelListMail(IPreloader* hub);
    void updateData(const QJsonArray& records, int pageSize);
    MailItem* getMailItemList() const { return rows.empty() ? nullptr : rows.front().get(); }
    const std::shared_ptr<platform::ScrollContainer>& scrollContainer() const { return m_scroll; }
    std::function<void(MailItem&)> onTouchItem;
    std::vector<std::shared_ptr<MailItem>> rows;

private:
    IPreloader* m_hub;
    std::shared_ptr<platform::ScrollContainer> m_scroll;
};

class PopupMail;

class PanelContentMail : public platform::LayoutGroup {
public:
    PanelContentMail(IPreloader* hub, PopupMail* popup);
    PanelMailDetail* panelMailDetail() const { return m_detail.get(); }
    PanelListMail* panelListMail() const { return m_list.get(); }
    MailItem* getMailItemContent() const { return m_list->getMailItemList(); }
    void updateListMail(const QJsonArray& records, int pageSize);
    void showMailDetail(const QJsonObject& detail);
    void hideMailDetail();
    void showListMail() { m_list->setVisible(true); }
    void hideListMail() { m_list->setVisible(false); }
    // The failed state: the no-data text alone.
    void hide();
    void destroy();

    std::function<void(MailItem&)> onTouchItem;
    std::function<void()> onTouchBtnBack;
    std::shared_ptr<platform::TextField> noData;

private:
    std::shared_ptr<PanelListMail> m_list;
    std::shared_ptr<PanelMailDetail> m_detail;
};

// The player's server mail, four to a page, with the page bar and the
// detail card; built on every show and torn down after every hide.
class PopupMail : public ContentGeneral {
public:
    static constexpr int MaxItem = 4;
    static constexpr double TimeCoundownApi = 5000;

    PopupMail(IPreloader* hub, PopupManager* manager);

    void requestGetListMail(int index);
    void onTouchItem(MailItem& item);
    MailItem* getMailItem() const { return panelContent ? panelContent->getMailItemContent() : nullptr; }
    PanelListMail* getPanelListMail() const { return panelContent ? panelContent->panelListMail() : nullptr; }
    PanelPagination* pagination() const { return _panelPagination.get(); }

    void cbShowStart() override;
    void cbShowComplete() override;
    void cbHideStart() override;
    void cbHideComplete() override;

    QSizeF _sizePopup;
    std::shared_ptr<platform::Image> _btnHome;
    std::shared_ptr<PanelContentMail> panelContent;
    std::shared_ptr<PanelPagination> _panelPagination;
    int _indexActive = 0;
    int _currentMailDetailID = -1;
    QJsonObject _mailDetailJson; // the detail shown last

protected:
    void teardown() override;

private:
    void onListReply(const WebReply& reply);
    // The tutorial's mail step starts a moment after the list request has ended, however it ended.
    void afterListRequest();
    void failedState();
    void onDetailAnswer(const QJsonObject& detail, int mid); // the detail record (the reply's d)
    void onDetailFailed(int code);
    void onTouchBtnBack();

    double _timeGetApi = 0;
    bool m_fetched = false;
};

} // namespace mirvo::lobby
