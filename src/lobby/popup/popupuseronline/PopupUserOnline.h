#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"

namespace platform {
class ScrollContainer;
}

namespace mirvo::lobby {

class ButtonUI;

// The full-screen list of the users online: place, avatar, name, VIP level
// and coins per row, read once from the lobby cache's list.
class PopupUserOnline : public ContentGeneral {
public:
    static constexpr double ROW_HEIGHT = 80;

    PopupUserOnline(IPreloader* preloader, PopupManager* popupManager);
    void cbShowStart() override;
    // The four column titles of an interface language.
    static QStringList columnTitles(const QString& lang);
    // Hides rows wholly outside the view, shows the others.
    void cullRows();

    std::shared_ptr<platform::ScrollContainer> scroll;
    std::vector<std::shared_ptr<platform::Sprite>> rows;
    std::vector<std::shared_ptr<platform::TextField>> titles;
    std::shared_ptr<ButtonUI> btnBack;

protected:
    void teardown() override;
    void onUpdateLanguage(platform::Event*) override;

private:
    void _initContent();
    double m_width = 1280;
};

} // namespace mirvo::lobby
