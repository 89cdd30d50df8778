/*
 * Builds the support popup: a panel with two lights, an instruction text and one wide button whose
 * tap is passed on to the lobby. The constructor lays everything out once at fixed places, then
 * calls onUpdateLanguage for the words and their styles. That method only rewrites the two labels,
 * so it can run again on a language change without rebuilding the tree.
 */
#include "lobby/popup/popupservice/PopupService.h"

#include "general/contract/ILanguageManager.h"
#include "general/state/AppInfo.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"

namespace mirvo::lobby {

namespace {
constexpr double PANEL_W = 522, PANEL_H = 259, FRAME_W = 624, FRAME_H = 400;
}

PopupService::PopupService(IPreloader* preloader, PopupManager* manager) : ContentGeneral(preloader, manager)
{
    id = JsonKeys::ID_POPUP_SERVICE;
    title = "localize-txt-support";
    auto panel = std::make_shared<platform::Sprite>();
    panel->setName("_layoutContent");
    auto back = kit::panel(assetManager, "bgContent", PANEL_W, PANEL_H);
    panel->addChild(back);
    panel->setPosition((FRAME_W - PANEL_W) / 2, 90);
    // The two lights along the panel's top edge, each over one half.
    for (double x : {0.0, PANEL_W / 2}) {
        auto light = kit::image(assetManager, "popup-light");
        light->setWidth(PANEL_W / 2);
        // Half its own height up, so the light straddles the panel's top edge at y 0.
        light->setPosition(x, -light->height() / 2);
        light->setTouchable(false);
        panel->addChild(light);
    }
    _labelInstruction = kit::fitText(PANEL_W - 40, 60);
    _labelInstruction->setWordWrap(true);
    _labelInstruction->setPosition(20, 22);
    panel->addChild(_labelInstruction);
    _btnTelegram = std::make_shared<platform::Sprite>();
    auto skin = kit::image(assetManager, "popup-service/service-btn");
    skin->setWidth(300);
    skin->setHeight(90);
    // The skin reaches from -150 to 150 and from -45 to 45, which puts the button's origin in its
    // middle.
    skin->setPosition(-150, -45);
    _btnTelegram->addChild(skin);
    auto icon = kit::image(assetManager, "popup-service/service-icon-telegram");
    icon->setPosition(-150 + 16, -icon->height() / 2);
    icon->setTouchable(false);
    _btnTelegram->addChild(icon);
    _labelTelegram = kit::fitText(300 - 110, 70);
    // The label starts 94 px from the skin's left edge and is 190 wide, so 16 px stay free on the
    // right.
    _labelTelegram->setPosition(-150 + 94, -35);
    _btnTelegram->addChild(_labelTelegram);
    _btnTelegram->setPosition(PANEL_W / 2, 160);
    panel->addChild(_btnTelegram);
    addChild(panel);
    kit::onTap(_btnTelegram, [this] { onTouchTelegram(); });
    // Sets text on both labels, so it has to follow their creation.
    onUpdateLanguage(nullptr);
    doneInit = true;
}

void PopupService::onUpdateLanguage(platform::Event*)
{
    // Without a language manager the key itself is shown.
    auto texts = [this](const char* key) { return languageManager ? languageManager->textGame(key) : QString(key); };
    _labelInstruction->setText(texts("key_text_choose_service"));
    kit::styleByLanguage(*_labelInstruction, kit::styles(26, 22, 22));
    _labelTelegram->setText(texts("key_text_support"));
    kit::styleByLanguage(*_labelTelegram, kit::styles(30, 26, 26));
    // Khmer and Myanmar sit slightly higher.
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    const bool tall = lang == QLatin1String("km") || lang == QLatin1String("my");
    // 22 and -35 repeat the constructor's positions; change them in both places.
    _labelInstruction->setY(tall ? 18 : 22);
    _labelTelegram->setY(tall ? -38 : -35);
}

void PopupService::onTouchTelegram()
{
    if (Lobby* lobby = Lobby::getInstance())
        lobby->openLinkTelegram();
}

} // namespace mirvo::lobby
