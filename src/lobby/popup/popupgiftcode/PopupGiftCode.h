#pragma once

#include "general/contract/IWebService.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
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

    void requestCaptcha();
    void submit();

    std::shared_ptr<platform::LayoutGroup> layoutPopup;
    std::shared_ptr<platform::TextInput> inputCode, inputCaptcha;
    std::shared_ptr<platform::Image> iconCaptcha, btnReload;
    std::shared_ptr<platform::Sprite> btnUse;
    std::shared_ptr<platform::TextField> txtUse;
    QMap<QString, QString> dataInput;
    bool isSubmitting() const { return m_submitting; }

protected:
    void onUpdateLanguage(platform::Event* e) override;
    void teardown() override;

private:
    void onPicture(platform::TexturePtr texture);
    // The keyboard's watched point: the captcha input's lower edge.
    void setPosYInputActiveKeyBoard();

    std::unique_ptr<ICaptchaLoader> captcha;
    bool m_submitting = false;
    platform::LifetimeGuard m_captchaGuard;
};

} // namespace mirvo::lobby
