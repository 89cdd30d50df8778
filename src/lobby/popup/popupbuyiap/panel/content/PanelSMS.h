#pragma once

#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QStringList>

namespace mirvo::lobby {

class PopupManager;

// An operator tab of the SMS and card panels; highlighted is disabled.
class ItemSmsTab : public platform::Sprite {
public:
    ItemSmsTab(IPreloader* preloader, int id, const QString& name);
    void setHighlighted(bool on);
    bool highlighted() const { return m_on; }
    std::function<void(ItemSmsTab*)> onTap;

private:
    std::shared_ptr<platform::Image> m_bg;
    IPreloader* preloader;
    bool m_on = false;
};

// The SMS top-up panel: operator tabs, an info line and the price rows of
// the chosen operator; a row opens the messaging application.
class PanelSMS : public PanelTopUp {
public:
    PanelSMS(IPreloader* preloader, PopupBuyIAP* popupBuyIAP);
    void getApiData() override;
    void updateTableData(const QJsonArray& info);
    void dispose() override;

    // The messaging address of a row: number and body percent-encoded; ""
    // when the number is not digits with an optional leading "+".
    static QString smsLink(const QString& phone, const QString& syntax);

    std::vector<std::shared_ptr<ItemSmsTab>> tabs;
    std::vector<std::shared_ptr<platform::Sprite>> rows;
    QString infoName() const { return _textInfo2 ? _textInfo2->text() : QString(); }
    bool isLoaded() const { return m_loaded; }

protected:
    // For subclasses that build through their own overrides: no _initUI here.
    PanelSMS(IPreloader* preloader, PopupBuyIAP* popupBuyIAP, bool build);
    void _initUI();
    virtual void _initTableContent();
    void _initInfo();
    void _updateInfo(const QString& name);
    virtual std::shared_ptr<platform::Sprite> _createRow(int index, const QJsonObject& entry);
    std::shared_ptr<ItemSmsTab> _pushData(int id, const QString& name);
    void _clearActiveSms();
    virtual QJsonObject _getApiDataById(const QString& name) const;
    void _initTabTopClient(const QStringList& names);
    virtual void _onTouchItem(ItemSmsTab* tab);
    virtual QString action() const { return QStringLiteral("gsms"); }
    virtual QString nameKey() const { return QStringLiteral("tn"); }
    virtual void onLoaded(const QJsonArray& d);
    // Runs first on every reply of the load, whatever it holds.
    virtual void onAnyReply() {}
    // The operator names: SMSOrder, or the reply's own order without it.
    QStringList operatorNames(const QJsonArray& d) const;

    PopupManager* popupManager = nullptr;
    double m_width = 0, m_height = 0;
    std::shared_ptr<platform::ScrollContainer> _smsTab, _scrollTable;
    std::shared_ptr<platform::Sprite> _bgInfo, _table;
    std::shared_ptr<platform::Image> _bgInfoImage;
    std::shared_ptr<platform::TextField> _textInfo, _textInfo1, _textInfo2;
    std::vector<double> m_columns;
    QJsonArray _apiData;
    bool m_loaded = false;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
