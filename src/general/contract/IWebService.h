#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace mirvo {

// The hub's signed web-service client and usage log as modules see them
// (the hub's WebserviceApi and WebserviceLog behind IPreloader::webService).
class IWebService {
public:
    using Params = QList<QJsonObject>;
    using CallBack = std::function<void(const QJsonValue& reply)>;
    using ErrorCallBack = std::function<void(const QString& message)>;

    virtual ~IWebService() = default;
    // One signed call; exactly one of the callbacks answers. A non-empty
    // macId is sent as the unsigned common field "mid".
    virtual void callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack, QString macId = {}) = 0;
    // The payload decoder with the configured key; "" when it cannot decode.
    virtual QString Decrypt(const QString& text) const = 0;
    // MD5 of the text's UTF-16LE bytes, lower-case hex: the password form the server expects.
    virtual QString md5HashPassword(const QString& text) const = 0;
    // One usage record; no answer.
    virtual void sendLog(const QJsonArray& params) = 0;
};

} // namespace mirvo
