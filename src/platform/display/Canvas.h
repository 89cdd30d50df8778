#pragma once

#include "platform/display/DisplayObject.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>

#include <optional>
#include <vector>

namespace platform {

// Vector drawing: a list of shapes drawn in order. beginFill starts a filled
// shape; moveTo / lineTo / quadraticCurveTo / the draw* helpers add to it;
// endFill closes it. lineStyle outlines the shapes that follow.
class Canvas : public DisplayObject {
public:
    Canvas();

    void beginFill(QColor color, double alpha = 1.0);
    void endFill();
    void lineStyle(double thickness = 0, QColor color = Qt::black, double alpha = 1.0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void quadraticCurveTo(double controlX, double controlY, double anchorX, double anchorY);
    void drawRect(double x, double y, double width, double height);
    void drawRoundRect(double x, double y, double width, double height, double radius);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);
    void drawPolygon(const std::vector<QPointF>& points);
    void clear();
    int shapeCount() const { return static_cast<int>(m_shapes.size()) + (m_current.isEmpty() ? 0 : 1); }
    // The current pen position (after the last command).
    QPointF penPosition() const { return m_pen; }

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    bool hitTestIgnoringFlags(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;

protected:
    QRectF drawnBounds() const override;

private:
    struct Shape {
        QPainterPath path;
        std::optional<QColor> fill;
        std::optional<QPen> pen;
    };
    void flush();

    std::vector<Shape> m_shapes;
    QPainterPath m_current;
    std::optional<QColor> m_fill;
    std::optional<QPen> m_penStyle;
    QPointF m_pen;
};

using CanvasPtr = std::shared_ptr<Canvas>;

} // namespace platform
