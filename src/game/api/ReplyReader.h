#pragma once

#include "general/contract/WebReply.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace mirvo {

// The one reader of the web service's reply envelope: `r`, `c`, `m` and `d`
// by kind, the enciphered payload through the client's decoder, and the
// token-expiry mark the client renews on. Nothing else reads the envelope.
class ReplyReader {
public:
    // The payload decoder (WebserviceApi::Decrypt with the configured key).
    using Decoder = std::function<QString(const QString& cipherText)>;

    // Inside an enciphered d, beside its mark {"m": 1} (ErrorCode::IS_ENCRYPT): the cipher text.
    static inline const QString CIPHER_TEXT = QStringLiteral("e");
    static constexpr int TOKEN_EXPIRED = 1002;
    // The code a call answers with when its token expired and could not be
    // renewed: the sign-in is void, as when the account signed in elsewhere.
    static constexpr int SIGN_IN_LOST = 1005;

    // The answer a body makes: no reply when it is not JSON or is null.
    static WebReply read(const QByteArray& body, const Decoder& decode);
    // The answer a parsed body makes (null: no reply).
    static WebReply read(const QJsonValue& parsed, const Decoder& decode);
    // A reply saying the sign-in token has expired (r 1002, as a number or
    // a text): the client renews the token instead of answering.
    static bool isTokenExpired(const QJsonValue& parsed);
    // The answer of a call whose token expired and was not renewed: a
    // refusal with SIGN_IN_LOST, so that the caller voids the sign-in.
    static WebReply signInLost(const QString& why);
    // Tells whether d carries the enciphered-payload mark.
    static bool isEnciphered(const QJsonValue& data);
};

} // namespace mirvo
