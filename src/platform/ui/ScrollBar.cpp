/*
 * Draws a scroll position as one thumb quad. Each setter stores its values and calls update(),
 * which derives the thumb's length and place from all of them, so the setters may come in any
 * order.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>

namespace platform {

ScrollBar::ScrollBar(Direction d, double thickness) : m_dir(d), m_thickness(thickness)
{
    m_thumb = std::make_shared<Quad>(thickness, thickness, QColor(255, 255, 255, 160));
    addChild(m_thumb);
    setTouchable(false);
}

void ScrollBar::setTrackLength(double length)
{
    m_length = std::max(0.0, length);
    update();
}

void ScrollBar::setRange(double minimum, double maximum, double page)
{
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    m_page = std::max(0.0, page);
    update();
}

void ScrollBar::setValue(double v)
{
    m_value = v;
    update();
}

void ScrollBar::setThumbStyle(double thickness, QColor color)
{
    m_thickness = std::max(1.0, thickness);
    m_thumb->setColor(color);
    update();
}

double ScrollBar::thumbLength() const
{
    const double total = (m_max - m_min) + m_page;
    if (total <= 0 || m_length <= 0)
        return m_length;
    // Track 200, range 0 to 300 and page 100 give 200 * 100 / 400 = 50. The floor of twice the
    // thickness keeps the thumb visible over very long content.
    return std::max(m_thickness * 2, m_length * m_page / total);
}

void ScrollBar::update()
{
    double len = thumbLength();
    const double range = m_max - m_min;
    // The thumb travels the track minus its own length. With track 200, thumb 50 and range 300,
    // value 150 gives 75; value -30 gives -15, which cuts the thumb to 35.
    double pos = range > 0 ? (m_length - len) * (m_value - m_min) / range : 0;
    // Past an edge the thumb shrinks instead of leaving the track.
    if (pos < 0) {
        len = std::max(m_thickness, len + pos);
        pos = 0;
    } else if (pos + len > m_length) {
        len = std::max(m_thickness, m_length - pos);
        pos = std::max(0.0, m_length - len);
    }
    // The cross coordinate stays 0 because thumbPosition() adds x and y.
    if (m_dir == Direction::Vertical) {
        m_thumb->readjustSize(m_thickness, len);
        m_thumb->setPosition(0, pos);
    } else {
        m_thumb->readjustSize(len, m_thickness);
        m_thumb->setPosition(pos, 0);
    }
}

} // namespace platform
