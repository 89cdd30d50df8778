#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace mirvo::lobby {

// One numbered row of the guide list, or its heading.
class ItemTutorial : public platform::LayoutGroup {
public:
    explicit ItemTutorial(IPreloader* hub, bool heading = false);
    void updateContent(const QString& number, const QString& title, bool heading, const QString& lang);
    void addData(const QJsonObject& record, const QString& lang);
    void destroy();

    QJsonObject data;
    std::function<void(const QJsonObject&)> clickItem;
    std::shared_ptr<platform::TextField> number, title;

private:
    IPreloader* m_hub;
};

// The guide articles the server offers, in a numbered list; a tapped article
// opens in the in-app web page.
class PopupTutorial : public ContentGeneral {
public:
    static constexpr int MAX_ITEM_SHOW = 100;

    PopupTutorial(IPreloader* hub, PopupManager* manager);
    void updateDataScroll(const QJsonArray& list);
    void cbShowStart() override;
    void cull();

    std::shared_ptr<ItemTutorial> heading;
    std::shared_ptr<platform::ScrollContainer> list;
    std::vector<std::shared_ptr<ItemTutorial>> rows;
    std::deque<std::shared_ptr<ItemTutorial>> pool;

protected:
    void teardown() override;

private:
    void openArticle(const QJsonObject& record);
    bool m_culling = false;
};

} // namespace mirvo::lobby
