#pragma once

#include "general/contract/IPreloader.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/ScrollContainer.h"

#include <QList>

#include <functional>

namespace mirvo::lobby {

class PopupBuyIAP;

struct TabRecord {
    QString txt;
    QString ico;
    int type = 0;
};

// One tab: icon and label; selected (enabled) shows the highlight and takes no touches.
class ItemTabIAP : public platform::Sprite {
public:
    explicit ItemTabIAP(IPreloader* preloader);
    void update(const TabRecord& data);
    bool isEnabled() const { return m_enabled; }
    void setIsEnabled(bool selected);
    QString labelText() const { return m_label ? m_label->text() : QString(); }
    int type = 0;
    std::function<void(ItemTabIAP*)> cbOnTouch;

private:
    IPreloader* preloader;
    std::shared_ptr<platform::Image> m_highlight, m_icon;
    std::shared_ptr<platform::Quad> m_hit;
    std::shared_ptr<platform::TextField> m_label;
    bool m_enabled = false;
};

// The tab column: the filtered tab table, every tab but History in a
// vertical scroll container, History pinned at the bottom.
class PanelListTabIAP : public platform::Sprite {
public:
    static const QList<TabRecord>& tabTable();
    // The tab list for the player's flags and the configuration (may change the user's flags in review mode).
    static QList<TabRecord> filterTabs(bool isPlayTutorial, IPreloader* preloader);

    PanelListTabIAP(IPreloader* preloader, PopupBuyIAP* popup, double width, double height);
    void callApi(ItemTabIAP* itemActive = nullptr);
    void showAndHideComponent(int type, bool value);
    // The first tab of the scroll container selected, History not; answers the first tab.
    ItemTabIAP* selectFirst();
    void dispose() override;

    QList<TabRecord> listTab;
    std::vector<std::shared_ptr<ItemTabIAP>> tabs; // in the scroll container
    std::shared_ptr<ItemTabIAP> historyTab;
    std::shared_ptr<platform::ScrollContainer> scroll;

private:
    void onTap(ItemTabIAP* tapped);
    PopupBuyIAP* popup;
};

} // namespace mirvo::lobby
