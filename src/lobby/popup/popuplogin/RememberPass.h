#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mirvo::lobby {

// The remember-password box of the name-and-password form: a flag and the
// remembered {username, pass}. The settings record holds the flag and the
// user name; the password lives only in the protected store.
class RememberPass {
public:
    static bool getIsRememberPass();
    // Stores the flag and saves the settings at once.
    static void saveIsRememberPass(bool value);
    // {username, pass} as last saved, or nothing. A clear-text password an
    // earlier version left in the settings record is moved into the
    // protected store here and dropped from the record.
    static std::optional<QJsonObject> getData();
    // With the flag set remembers the name and the password, else the name
    // with an empty password; then saves the settings.
    static void save(const QString& username = {}, const QString& pass = {});
    // Erases the remembered password (the box was unticked); the user name stays.
    static void forgetPassword();
};

} // namespace mirvo::lobby
