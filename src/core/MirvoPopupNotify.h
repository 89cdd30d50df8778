#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"

namespace mirvo::core {

// What the notice reports its taps to.
class INoticeOwner {
public:
    virtual ~INoticeOwner() = default;
    virtual void retryLoadConfig() = 0;
    virtual void retryCheckStorage() = 0;
    virtual void exitApp() = 0;
};

// The retry-or-quit notice for a missing network or too little disk space,
// in screen pixels. Only its two buttons take touches. Built hidden.
class MirvoPopupNotify : public platform::DisplayObjectContainer {
public:
    enum class Mode { Network, Storage };
    static inline const QString TEXT_NETWORK = QStringLiteral("Please check your network connection and try again later.");
    static inline const QString TEXT_STORAGE =
        QStringLiteral("There is not enough disk space. Please free enough disk space and then try again!");

    explicit MirvoPopupNotify(INoticeOwner& owner);

    void setContentNetwork();
    void setContentOverStorage(const QString& msg = {});
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    Mode mode() const { return m_mode; }
    QString content() const { return m_content ? m_content->text() : QString(); }

    // Parts, for layout checks and taps.
    const platform::ImagePtr& panel() const { return m_panel; }
    const std::shared_ptr<platform::Quad>& retryArea() const { return m_retryArea; }
    const std::shared_ptr<platform::Quad>& quitArea() const { return m_quitArea; }
    const platform::TextFieldPtr& retryLabel() const { return m_retryLabel; }
    const platform::TextFieldPtr& quitLabel() const { return m_quitLabel; }

    void dispose() override;

private:
    void setContent(const QString& text);
    void onTap(const platform::DisplayObjectPtr& part, std::function<void()> action);
    void retry();

    INoticeOwner* m_owner;
    Mode m_mode = Mode::Network;
    std::shared_ptr<platform::Quad> m_overlay;
    platform::ImagePtr m_panel;
    platform::TextFieldPtr m_content;
    std::shared_ptr<platform::Quad> m_retryArea, m_quitArea;
    platform::TextFieldPtr m_retryLabel, m_quitLabel;
};

} // namespace mirvo::core
