/*
 * Holds the animated-icon table and picks a language from a list, giving an empty string when the
 * list has no entries.
 */
#include "lobby/enum/GAME_SPECIAL.h"

#include "general/state/AppInfo.h"

namespace mirvo::lobby {

const std::vector<GAME_SPECIAL::SpineIcon>& GAME_SPECIAL::DATA_ICON_SPINE()
{
    // Built on the first call and shared by later ones; the rows leave frames at 40 and loop at
    // true.
    static const std::vector<SpineIcon> rows{
        {500, {"en", "vi"}, "game-500_", 30, 35, -13},
        {514, {"en"}, "game-514_", 30, 13, 19},
        {467, {"en"}, "game-467_", 30, 0.5, 6.5},
        {464, {"en", "vi"}, "game-464_", 30, 0, -1},
        {463, {"en", "vi"}, "game-463_", 30, 0.5, 3},
    };
    return rows;
}

QString GAME_SPECIAL::getCurrentIconLanguage(const QStringList& gameLang)
{
    const QString current = AppInfo::getInstance().getKeyLanguage();
    if (gameLang.contains(current))
        return current;
    return gameLang.isEmpty() ? QString() : gameLang.first();
}

} // namespace mirvo::lobby
