#include "general/contract/WebReply.h"

#include <cmath>
#include <limits>

namespace mirvo {

std::optional<double> ReplyValue::number(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> ReplyValue::integer(const QJsonValue& v)
{
    // Every whole number up to 2^53 is exact in a double; beyond it a value
    // may already be another number than the one the server wrote.
    constexpr double limit = 9007199254740992.0;
    const auto d = number(v);
    if (!d || std::trunc(*d) != *d || std::fabs(*d) > limit)
        return std::nullopt;
    return qint64(*d);
}

std::optional<int> ReplyValue::int32(const QJsonValue& v)
{
    const auto i = integer(v);
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*i);
}

std::optional<QString> ReplyValue::text(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> ReplyValue::flag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    const auto i = integer(v);
    if (i == 0 || i == 1)
        return *i == 1;
    return std::nullopt;
}

std::optional<QJsonObject> ReplyValue::object(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> ReplyValue::list(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

bool ReplyFields::has(const QString& key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

std::optional<ReplyFields> ReplyFields::object(const QString& key) const
{
    const QJsonValue v = m_object.value(key);
    if (!v.isObject())
        return std::nullopt;
    return ReplyFields(v.toObject());
}

WebReply WebReply::noReply(const QString& why)
{
    WebReply r;
    r.m_error = why.isEmpty() ? QStringLiteral("no reply") : why;
    return r;
}

WebReply WebReply::fromEnvelope(Envelope envelope)
{
    WebReply r;
    r.m_received = true;
    r.m_envelope = std::move(envelope);
    return r;
}

int WebReply::noticeCode() const
{
    if (!m_received || !m_envelope.code || *m_envelope.code == 0)
        return NO_REPLY_CODE;
    return *m_envelope.code;
}

std::optional<ReplyFields> WebReply::dataObject() const
{
    if (!m_envelope.data.isObject())
        return std::nullopt;
    return ReplyFields(m_envelope.data.toObject());
}

ReplyFields WebReply::payload() const
{
    if (m_envelope.enciphered)
        return ReplyFields(m_envelope.deciphered.value_or(QJsonObject()));
    return data();
}

platform::Status WebReply::status() const
{
    if (ok())
        return platform::Status::success();
    const QString why = !m_received ? m_error : m_envelope.message.value_or(QString());
    return platform::Status::fail(QString::number(noticeCode()), why);
}

} // namespace mirvo
