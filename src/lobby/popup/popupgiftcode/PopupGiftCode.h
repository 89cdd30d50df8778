#pragma once

#include "general/contract/IWebService.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextInput.h"

#include <QMap>

#include <memory>

namespace mirvo::lobby {

// The gift-code popup (id 11, 640 x 348): a captcha picture from
// "CreateCaptcha" decoded by the hub's captcha loader, the code and the
// answer, submitted with "EventsGiftCode".
class PopupGiftCode : public ContentGeneral {
public:
    PopupGiftCode(IPreloader* preloader, PopupManager* manager);
    ~PopupGiftCode() override;

    void cbShowStart() override;
    void cbShowComplete() override;
    void cbHideComplete() override;
    void tweenPositionPopupInput() override;
    void resetPositionPopupInput() override;
    void destroy() override;

    void requestCaptcha();
    void submit();

    std::shared_ptr<platform::LayoutGroup> layoutPopup;
    std::shared_ptr<platform::TextInput> inputCode, inputCaptcha;
    std::shared_ptr<platform::Image> iconCaptcha, btnReload;
    std::shared_ptr<platform::Sprite> btnUse;
    std::shared_ptr<platform::TextField> txtUse;
    QMap<QString, QString> dataInput;
    double preY() const { return _preY; }
    double pointInputActive() const { return m_pointInputActive; }
    bool isSubmitting() const { return m_submitting; }

protected:
    void onUpdateLanguage(platform::Event* e) override;

private:
    void onPicture(platform::TexturePtr texture);
    void moveFrameTo(double y);
    void setPosYInputActiveKeyBoard();

    std::unique_ptr<ICaptchaLoader> captcha;
    double _preY = 0;
    double m_pointInputActive = 0;
    bool m_showDone = false;
    bool m_submitting = false;
    platform::TweenPtr _tweenPopup;
    platform::LifetimeGuard m_guard;
    platform::LifetimeGuard m_captchaGuard;
};

} // namespace mirvo::lobby
