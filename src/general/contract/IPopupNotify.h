#pragma once

#include <QString>

#include <functional>

namespace mirvo {

// The one shared message box. One message at a time: a new message replaces
// the shown one together with its callbacks; a button's callback runs before
// the box hides. `overlayCloses`: a tap on the dimming layer acts as the
// close button.
class IPopupNotify {
public:
    using Callback = std::function<void()>;
    virtual ~IPopupNotify() = default;
    virtual void onClickClose() = 0;
    virtual void setVericleMode(bool vertical) = 0;
    virtual void showNotifyAccept(const QString& message, Callback onAccept = {}, bool overlayCloses = true) = 0;
    virtual void showNotifyConfirm(const QString& message, Callback onAccept = {}, Callback onCancel = {},
                                   bool overlayCloses = true) = 0;
    virtual void showNotifyWithBuy(const QString& message, Callback onAccept = {}, Callback onCancel = {},
                                   bool overlayCloses = true) = 0;
    virtual void showNotifyLoseNetwork(const QString& message, bool overlayCloses = true) = 0;
    virtual void showNotifyCustom(const QString& message, const QString& acceptText = {}, Callback onAccept = {},
                                  const QString& cancelText = {}, Callback onCancel = {}, bool overlayCloses = true) = 0;
    virtual void show(bool overlayCloses = true) = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;
    virtual void setCallBackHide(Callback callback) = 0;
    virtual void setCallBackShow(Callback callback) = 0;
    virtual void updateContent(const QString& message) = 0;
};

} // namespace mirvo
