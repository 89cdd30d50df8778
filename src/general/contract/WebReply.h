#pragma once

#include "platform/runtime/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace mirvo {

// Typed readers of reply values. Each answers the value when it has the kind
// asked for, and nothing otherwise: a text, a null, an array or an object
// never reads as a number; a fraction, an infinity or a value out of range
// never as an integer (ranges are checked before converting); a number never
// as a text. Nothing reads as 0, NaN or "" in disguise: what an absent value
// means is its reader's decision.
struct ReplyValue {
    // A finite JSON number.
    static std::optional<double> number(const QJsonValue& v);
    // A whole JSON number that a double holds exactly (|v| <= 2^53).
    static std::optional<qint64> integer(const QJsonValue& v);
    // A whole JSON number within the 32-bit range.
    static std::optional<int> int32(const QJsonValue& v);
    static std::optional<QString> text(const QJsonValue& v);
    // JSON true or false, or the numbers 1 and 0 the servers also send for them.
    static std::optional<bool> flag(const QJsonValue& v);
    static std::optional<QJsonObject> object(const QJsonValue& v);
    static std::optional<QJsonArray> list(const QJsonValue& v);
};

// The readers above over the fields of one JSON object of a reply (its
// data, a record of a list, the envelope itself). A missing key, a null and
// a value of another kind all answer nothing.
class ReplyFields {
public:
    ReplyFields() = default;
    explicit ReplyFields(QJsonObject object) : m_object(std::move(object)) {}
    // The fields of `v` when it is an object; none otherwise.
    static ReplyFields of(const QJsonValue& v) { return ReplyFields(v.toObject()); }

    // Present and not null.
    bool has(const QString& key) const;
    std::optional<double> number(const QString& key) const { return ReplyValue::number(m_object.value(key)); }
    std::optional<qint64> integer(const QString& key) const { return ReplyValue::integer(m_object.value(key)); }
    std::optional<int> int32(const QString& key) const { return ReplyValue::int32(m_object.value(key)); }
    std::optional<QString> text(const QString& key) const { return ReplyValue::text(m_object.value(key)); }
    std::optional<bool> flag(const QString& key) const { return ReplyValue::flag(m_object.value(key)); }
    std::optional<ReplyFields> object(const QString& key) const;
    std::optional<QJsonArray> list(const QString& key) const { return ReplyValue::list(m_object.value(key)); }
    // The value as it stands (undefined when missing), to hand on whole.
    QJsonValue value(const QString& key) const { return m_object.value(key); }
    const QJsonObject& raw() const { return m_object; }
    bool isEmpty() const { return m_object.isEmpty(); }

private:
    QJsonObject m_object;
};

// One answer of the web service to one call, its envelope read once by the
// hub's client (ReplyReader, src/game/api/): `r` the result (1: the server
// handled the call), `c` the code, `m` the message, `d` the data, and an
// enciphered data ({"m": 1, "e": cipher text}) already deciphered. A call
// that got no reply (no connection, a time-out, a body that is not JSON or
// is null) is an answer too, so every call ends in exactly one WebReply.
// A reply whose `r` is 1002 never reaches a caller: the client renews the
// token and sends the call again.
class WebReply {
public:
    // The code shown for a call without a reply and for a refusal that names none.
    static constexpr int NO_REPLY_CODE = 6666;

    // The parts of a reply, as the hub's reader found them.
    struct Envelope {
        QJsonObject whole;
        std::optional<int> result;
        std::optional<int> code;
        std::optional<QString> message;
        QJsonValue data = QJsonValue(QJsonValue::Undefined);
        bool enciphered = false;
        // The deciphered payload, when the cipher text decoded to an object.
        std::optional<QJsonObject> deciphered;
    };

    // No reply; `why` is a short text for the diagnostic output.
    static WebReply noReply(const QString& why);
    static WebReply fromEnvelope(Envelope envelope);

    // A reply came (false: no reply).
    bool received() const { return m_received; }
    // `r` is 1: the server handled the call (its code tells how).
    bool handled() const { return m_envelope.result == 1; }
    // `r` 1 with a data that is present and not null: the usual success.
    bool ok() const { return handled() && hasData(); }
    std::optional<int> result() const { return m_envelope.result; }
    std::optional<int> code() const { return m_envelope.code; }
    bool codeIs(int c) const { return m_envelope.code == c; }
    // The code to show for a reply that is no success: `c` when it names a
    // refusal (a whole number other than 0), else NO_REPLY_CODE.
    int noticeCode() const;
    // `m` when it is a text.
    std::optional<QString> message() const { return m_envelope.message; }

    // The data carries the enciphered-payload mark (`m` 1 inside `d`).
    bool enciphered() const { return m_envelope.enciphered; }
    // `d` is present and not null.
    bool hasData() const { return !m_envelope.data.isUndefined() && !m_envelope.data.isNull(); }
    const QJsonValue& dataValue() const { return m_envelope.data; }
    // The fields of `d` (none unless it is an object), as it came.
    ReplyFields data() const { return ReplyFields::of(m_envelope.data); }
    std::optional<ReplyFields> dataObject() const;
    std::optional<QJsonArray> dataList() const { return ReplyValue::list(m_envelope.data); }
    std::optional<QString> dataText() const { return ReplyValue::text(m_envelope.data); }
    // The deciphered payload of an enciphered data (none when it did not
    // decode); the data's own fields otherwise.
    ReplyFields payload() const;
    // The envelope's own fields (a few replies carry values beside `d`).
    ReplyFields fields() const { return ReplyFields(m_envelope.whole); }
    // The reply object as it came, to hand on whole.
    const QJsonObject& raw() const { return m_envelope.whole; }

    // Why there is no reply ("" for a reply).
    const QString& errorText() const { return m_error; }
    // The answer in the project's result idiom: success when ok(); else the
    // notice code as the error code, with the reply's message or why no
    // reply came.
    platform::Status status() const;

private:
    bool m_received = false;
    Envelope m_envelope;
    QString m_error;
};

} // namespace mirvo
