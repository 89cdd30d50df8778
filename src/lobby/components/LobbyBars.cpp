/*
 * Draws the header, middle and footer bars as a background picture with one localized text, and
 * answers a coin fly with a timer. LobbyBar builds the picture and the text, and refreshText fills
 * the text again when the language changes. Header adds a name field over this; isVisibleUserInfo
 * swaps it with the signed-out text, so one of the two shows at a time.
 */
#include "lobby/components/LobbyBars.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/UserInfo.h"
#include "general/state/AppInfo.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

namespace {
platform::TextFormatPtr barFormat(double size)
{
    platform::TextFormat f;
    f.font = QStringLiteral("UTM Neo Sans Intel");
    f.size = size;
    f.color = Qt::white;
    f.horizontalAlign = QStringLiteral("center");
    f.verticalAlign = QStringLiteral("center");
    return platform::makeTextFormat(f);
}
} // namespace

LobbyBar::LobbyBar(IPreloader* preloader, const QString& texture, const QString& textKey, double textY)
    : ComponentGeneral(preloader), m_textKey(textKey)
{
    auto bg = std::make_shared<platform::Image>(assetManager ? assetManager->getTexture(texture) : nullptr);
    addChild(bg);
    // An empty key makes a bar without text; m_text then stays null, which refreshText and
    // isVisibleUserInfo check for.
    if (!textKey.isEmpty()) {
        m_text = std::make_shared<platform::TextField>(1100, 56, QString(), barFormat(28));
        m_text->setPosition(90, textY);
        m_text->setTouchable(false);
        addChild(m_text);
        refreshText();
    }
}

void LobbyBar::refreshText()
{
    if (!m_text)
        return;
    // The font fix works on a copy, so the format object the field holds is replaced and not
    // changed in place.
    auto format = std::make_shared<platform::TextFormat>(*m_text->format());
    Localize::fixFontLocalize(format);
    m_text->setFormat(format);
    // Without a language manager the key itself is shown.
    m_text->setText(languageManager ? languageManager->textGame(m_textKey) : m_textKey);
}

void LobbyBar::destroy()
{
    removeEventListeners();
    removeChildren(0, -1, true);
    // Cleared so that a later language change finds no text to refresh.
    m_text.reset();
}

Header::Header(IPreloader* preloader) : LobbyBar(preloader, "lobby_header", "key_lobby_signed_out", 22)
{
    m_name = std::make_shared<platform::TextField>(300, 40, QString(), barFormat(24));
    m_name->setPosition(40, 30);
    m_name->setTouchable(false);
    // Hidden until showUser is called; the base bar's signed-out text shows meanwhile.
    m_name->setVisible(false);
    addChild(m_name);
}

void Header::showUser(const QString& name)
{
    m_name->setText(name);
    auto format = std::make_shared<platform::TextFormat>(*m_name->format());
    Localize::fixLocalizeNickName(format, name);
    m_name->setFormat(format);
    isVisibleUserInfo(true);
}

void Header::initUserData()
{
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    showUser(user ? user->DisplayName() : QString());
}

void Header::initUserDataByCache()
{
    // The name comes from the login record in AppInfo and not from the hub; a record without "dn"
    // shows the card with an empty name.
    showUser(AppInfo::getInstance().getUserInfoWhenLogin().value("dn").toString());
}

void Header::isVisibleUserInfo(bool visible)
{
    m_userVisible = visible;
    if (m_name)
        m_name->setVisible(visible);
    if (m_text)
        m_text->setVisible(!visible);
}

Middle::Middle(IPreloader* preloader, Lobby*) : LobbyBar(preloader, "lobby_middle", "key_lobby_games", 240) {}

Footer::Footer(IPreloader* preloader) : LobbyBar(preloader, "lobby_footer", "key_lobby_footer", 30) {}

void EffectManager::playCoinFly(double, double, double, double, std::function<void()> onComplete)
{
    // Counts the flies started, not those that have landed.
    ++coinFlies;
    // Nothing moves on the screen: the callback, which may be empty, is kept by the delayed call
    // and runs when the delay ends.
    platform::Juggler::main().delayCall([done = std::move(onComplete)] { if (done) done(); }, 3.0, this);
}

} // namespace mirvo::lobby
