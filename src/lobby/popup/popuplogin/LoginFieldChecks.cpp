#include "lobby/popup/popuplogin/LoginFieldChecks.h"

#include "lobby/keys/JsonKeys.h"

namespace mirvo::lobby {

using K = JsonKeys;

QString LoginFieldChecks::signIn(const QString& userName, const QString& password)
{
    if (userName.isEmpty())
        return QStringLiteral("key_name_register_empty");
    if (userName.size() < MIN_LENGTH)
        return QStringLiteral("key_error_username_login_short");
    if (userName.size() > MAX_LENGTH)
        return QStringLiteral("key_error_username_login_long");
    if (password.isEmpty())
        return QStringLiteral("key_pass_register_empty");
    if (password.size() < MIN_LENGTH)
        return QStringLiteral("key_error_pass_register_short");
    if (password.size() > MAX_LENGTH)
        return QStringLiteral("key_error_pass_register_long");
    return {};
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
    switch (code) {
    case K::ERROR_NICK_NAME_INVALID:
        if (userName.size() < MIN_LENGTH)
            return QStringLiteral("key_error_username_login_short");
        if (userName.size() > MAX_LENGTH)
            return QStringLiteral("key_error_username_login_long");
        if (K::hasSpecialSymbol(userName))
            return QStringLiteral("key_error_username_special");
        return QStringLiteral("error_nick_name_invalid");
    case K::ERROR_NOT_EXITS_ACCOUNT:
        return QStringLiteral("error_not_exits_username_or_display_name");
    case K::ERROR_DISPLAY_NAME_INVALID:
        if (displayName.size() < MIN_LENGTH)
            return QStringLiteral("key_error_display_register_short");
        if (displayName.size() > MAX_LENGTH)
            return QStringLiteral("key_error_display_register_long");
        if (K::hasSpecialSymbol(displayName))
            return QStringLiteral("key_error_displayname_special");
        if (displayName == userName)
            return QStringLiteral("key_error_display_register_same_username");
        return QStringLiteral("error_display_name_invalid");
    case K::ERROR_PASSWORD_INVALID:
        if (password.size() < MIN_LENGTH)
            return QStringLiteral("key_error_pass_register_short");
        if (password.size() > MAX_LENGTH)
            return QStringLiteral("key_error_pass_register_long");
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
