#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace mirvo::lobby {

// Game ids that some code names, and the animated-icon table.
struct GAME_SPECIAL {
    static constexpr int LUCKY_SPIN = -100, OTHER_GAME = -999, FREE_GAME = -998, JACKPOT = 407, FISHING_500 = 500,
                         FISHING_600 = 600, GAME_514 = 514, GAME_467 = 467, SLOT_464 = 464, SLOT_463 = 463,
                         SESKU = 209, TEANGLEN = 444, DIAMOND = 424, TONGITS = 450, PUSOY = 458, LUCKY9 = 465,
                         ROULETTE = 473;

    struct SpineIcon {
        int id;
        QStringList hasLanguage;
        QString name;
        int fps;
        double x, y;
        int frames = 40;
        bool loop = true;
    };
    static const std::vector<SpineIcon>& DATA_ICON_SPINE();

    // The current language when the list has it, else the list's first entry.
    static QString getCurrentIconLanguage(const QStringList& gameLang);
};

} // namespace mirvo::lobby
