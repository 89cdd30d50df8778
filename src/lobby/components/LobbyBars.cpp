#include "lobby/components/LobbyBars.h"

#include "general/state/AppInfo.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"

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
    auto format = std::make_shared<platform::TextFormat>(*m_text->format());
    Localize::fixFontLocalize(format);
    m_text->setFormat(format);
    m_text->setText(languageManager ? languageManager->textGame(m_textKey) : m_textKey);
}

void LobbyBar::destroy()
{
    removeEventListeners();
    removeChildren(0, -1, true);
    m_text.reset();
}

Middle::Middle(IPreloader* preloader, Lobby*) : LobbyBar(preloader, "lobby_middle", "key_lobby_games", 240) {}

void Middle::loadIconGameRecent()
{
    // At most five, the oldest dropped.
    AppInfo& app = AppInfo::getInstance();
    QJsonArray recent = app.getRecentGame();
    recent.append(dataGamesRecent);
    while (recent.size() > 5)
        recent.removeFirst();
    app.setRecentGame(recent);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

} // namespace mirvo::lobby
