/*
 * Keeps the short strings and numbers of the lobby's data in one place, as constants that need no
 * set-up, plus one text test. A key has meaning only together with the record it is read from:
 * "ui" is both URL_INSTRUCTION and USER_ID, and "cc" is both CURRENCY and A_COIN_CURRENT_COIN.
 * Some names are aliases within one group, such as AMOUNT and MAX_AMOUNT. SUCCESS and
 * ERROR_PLAY_NOW_SUCCESS are both 0, so they cannot be two cases of one switch.
 */
#pragma once

#include <QJsonValue>
#include <QRegularExpression>
#include <QString>

namespace mirvo::lobby {

// The Lobby's fixed vocabulary: reply and record keys, popup ids, result
// codes, sign-in kinds, push-payload keys and script-game exit reasons. The
// values are the servers' and earlier runs' data, so they are wire format.
struct JsonKeys {
    using K = const QString;
    // Reply envelope.
    static inline K RESULT = "r", CODE = "c", MESSAGE = "m", DATA = "d";
    // "gc" reply.
    static inline K LINK_FANPAGE = "lf", LINK_SUPPORT = "ls", IMAGE_HOST = "ih", ARTICLE_HOST = "ah",
                    URL_POLICY = "up", REWARD_FB = "rf", REGISTER_BONUS = "rb", OPEN_FACEBOOK = "ofb",
                    OPEN_GOOGLE = "ogg", IS_REVIEW = "ir", ENABLE_IAP = "ei";
    // These numbers also occur among the result codes below, where 0 is SUCCESS and 5 is
    // ERROR_HAVE_FACEBOOK_ACCOUNT. All are plain ints, so the compiler does not notice when one
    // set is compared with the other.
    static constexpr int CODE_LOGIN = 5, CODE_REGISTER = 0;
    // Game record.
    static inline K GAME_ID = "gi", GAME_TYPE_IN_CONFIG = "gt", GAME_TYPE = "sgt", GAME_STATUSS = "sg",
                    GAME_STYLES = "gts", GAME_ORDER = "on", LEVEL_REQUIRE = "lvlreq", URL_INSTRUCTION = "ui",
                    GAME_ALIAS = "as", ICON_URL = "iu", IS_ENABLE = "ie";
    // User record.
    static inline K USER_ID = "ui", DISPLAY_NAME = "dn", NICK_NAME = "nn", PASSWORD = "pw", COIN = "oi",
                    VIP_LEVEL = "vl", VIP_NAME_INFO = "vni", VIP_IMAGE_INFO = "vii", AVATAR_URL = "au",
                    GOLD_BONUS = "gb", JACKPOT_NUMBER = "jpt", HAS_UPDATE_INFO = "hui", IS_SHOW_DEPOSIT = "isd",
                    IS_SHOW_WITHDRAW = "isw", IS_SHOW_TRANSFER = "ist", USER_PHONE = "ph", USER_EMAIL = "em",
                    USER_LAST_LOGIN = "ll", ADDITION_COIN = "ad", NEW_COIN = "nc", TOKEN = "tk";
    // Banner and article records.
    static inline K BANNER_KEY = "k", BANNER_IMAGE = "i", BANNER_THUMB = "tb", LINK = "li";
    // Payment records.
    static inline K LIST_IAP = "il", DEPOSIT_SUB_TYPE = "subtype", DEPOSIT_REASON = "reason", WALLET_ICON_URL = "icu",
                    WALLET_NAME = "wn", WALLET_LIST_PRODUCTS = "wp", WALLET_REASON_ID = "rid", WALLET_SUB_TYPE = "st",
                    WALLET_TELCO = "tc", PRODUCT_ID = "pid", AMOUNT = "am", MAX_AMOUNT = "am", CURRENCY = "cc",
                    PACKET_NAME = "pn", TNX_ID = "xid", RECEIVER_NAME = "rna", RECEIVER_ID = "vid",
                    LAST_RECEIVER_ID = "vid";
    // Push payload.
    static inline K ONE_SIGNAL_RAW_PAYLOAD = "rawPayload", ONE_SIGNAL_CUSTOM = "custom", ONE_SIGNAL_CUSTOM_A = "a",
                    ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN = "utm_campaign", ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN_TYPE = "type";
    // A number that goes with the "type" key above, while the rest of this group are key strings.
    static constexpr int ONE_SIGNAL_CUSTOM_A_UTM_CAMPAIGN_TYPE_IAP_SUCCESS = 1;
    // "gs" reply.
    static inline K API_GS_GAME_HOST = "ip", API_GS_GAME_PORT = "pr", API_GS_GAME_FLASHVAR = "fv";
    // Award replies.
    static inline K A_COIN_CURRENT_COIN = "cc", A_COIN_COIN_BOUNS = "cb", A_COIN_VIP_BOUNS = "vb",
                    A_COIN_CURRENT_VIP_POINT = "cvp", A_COIN_VIP_POINT_GET = "vpg", A_COIN_CURRENT_VIP = "cv",
                    A_COIN_VIP_LEVEL = "vl", A_COIN_VIP_POINT = "vp", A_COIN_NEXT_VIP = "nv", A_COIN_AWARDS = "aw",
                    A_COIN_AWARDS_TYPE = "at", A_COIN_AWARDS_VALUE = "av", A_TYPE_BROADCAST = "tbc",
                    A_ROULETTE = "rl", A_ROULETTE_VISIBLE = "vr", A_ROULETTE_NUMBER = "nr",
                    A_ROULETTE_TIME_PLAYED = "tbr";
    // Not showing is 0, which is also what QJsonValue::toInt() gives for a missing value, so a
    // record without the field reads as not shown when converted that way.
    static constexpr int A_TYPE_BROADCAST_NOT_SHOW = 0, A_TYPE_BROADCAST_SHOW_EVENT_SPECIAL = 1;
    // The states start at 1, so a value left at 0 matches none of them.
    static constexpr int STATE_GIFT_NORMAL = 1, STATE_GIFT_LOGIN = 2, STATE_GIFT_VIP = 3, STATE_GIFT_UP_VIP = 4,
                         STATE_GIFT_FULL_VIP = 5;

    // Popup ids.
    static constexpr unsigned ID_POPUP_AWARD_COIN = 1, ID_POPUP_AWARD_SPIN = 2, ID_POPUP_BANNER = 3,
                              ID_POPUP_BUY_IAP = 4, ID_POPUP_DEPOSIT_STEP1 = 5, ID_POPUP_WITHDRAW_STEP1 = 6,
                              ID_POPUP_WITHDRAW_STEP2 = 7, ID_POPUP_CHANGE_DISPLAY_NAME = 8,
                              ID_POPUP_CHANGE_LANGUAGE = 9, ID_POPUP_EVENT = 10, ID_POPUP_GIFTCODE = 11,
                              ID_POPUP_HISTORY = 12, ID_POPUP_LOGIN = 13, ID_POPUP_MAIL = 14, ID_POPUP_NOTIFY = 15,
                              ID_POPUP_OBTAIN = 16, ID_POPUP_EDITPROFILE = 17, ID_POPUP_PROFILE = 18,
                              ID_POPUP_RANK = 19, ID_POPUP_SETTING = 20, ID_POPUP_TUTORIAL = 21, ID_POPUP_VIP = 22,
                              ID_POPUP_WEB = 23, ID_POPUP_EDITPROFILE_FULL = 24, ID_POPUP_CHANGE_PASSWORD = 25,
                              ID_POPUP_SERVICE = 26, ID_POPUP_WHEEL = 27, ID_POPUP_MISSION = 28,
                              ID_POPUP_SELECT_AVATAR = 29, ID_POPUP_AWARD_ROULETTE = 30,
                              ID_POPUP_DEPOSIT_PH_STEP1 = 31, ID_POPUP_EDIT_DISPLAYNAME = 32,
                              ID_POPUP_USERONLINE = 33;

    // Address keys in a second spelling, beside "ip", "pr" and "fv" of the "gs" reply. JSON keys
    // are case-sensitive, so "IP" does not find a value stored under "ip".
    static inline K CONNECTION_TYPE_WS = "ws", CONNECTION_TYPE_RAW = "raw", GAME_HOST = "IP", GAME_PORT = "Port",
                    GAME_FLASHVAR = "FlashVar";
    // This set and the two after it overlap: 2 is REASON_DISCONNECTED, LAST_PLAY_TYPE_GAME_COCOS
    // and LOGIN_WITH_GOOGLE. A stored number therefore says nothing without knowing which set it
    // belongs to.
    static constexpr int REASON_PURCHASING = 1, REASON_DISCONNECTED = 2, REASON_CANT_RUN_GAME = 3;
    // Numbered apart from the launch kinds in GAME_TYPE, where GAME_FLASH is 9 and GAME_COCOS is
    // 10; a launch kind matches neither value here until it is mapped.
    static constexpr int LAST_PLAY_TYPE_GAME_FLASH = 1, LAST_PLAY_TYPE_GAME_COCOS = 2;
    // There is no kind 1 in this set, and the values are not in the order of the names.
    static constexpr int LOGIN_WITH_FACEBOOK = 3, LOGIN_WITH_GOOGLE = 2;

    // Result codes (the reply's c; 6666..6669 are made up by the client).
    static constexpr int SUCCESS = 0, ERROR_PLAY_NOW_SUCCESS = 0, ERROR_NOT_REGISTER_ACCOUNT = 1,
                         ERROR_NICK_NAME_INVALID = 2, ERROR_NOT_EXITS_ACCOUNT = 3, ERROR_DISPLAY_NAME_INVALID = 4,
                         ERROR_HAVE_FACEBOOK_ACCOUNT = 5, ERROR_TOKEN_INVALID = 6, ERROR_ACCOUNT_LOCK = 7,
                         ERROR_PASSWORD_INVALID = 8, ERROR_USER_PLAYING = 9, ERROR_CAPTCHA_INVALID = 10,
                         ERROR_NEW_PASSWORD_SAME_OLD_PASSWORD = 11, ERROR_MAIL_INVALID = 12, ERROR_PHONE_INVALID = 13,
                         ERROR_PASSWORD_SIMPLE = 14, ERROR_OPEN_LINK_WEB = 101, ERROR_DEPOSIT_INFO_NULL = 102,
                         ERROR_DEPOSIT_SETTING_INVALID = 103, ERROR_DEPOSIT_INFO_INVALID = 104,
                         ERROR_NOT_PRODUCT = 105, ERROR_WITHDRAW_ENOUGH_MONEY = 106, ERROR_WITHDRAW_UNKNOWN = 107,
                         ERROR_NOT_ENOUGHT_MONEY = 201, ERROR_NOT_FOUND_ROOM = 202, ERROR_USER_NOT_LOGIN = 999,
                         ERROR_SERVER_MAINTENANCE = 1000, ERROR_SYSTEM_ERROR = 1001, ERROR_TOKEN_EXPIRE = 1002,
                         ERROR_UNEXISTED_API = 1003, ERROR_INVALID_DATA_INPUT = 1004, ERROR_LOGIN_OTHER = 1005,
                         ERROR_NOT_RUNNING = 1006, ERROR_ADD_FAILED = 1007, ERROR_PROFILE_EMAIL_HAS_EXIST = 1008,
                         ERROR_INVALID_DATA = 1009, ERROR_RETRY = 2000, ERROR_SYSTEM = 9999,
                         ERROR_CODE_API_NOT_RETURN_CALLBACK = 6666, FACEBOOK_CANCEL_SERVICE = 6667,
                         FACEBOOK_ERROR_SERVICE = 6668, GOOGLE_CANCEL_SERVICE = 6669;

    // One bracketed class: a text holds a special symbol when any character is in it.
    static const QString REGEX_SPECIAL_SYMBOL;
    // Searches anywhere in the text, so one hit is enough: "a b" and "a_b" give true for the space
    // and the underscore, while "abc1" and an empty text give false. Plain ASCII letters, digits
    // and the plus sign are not in the class. The pattern is defined in a source file, so a static
    // initializer elsewhere that calls this could run before the pattern is built.
    static bool hasSpecialSymbol(const QString& text);
};

} // namespace mirvo::lobby
