#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Quad.h"

namespace platform {

// A thin indicator of where a scroll container's view sits in its content:
// a thumb on a track whose length is the view's share of the content.
class ScrollBar : public DisplayObjectContainer {
public:
    enum class Direction { Horizontal, Vertical };
    explicit ScrollBar(Direction d = Direction::Vertical, double thickness = 6);

    Direction direction() const { return m_dir; }
    // The track's length in the container's space.
    void setTrackLength(double length);
    // value in [minimum, maximum]; page: the visible share in the same units.
    void setRange(double minimum, double maximum, double page);
    void setValue(double v);
    double value() const { return m_value; }
    double thumbPosition() const { return m_thumb->x() + m_thumb->y(); }
    double thumbLength() const;
    void setThumbStyle(double thickness, QColor color);

private:
    void update();
    Direction m_dir;
    double m_thickness;
    double m_length = 0, m_min = 0, m_max = 0, m_page = 0, m_value = 0;
    std::shared_ptr<Quad> m_thumb;
};

using ScrollBarPtr = std::shared_ptr<ScrollBar>;

} // namespace platform
