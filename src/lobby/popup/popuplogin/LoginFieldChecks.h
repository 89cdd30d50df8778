#pragma once

#include <QString>

namespace mirvo::lobby {

// The login popup's field rules. Texts are taken as typed (nothing
// trimmed), lengths in UTF-16 units; each answers the language key of the
// first rule that fails, or "" when none does.
class LoginFieldChecks {
public:
    static constexpr int MAX_LENGTH = 20;

    // The name-and-password form, before anything is sent.
    static QString signIn(const QString& userName, const QString& password);
    // The registration form, before anything is sent: only empty fields.
    static QString registration(const QString& userName, const QString& displayName, const QString& password);
    // What a refused registration means for the fields the player holds;
    // "" for a code the form has no message of its own for.
    static QString registrationRefusal(int code, const QString& userName, const QString& displayName,
                                       const QString& password);
};

} // namespace mirvo::lobby
