/*
 * Turns a result code into the text of a notice and into what should follow it, a sign-out or the
 * network case. notice() treats the no-reply code by itself, looks up the others with find(), and
 * falls back on the no-reply text for a code without a row. The functions keep no state: the
 * language manager and the network state come in from the caller, and a missing language manager
 * yields the bare keys.
 */
#include "lobby/manager/ResultCodes.h"

#include "general/contract/ILanguageManager.h"
#include "lobby/keys/JsonKeys.h"

#include <array>

namespace mirvo::lobby {

namespace {
using K = JsonKeys;
// Each row holds a code, its text key and whether the code signs the user out. The size has to
// match the number of rows: a size that is too large adds zeroed rows with a null key, and one
// that is too small doesn't compile. Some keys don't follow their constant's name, so they can't
// be derived from it.
constexpr std::array<ResultCodes::Entry, 41> TABLE{{
    {K::ERROR_PLAY_NOW_SUCCESS, "error_play_now_success", false},
    {K::ERROR_NOT_REGISTER_ACCOUNT, "error_not_register_account", true},
    {K::ERROR_NICK_NAME_INVALID, "error_nick_name_invalid", false},
    {K::ERROR_NOT_EXITS_ACCOUNT, "error_not_exits_account", true},
    {K::ERROR_DISPLAY_NAME_INVALID, "error_display_name_invalid", false},
    {K::ERROR_HAVE_FACEBOOK_ACCOUNT, "error_have_facebook_account", false},
    {K::ERROR_TOKEN_INVALID, "error_token_invalid", true},
    {K::ERROR_ACCOUNT_LOCK, "error_account_lock", false},
    {K::ERROR_PASSWORD_INVALID, "error_password_invalid", true},
    {K::ERROR_USER_PLAYING, "error_user_playing", false},
    {K::ERROR_CAPTCHA_INVALID, "error_captcha_invalid", false},
    {K::ERROR_NEW_PASSWORD_SAME_OLD_PASSWORD, "error_new_password_same_old_password", false},
    {K::ERROR_MAIL_INVALID, "key_error_email_not_validate", false},
    {K::ERROR_PHONE_INVALID, "key_error_phone_not_validate", false},
    {K::ERROR_PASSWORD_SIMPLE, "error_password_simple", false},
    {K::ERROR_OPEN_LINK_WEB, "error_open_link_web", false},
    {K::ERROR_DEPOSIT_INFO_NULL, "error_deposit_info_null", false},
    {K::ERROR_DEPOSIT_SETTING_INVALID, "error_deposit_setting_invalid", false},
    {K::ERROR_DEPOSIT_INFO_INVALID, "error_deposit_info_invalid", false},
    {K::ERROR_NOT_PRODUCT, "error_not_product", false},
    {K::ERROR_WITHDRAW_ENOUGH_MONEY, "error_withdraw_enough_money", false},
    {K::ERROR_WITHDRAW_UNKNOWN, "error_withdraw_unknown", false},
    {K::ERROR_NOT_ENOUGHT_MONEY, "key_not_enought_money", false},
    {K::ERROR_NOT_FOUND_ROOM, "key_room_owner_exit", false},
    {K::ERROR_USER_NOT_LOGIN, "error_user_not_login", true},
    {K::ERROR_SERVER_MAINTENANCE, "error_server_maintenance", false},
    {K::ERROR_SYSTEM_ERROR, "error_system_error", false},
    {K::ERROR_TOKEN_EXPIRE, "error_token_expire", false},
    {K::ERROR_UNEXISTED_API, "error_unexisted_api", false},
    {K::ERROR_INVALID_DATA_INPUT, "error_invalid_data_input", false},
    {K::ERROR_LOGIN_OTHER, "error_login_other", true},
    {K::ERROR_NOT_RUNNING, "error_not_running", false},
    {K::ERROR_ADD_FAILED, "error_add_failed", false},
    {K::ERROR_PROFILE_EMAIL_HAS_EXIST, "error_profile_email_has_exist", false},
    {K::ERROR_INVALID_DATA, "error_invalid_data", false},
    {K::ERROR_RETRY, "error_retry", false},
    {K::ERROR_CODE_API_NOT_RETURN_CALLBACK, "error_code_api_not_return_callback", false},
    {K::FACEBOOK_CANCEL_SERVICE, "facebook_cancel_service", false},
    {K::FACEBOOK_ERROR_SERVICE, "facebook_error_service", false},
    {K::GOOGLE_CANCEL_SERVICE, "google_cancel_service", false},
    {K::ERROR_SYSTEM, "error_system", false},
}};

QString text(ILanguageManager* languages, const QString& key)
{
    return languages ? languages->textGame(key) : key;
}
} // namespace

std::optional<ResultCodes::Entry> ResultCodes::find(int code)
{
    // A linear search in table order, so if two rows had the same code the first would win.
    for (const Entry& e : TABLE)
        if (e.code == code)
            return e;
    return std::nullopt;
}

// Puts the code in brackets after the text. For a code 987 and no language manager it gives
// "error_code_api_not_return_callback [987]".
QString ResultCodes::noReplyText(ILanguageManager* languages, int code)
{
    return QStringLiteral("%1 [%2]").arg(text(languages, "error_code_api_not_return_callback")).arg(code);
}

ResultCodes::Notice ResultCodes::notice(int code, ILanguageManager* languages, bool networkUp)
{
    Notice n;
    // Handled before the lookup, because the result depends on the network: with it up, the
    // no-reply text; with it down, the CheckInternet text without a code.
    if (code == K::ERROR_CODE_API_NOT_RETURN_CALLBACK) {
        if (networkUp) {
            n.text = noReplyText(languages);
        } else {
            // This key is read with textGeneral, while the table's keys go through textGame.
            n.text = languages ? languages->textGeneral("CheckInternet") : QStringLiteral("CheckInternet");
            // Makes PopupManager::showNotifyError close all popups before the notice.
            n.networkCase = true;
        }
        return n;
    }
    const auto entry = find(code);
    // An unknown code still gives a notice, and the number in brackets tells which code arrived.
    if (!entry) {
        n.text = noReplyText(languages, code);
        return n;
    }
    // The code is appended to known texts too, in the same form as in noReplyText.
    n.text = QStringLiteral("%1 [%2]").arg(text(languages, QString::fromLatin1(entry->key))).arg(code);
    n.signsOut = entry->signsOut;
    return n;
}

} // namespace mirvo::lobby
