#pragma once

namespace mirvo::lobby {

// Group types of the game list and launch kinds of a game record.
struct GAME_TYPE {
    static constexpr int NONE = 0, FREE = 1, CARD = 2, SLOT = 3, BETTING = 4, FISHING = 5, OTHER = 6, MAIN = 7,
                         MYANMAR = 8, RECENT = -1000, OFFLINE = -2000;
    static constexpr int GAME_FLASH = 9, GAME_COCOS = 10, GAME_WEB = 11, GAME_FAKE = 12;
};

// Content action kinds (no lobby behaviour is bound to them).
struct ACTION_TYPE {
    static constexpr int LINK = 1, JAVASCRIPT = 2, OPENGAME = 3, OPENDEPOSIT = 4;
};

// Room kinds sent as "kid" when a fishing game starts.
struct FishingRoomKind {
    static constexpr int Fish500 = 1, Fish600Vip = 2, Fish500Vip = 4, Free = 11, Fish600 = 12, Tour = 13;
};

} // namespace mirvo::lobby
