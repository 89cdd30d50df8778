#pragma once

#include "general/contract/WebReply.h"
#include "platform/runtime/Async.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Texture;
}

namespace mirvo {

// The hub's captcha picture loader for one request: cbSuccess takes the
// picture's Base64 text and answers the callback with its texture on the
// event loop, within the hub's captcha limits (a text that is no such
// picture answers nothing); cbFail answers with none. Dropping the loader
// drops an answer not yet delivered.
class ICaptchaLoader {
public:
    using TextureCallback = std::function<void(std::shared_ptr<platform::Texture>)>;
    virtual ~ICaptchaLoader() = default;
    virtual void cbSuccess(const QString& base64) = 0;
    virtual void cbFail() = 0;
};

// The hub's signed web-service client and usage log as modules see them
// (the hub's WebserviceApi and WebserviceLog behind IPreloader::webService).
class IWebService {
public:
    using Params = QList<QJsonObject>;
    using CallBack = std::function<void(const QJsonValue& reply)>;
    using ErrorCallBack = std::function<void(const QString& message)>;
    using ReplyCallBack = std::function<void(const WebReply& reply)>;

    // How a typed call is sent.
    struct CallOptions {
        // Sent as the unsigned common field "mid" when not empty.
        QString macId;
        // When not empty, only the values of its first object are signed (then the common fields).
        Params arrSign;
        // A form POST with these fields added after signing (the avatar upload).
        std::optional<Params> uploadBody;
    };

    virtual ~IWebService() = default;
    // The typed road, which every Lobby handler takes: one signed call that
    // answers exactly once with a WebReply, its envelope read by the hub
    // (a call without a reply answers WebReply::noReply). A client that
    // offers only the callbacks below answers no reply, on the next turn.
    virtual void call(Params params, ReplyCallBack onReply, CallOptions options = {})
    {
        (void)params;
        (void)options;
        if (onReply)
            platform::post([onReply] { onReply(WebReply::noReply(QStringLiteral("typed calls not supported"))); });
    }
    // One signed call; exactly one of the callbacks answers. A non-empty
    // macId is sent as the unsigned common field "mid".
    virtual void callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack, QString macId = {}) = 0;
    // As callWebService, with the signature over the values of arrSign's first
    // object alone (then the common fields) when arrSign is not empty.
    virtual void callWebServiceSigned(Params params, Params arrSign, CallBack callBack, ErrorCallBack errorCallBack)
    {
        (void)arrSign;
        callWebService(std::move(params), std::move(callBack), std::move(errorCallBack));
    }
    // A form POST: the values of params are signed, the body fields are added
    // after signing. Where the client cannot post, the call fails.
    virtual void callWebServiceUploadAvatar(Params params, Params body, CallBack callBack, ErrorCallBack errorCallBack)
    {
        (void)params;
        (void)body;
        (void)callBack;
        if (errorCallBack)
            errorCallBack(QStringLiteral("upload not supported"));
    }
    // The payload decoder with the configured key; "" when it cannot decode.
    virtual QString Decrypt(const QString& text) const = 0;
    // MD5 of the text's UTF-16LE bytes, lower-case hex: the password form the server expects.
    virtual QString md5HashPassword(const QString& text) const = 0;
    // One usage record; no answer.
    virtual void sendLog(const QJsonArray& params) = 0;
    // A captcha picture loader answering `callback` (none when the hub has none).
    virtual std::unique_ptr<ICaptchaLoader> createCaptcha(ICaptchaLoader::TextureCallback) { return nullptr; }
};

} // namespace mirvo
