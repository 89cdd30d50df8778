#pragma once

#include "general/contract/IMainMirvo.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"

namespace mirvo::core {

// The start-up loading screen, in screen pixels: background, logo and the
// phase text the hub writes. Takes no touches.
class MirvoLoadingScreen : public platform::DisplayObjectContainer, public IShellLoadingScreen {
public:
    MirvoLoadingScreen();

    void onPhaseText(const QString& text) override;
    // The shell screen shows no percentage.
    void onProcess(double) override {}
    QString txtPhase() const override { return m_txtPhase ? m_txtPhase->text() : QString(); }
    QString txtPercent() const override { return m_txtPercent ? m_txtPercent->text() : QString(); }

    const platform::ImagePtr& background() const { return m_background; }
    const platform::ImagePtr& logo() const { return m_logo; }
    const platform::TextFieldPtr& phaseField() const { return m_txtPhase; }

    void dispose() override;

private:
    void centrePhase();

    platform::ImagePtr m_background;
    platform::ImagePtr m_logo;
    platform::TextFieldPtr m_txtPhase;
    platform::TextFieldPtr m_txtPercent;
};

} // namespace mirvo::core
