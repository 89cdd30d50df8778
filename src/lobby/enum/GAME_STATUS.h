/*
 * Names the icon state numbers and tells which of them use a spine icon.
 */
#pragma once

namespace mirvo::lobby {

// The icon state "sg" of a game record.
struct GAME_STATUS {
    static constexpr int NONE = 0, HOT = 1, NEW = 2, SPINE = 3, ICON_NORMAL = 10, ICON_NORMAL_HOT = 11,
                         ICON_NORMAL_NEW = 12, ICON_NORMAL_SPINE = 13, ICON_NORMAL_LIGHT = 15,
                         ICON_NORMAL_LIGHT_HOT = 16, ICON_NORMAL_LIGHT_NEW = 17, ICON_NORMAL_SPINE_HOT = 18,
                         ICON_NORMAL_SPINE_NEW = 19, ICON_NORMAL_SPINE_LIGHT = 20, ICON_NORMAL_SPINE_LIGHT_HOT = 21,
                         ICON_NORMAL_SPINE_LIGHT_NEW = 22, VIP = 30, WEB = 40, HIDDEN = 99, LOCKED = 150,
                         DISABLED = 160;

    // True for 3, 13 and 18 to 22. The values 15 to 17 lie in between and give false, so a plain
    // range test from 13 to 22 would not do. A new spine state has to be added to this list as
    // well.
    static constexpr bool isUsingSpine(int status)
    {
        return status == SPINE || status == ICON_NORMAL_SPINE || status == ICON_NORMAL_SPINE_HOT ||
               status == ICON_NORMAL_SPINE_NEW || status == ICON_NORMAL_SPINE_LIGHT ||
               status == ICON_NORMAL_SPINE_LIGHT_HOT || status == ICON_NORMAL_SPINE_LIGHT_NEW;
    }
};

} // namespace mirvo::lobby
