#include "core/MirvoPopupNotify.h"

#include "core/MirvoScreenScale.h"
#include "core/ShellArt.h"
#include "platform/display/Touch.h"

namespace mirvo::core {

using platform::TextField;
using S = MirvoScreenScale;

namespace {
platform::TextFormat format()
{
    platform::TextFormat f;
    f.font = QStringLiteral("Aileron");
    f.size = 28;
    f.color = QColor(0xFFFFFF);
    return f;
}
} // namespace

MirvoPopupNotify::MirvoPopupNotify(INoticeOwner& owner) : m_owner(&owner)
{
    const double fit = S::fitScale();
    const double cx = S::appScreenWidth / 2, cy = S::appScreenHeight / 2;
    const double w = 640 * fit, h = 378 * fit;

    m_overlay = std::make_shared<platform::Quad>(S::appScreenWidth, S::appScreenHeight, Qt::black);
    m_overlay->setAlpha(0.5);
    m_overlay->setTouchable(false);
    addChild(m_overlay);

    m_panel = std::make_shared<platform::Image>(ShellArt::panel());
    S::setFitScale(*m_panel);
    m_panel->setPosition(cx - w / 2, cy - h / 2);
    m_panel->setTouchable(false);
    addChild(m_panel);

    m_content = std::make_shared<TextField>(560, 230, QString(), format());
    m_content->setWordWrap(true);
    m_content->setVerticalAlign(QStringLiteral("top"));
    S::setFitScale(*m_content);
    m_content->setTouchable(false);
    addChild(m_content);

    auto area = [&](double x, double y) {
        auto q = std::make_shared<platform::Quad>(150, 50, QColor(0, 0, 0, 0));
        S::setFitScale(*q);
        q->setPosition(x, y);
        addChild(q);
        return q;
    };
    auto label = [&](const QString& text, double x, double y) {
        auto l = std::make_shared<TextField>(10, 10, text, format());
        l->setAutoSize(TextField::AutoSize::BothDirections);
        S::setFitScale(*l);
        l->setPosition(x, y);
        addChild(l);
        return l;
    };
    m_retryArea = area(cx + 0.08 * w, cy + 0.13 * h);
    m_retryLabel = label(QStringLiteral("RETRY"), cx + 0.128 * w, cy + 0.14 * h);
    m_quitArea = area(cx - 0.31 * w, cy + 0.13 * h);
    m_quitLabel = label(QStringLiteral("QUIT"), cx - 0.24 * w, cy + 0.14 * h);

    onTap(m_retryArea, [this] { retry(); });
    onTap(m_retryLabel, [this] { retry(); });
    onTap(m_quitArea, [this] { m_owner->exitApp(); });
    onTap(m_quitLabel, [this] { m_owner->exitApp(); });

    setContentNetwork();
    hide();
}

void MirvoPopupNotify::onTap(const platform::DisplayObjectPtr& part, std::function<void()> action)
{
    platform::DisplayObject* raw = part.get();
    part->addEventListener(platform::TouchEvent::TOUCH, [this, raw, action](platform::Event& e) {
        auto& touch = static_cast<platform::TouchEvent&>(e);
        if (visible() && touch.getTouch(raw, platform::TouchPhase::Ended))
            action();
    });
}

void MirvoPopupNotify::retry()
{
    if (m_mode == Mode::Network)
        m_owner->retryLoadConfig();
    else
        m_owner->retryCheckStorage();
}

void MirvoPopupNotify::setContentNetwork()
{
    m_mode = Mode::Network;
    setContent(TEXT_NETWORK);
}

void MirvoPopupNotify::setContentOverStorage(const QString& msg)
{
    m_mode = Mode::Storage;
    setContent(msg.isEmpty() ? TEXT_STORAGE : msg);
}

void MirvoPopupNotify::setContent(const QString& text)
{
    if (!m_content)
        return;
    m_content->setText(text);
    m_content->setPosition(640 * S::scaleX - m_content->width() / 2, 400 * S::scaleY - m_content->height() / 2);
}

void MirvoPopupNotify::dispose()
{
    removeChildren(0, -1, true);
    m_overlay.reset();
    m_panel.reset();
    m_content.reset();
    m_retryArea.reset();
    m_quitArea.reset();
    m_retryLabel.reset();
    m_quitLabel.reset();
    DisplayObjectContainer::dispose();
}

} // namespace mirvo::core
