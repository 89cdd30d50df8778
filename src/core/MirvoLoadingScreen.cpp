#include "core/MirvoLoadingScreen.h"

#include "core/MirvoScreenScale.h"
#include "core/ShellArt.h"

namespace mirvo::core {

using platform::TextField;
using S = MirvoScreenScale;

namespace {
platform::TextFieldPtr label(const QString& text, double size)
{
    platform::TextFormat f;
    f.font = QStringLiteral("Aileron");
    f.size = size;
    f.bold = true;
    f.color = QColor(0xFFFFFF);
    auto field = std::make_shared<TextField>(10, 10, text, f);
    field->setAutoSize(TextField::AutoSize::BothDirections);
    field->setTouchable(false);
    return field;
}
} // namespace

MirvoLoadingScreen::MirvoLoadingScreen()
{
    setTouchable(false);
    const double fit = S::fitScale();

    m_background = std::make_shared<platform::Image>(ShellArt::background());
    S::setFillScaleByBitmap(*m_background);
    m_background->setPosition((S::appScreenWidth - 1280 * S::fillScale()) / 2,
                              (S::appScreenHeight - 720 * S::fillScale()) / 2);
    addChild(m_background);

    m_logo = std::make_shared<platform::Image>(ShellArt::logo());
    S::setFitScale(*m_logo);
    m_logo->setPosition(0.55 * S::appScreenWidth - fit * 1006 / 2, 450 * S::scaleY - fit * 1062 / 2);
    addChild(m_logo);

    m_txtPhase = label({}, 28);
    S::setFitScale(*m_txtPhase);
    addChild(m_txtPhase);
    centrePhase();

    m_txtPercent = label(QStringLiteral("0%"), 32);
    S::setFitScale(*m_txtPercent);
    m_txtPercent->setVisible(false);
    addChild(m_txtPercent);
}

void MirvoLoadingScreen::onPhaseText(const QString& text)
{
    if (!m_txtPhase)
        return;
    m_txtPhase->setText(text);
    centrePhase();
}

void MirvoLoadingScreen::centrePhase()
{
    // An empty phase draws nothing: it is placed once it has a text, so the
    // first frame measures no text.
    if (m_txtPhase->text().isEmpty())
        return;
    m_txtPhase->setX(657 * S::scaleX - m_txtPhase->width() / 2);
    m_txtPhase->setY(590 * S::scaleY);
}

void MirvoLoadingScreen::dispose()
{
    removeChildren(0, -1, true);
    m_background.reset();
    m_logo.reset();
    m_txtPhase.reset();
    m_txtPercent.reset();
    DisplayObjectContainer::dispose();
}

} // namespace mirvo::core
