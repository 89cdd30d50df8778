#pragma once

#include <QString>

#include <functional>

namespace mirvo {

// The in-app web page popup.
class IPopupWeb {
public:
    virtual ~IPopupWeb() = default;
    // Slides the popup in and loads the URL when the slide ends.
    virtual void show(const QString& url = {}) = 0;
    // Closes at once, then runs the callback.
    virtual void hide(std::function<void()> callback = {}) = 0;
    virtual bool isShow() const = 0;
};

} // namespace mirvo
