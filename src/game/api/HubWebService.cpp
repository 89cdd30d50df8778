#include "game/api/HubWebService.h"

#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"

namespace mirvo {

void HubWebService::callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack, QString macId)
{
    WebserviceApi::getInstance().callWebService(std::move(params), std::move(callBack), std::move(errorCallBack),
                                                std::nullopt, {}, std::move(macId));
}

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

} // namespace mirvo
