/*
 * Places the native editor from the stage transform and the scale factors of AppInfo, and works
 * out the shift that puts the snapshot on whole pixels. The two results are independent:
 * computePlacement serves the native editor, snapshotOffset the picture shown in its place.
 */
#include "general/widgets/TextFieldTextEditorExtends.h"

#include "general/state/AppInfo.h"

#include <cmath>

namespace mirvo {

namespace {
// The nearest whole number, halves upward.
double nearest(double v) { return std::floor(v + 0.5); }
} // namespace

platform::TextFieldTextEditor::Placement TextFieldTextEditorExtends::computePlacement() const
{
    const AppInfo& app = AppInfo::getInstance();
    const QTransform m = editorToStage();
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    const double s = std::min(sx, sy);
    // Without the gutter the origin moves 2 * s up and to the left before it is mapped.
    const double g = useGutter ? 0 : 2 * s;
    const QPointF p = m.map(QPointF(-g, -g + verticalOffset()));
    // The input's own scale counts in whole steps, and never as 0 between -1 and 1: 0.4 and 1.8
    // both give 1, 2.3 gives 2. A popup still at scale 0 thus leaves the editor at the plain
    // screen factors.
    double k = std::trunc(sx);
    if (k == 0)
        k = 1;
    const QRectF v = viewPort();
    Placement out;
    out.rotation = std::atan2(m.m12(), m.m11()) * 180.0 / M_PI;
    out.scaleX = k * std::min(app.scaleX, app.scaleY);
    out.scaleY = k * app.scaleY;
    // The axes use different factors: x the content scale, y the vertical factor of AppInfo. Size
    // and font size are not set here and keep the defaults of Placement.
    out.position = QPointF(nearest(v.x() + p.x() * contentScale()), nearest(v.y() + p.y() * app.scaleY));
    return out;
}

QPointF TextFieldTextEditorExtends::snapshotOffset() const
{
    const QTransform m = editorToStage();
    // The distance to the nearest whole pixel, between -0.5 and 0.5: dx = 10.3 gives -0.3, dx =
    // 10.5 gives 0.5.
    return {nearest(m.dx()) - m.dx(), nearest(m.dy()) - m.dy()};
}

platform::TextInput::EditorFactory TextFieldTextEditorExtends::factory()
{
    return [](platform::TextInput& input) { return std::make_unique<TextFieldTextEditorExtends>(input); };
}

} // namespace mirvo
