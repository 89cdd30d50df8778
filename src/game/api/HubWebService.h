#pragma once

#include "general/contract/IWebService.h"

namespace mirvo {

// The web-service client and usage log offered to modules: forwards to the
// hub's WebserviceApi and WebserviceLog instances.
class HubWebService final : public IWebService {
public:
    void call(Params params, ReplyCallBack onReply, CallOptions options = {}) override;
    void callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack, QString macId = {}) override;
    void callWebServiceSigned(Params params, Params arrSign, CallBack callBack, ErrorCallBack errorCallBack) override;
    void callWebServiceUploadAvatar(Params params, Params body, CallBack callBack, ErrorCallBack errorCallBack) override;
    QString Decrypt(const QString& text) const override;
    QString md5HashPassword(const QString& text) const override;
    void sendLog(const QJsonArray& params) override;
    std::unique_ptr<ICaptchaLoader> createCaptcha(ICaptchaLoader::TextureCallback callback) override;
};

} // namespace mirvo
