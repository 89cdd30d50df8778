/*
 * Maps what the player typed, or the code of a refused registration, to a language key, with an
 * empty string meaning there is nothing to report. Checks run in a fixed order and the first
 * failure returns, so one message shows at a time. Two checks run before sending; the third
 * interprets the server's refusal by testing the same texts again for a more exact reason. No
 * state is kept, so the caller must pass the texts that were sent.
 */
#include "lobby/popup/popuplogin/LoginFieldChecks.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/kit/FormKit.h"

namespace mirvo::lobby {

using K = JsonKeys;

QString LoginFieldChecks::signIn(const QString& userName, const QString& password)
{
    // The name goes first: with both fields empty, the player reads key_name_register_empty and
    // the password rule is not reached.
    if (QString e = kit::lengthRule(userName, MAX_LENGTH, "key_name_register_empty", "key_error_username_login_short",
                               "key_error_username_login_long");
        !e.isEmpty())
        return e;
    return kit::lengthRule(password, MAX_LENGTH, "key_pass_register_empty", "key_error_pass_register_short",
                      "key_error_pass_register_long");
}

QString LoginFieldChecks::registration(const QString& userName, const QString& displayName, const QString& password)
{
    if (userName.isEmpty())
        return QStringLiteral("key_name_register_empty");
    if (displayName.isEmpty())
        return QStringLiteral("key_name_register_nickname");
    if (password.isEmpty())
        return QStringLiteral("key_pass_register_empty");
    return {};
}

QString LoginFieldChecks::registrationRefusal(int code, const QString& userName, const QString& displayName,
                                              const QString& password)
{
    // Each refused field goes from the narrowest reason to the widest: length, then special
    // symbols, then equality with the user name where that applies, and last the general message
    // for the code.
    switch (code) {
    case K::ERROR_NICK_NAME_INVALID:
        // This code is answered from the user name; the display name has its own code below.
        if (QString e = kit::lengthRule(userName, MAX_LENGTH, nullptr, "key_error_username_login_short",
                                   "key_error_username_login_long");
            !e.isEmpty())
            return e;
        if (K::hasSpecialSymbol(userName))
            return QStringLiteral("key_error_username_special");
        return QStringLiteral("error_nick_name_invalid");
    case K::ERROR_NOT_EXITS_ACCOUNT:
        return QStringLiteral("error_not_exits_username_or_display_name");
    case K::ERROR_DISPLAY_NAME_INVALID:
        if (QString e = kit::lengthRule(displayName, MAX_LENGTH, nullptr, "key_error_display_register_short",
                                   "key_error_display_register_long");
            !e.isEmpty())
            return e;
        if (K::hasSpecialSymbol(displayName))
            return QStringLiteral("key_error_displayname_special");
        // QString compares case-sensitively, so "Anna" and "anna" count as different here.
        if (displayName == userName)
            return QStringLiteral("key_error_display_register_same_username");
        return QStringLiteral("error_display_name_invalid");
    case K::ERROR_PASSWORD_INVALID:
        if (QString e = kit::lengthRule(password, MAX_LENGTH, nullptr, "key_error_pass_register_short",
                                   "key_error_pass_register_long");
            !e.isEmpty())
            return e;
        if (K::hasSpecialSymbol(password))
            return QStringLiteral("key_error_password_special");
        if (password == userName)
            return QStringLiteral("key_error_pass_register_same_username");
        return QStringLiteral("error_password_invalid");
    case K::ERROR_PASSWORD_SIMPLE:
        return QStringLiteral("error_password_simple");
    default:
        return {};
    }
}

} // namespace mirvo::lobby
