#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"

namespace mirvo::lobby {

// Customer service: an instruction and the support button that opens the
// portal's messenger link outside the app.
class PopupService : public ContentGeneral {
public:
    PopupService(IPreloader* preloader, PopupManager* popupManager);
    void onTouchTelegram();

    std::shared_ptr<platform::TextField> _labelInstruction, _labelTelegram;
    std::shared_ptr<platform::Sprite> _btnTelegram;

protected:
    void onUpdateLanguage(platform::Event*) override;
};

} // namespace mirvo::lobby
