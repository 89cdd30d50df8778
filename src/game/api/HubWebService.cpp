/*
 * Passes the modules' web-service calls on to the hub's one WebserviceApi and WebserviceLog,
 * looked up at the time of the call, so nothing is stored here between calls. The main choice made
 * here is between a GET and a form POST, and it rests on whether a header list is passed, not on
 * what the list holds. Captcha images go through a separate loader object that the caller owns.
 */
#include "game/api/HubWebService.h"

#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"
#include "game/data/Captcha.h"

namespace mirvo {

void HubWebService::call(Params params, ReplyCallBack onReply, CallOptions options)
{
    // An empty header list makes the call a form POST.
    std::optional<WebserviceApi::Headers> header;
    // Presence decides, not content: a body that is given but empty still makes a POST. Without
    // one, header stays unset and the fields travel in the address of a GET.
    if (options.uploadBody)
        header = WebserviceApi::Headers{};
    WebserviceApi::getInstance().call(std::move(params), std::move(onReply), std::move(header),
                                      std::move(options.arrSign), std::move(options.macId),
                                      options.uploadBody.value_or(Params{}));
}

void HubWebService::callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack, QString macId)
{
    WebserviceApi::getInstance().callWebService(std::move(params), std::move(callBack), std::move(errorCallBack),
                                                std::nullopt, {}, std::move(macId));
}

// When arrSign is not empty, its first object takes the place of params in the signature text;
// params is still sent in full.
void HubWebService::callWebServiceSigned(Params params, Params arrSign, CallBack callBack, ErrorCallBack errorCallBack)
{
    WebserviceApi::getInstance().callWebService(std::move(params), std::move(callBack), std::move(errorCallBack),
                                                std::nullopt, std::move(arrSign));
}

void HubWebService::callWebServiceUploadAvatar(Params params, Params body, CallBack callBack,
                                               ErrorCallBack errorCallBack)
{
    // An empty header list makes the call a form POST.
    WebserviceApi::getInstance().callWebServiceUploadAvatar(std::move(params), std::move(callBack),
                                                            std::move(errorCallBack), WebserviceApi::Headers{}, {},
                                                            std::move(body));
}

QString HubWebService::Decrypt(const QString& text) const { return WebserviceApi::getInstance().Decrypt(text); }

QString HubWebService::md5HashPassword(const QString& text) const { return WebserviceApi::md5HashPassword(text); }

void HubWebService::sendLog(const QJsonArray& params) { WebserviceLog::getInstance().send(params); }

namespace {
// The hub's Captcha behind the modules' loader interface.
class HubCaptchaLoader final : public ICaptchaLoader {
public:
    explicit HubCaptchaLoader(TextureCallback callback) : m_captcha(std::move(callback)) {}
    // cbSuccess() and cbFail() of the Captcha return callables, so the second pair of parentheses
    // is what runs them.
    void cbSuccess(const QString& base64) override { m_captcha.cbSuccess()(base64); }
    void cbFail() override { m_captcha.cbFail()(); }

private:
    Captcha m_captcha;
};
} // namespace

std::unique_ptr<ICaptchaLoader> HubWebService::createCaptcha(ICaptchaLoader::TextureCallback callback)
{
    return std::make_unique<HubCaptchaLoader>(std::move(callback));
}

} // namespace mirvo
