/*
 * Turns a reply body, raw or already parsed, into one WebReply. Raw bytes are parsed first and
 * then take the same path as a parsed value, so both give the same answer for the same content.
 * Text that is not JSON and a JSON null are told apart by their message, and both count as no
 * reply.
 */
#include "game/api/ReplyReader.h"

#include "game/api/ErrorCode.h"
#include "game/api/JsonKeys.h"
#include "game/api/Request.h"
#include "platform/runtime/Json.h"

namespace mirvo {

WebReply ReplyReader::read(const QByteArray& body, const Decoder& decode)
{
    const auto parsed = platform::json::parse(body);
    if (!parsed)
        return WebReply::noReply(Request::API_DATA_INVALID);
    return read(*parsed, decode);
}

WebReply ReplyReader::read(const QJsonValue& parsed, const Decoder& decode)
{
    if (parsed.isNull() || parsed.isUndefined())
        return WebReply::noReply(Request::API_DATA_EMPTY);
    WebReply::Envelope e;
    // toObject gives an empty object for a value such as a bare number, so the lookups below find
    // nothing instead of failing.
    e.whole = parsed.toObject();
    e.result = ReplyValue::int32(e.whole.value(JsonKeys::RESULT));
    e.code = ReplyValue::int32(e.whole.value(JsonKeys::CODE));
    e.message = ReplyValue::text(e.whole.value(JsonKeys::MESSAGE));
    e.data = e.whole.value(JsonKeys::DATA);
    e.enciphered = isEnciphered(e.data);
    // Without a decoder the envelope keeps its enciphered mark but gets no deciphered payload.
    if (e.enciphered && decode) {
        const auto cipher = ReplyValue::text(e.data.toObject().value(CIPHER_TEXT));
        if (cipher && !cipher->isEmpty())
            e.deciphered = platform::json::parseObject(decode(*cipher).toUtf8());
    }
    return WebReply::fromEnvelope(std::move(e));
}

WebReply ReplyReader::signInLost(const QString& why)
{
    WebReply::Envelope e;
    e.whole = QJsonObject{{JsonKeys::RESULT, 0}, {JsonKeys::CODE, SIGN_IN_LOST}, {JsonKeys::MESSAGE, why}};
    e.result = 0;
    e.code = SIGN_IN_LOST;
    e.message = why;
    return WebReply::fromEnvelope(std::move(e));
}

bool ReplyReader::isTokenExpired(const QJsonValue& parsed)
{
    const QJsonValue r = parsed.isObject() ? parsed.toObject().value(JsonKeys::RESULT) : QJsonValue();
    // The kind is checked first, so true, null or a missing r is not taken for expiry, while 1002
    // and "1002" both are.
    return (r.isDouble() || r.isString()) && platform::json::toNumber(r) == TOKEN_EXPIRED;
}

bool ReplyReader::isEnciphered(const QJsonValue& data)
{
    return data.isObject() && ReplyValue::integer(data.toObject().value(JsonKeys::MESSAGE)) == ErrorCode::IS_ENCRYPT;
}

} // namespace mirvo
