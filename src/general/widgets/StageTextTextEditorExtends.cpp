/*
 * Works out where a native input lies on the screen, how large it is and how its text is scaled.
 * computePlacement maps the editor's origin through the stage transform, applies the content scale
 * and view port, then rounds and limits the result. factory supplies the editor to a text input.
 */
#include "general/widgets/StageTextTextEditorExtends.h"

#include <cmath>

namespace mirvo {

namespace {
// Halves go upward for negative values too: -2.5 gives -2, where std::round would give -3.
double nearest(double v) { return std::floor(v + 0.5); }
} // namespace

platform::TextFieldTextEditor::Placement StageTextTextEditorExtends::computePlacement() const
{
    // A native input: no position or size offset (the fallback field's
    // 2 and 4 pixels do not apply to QLineEdit).
    const double posOffset = 0, sizeOffset = 0;
    const QTransform m = editorToStage();
    double sx = 1, sy = 1, s = 1;
    // Without focus the size and font ignore the input's own scale, but the position below still
    // passes through the whole transform.
    if (input().hasFocus() || followsScaleChanges) {
        // The length of the transformed unit vector is the scale whatever the rotation; m11 alone
        // would shrink as the input turns.
        sx = std::hypot(m.m11(), m.m12());
        sy = std::hypot(m.m21(), m.m22());
        s = std::min(sx, sy);
    }
    const QPointF p = m.map(QPointF(-posOffset, -posOffset + verticalOffset()));
    const double c = contentScale();
    const QRectF v = viewPort();
    // A side is at least 1 pixel: 0.3 rounds to 0 and becomes 1, and a NaN is caught here as well.
    auto extent = [](double e) {
        const double r = nearest(e);
        return std::isnan(r) || r < 1 ? 1.0 : r;
    };
    const double editorW = std::max(0.0, input().groupWidth() - input().paddingLeft());
    const double editorH = input().textLineHeight() + 4;
    const double w = extent((editorW + sizeOffset) * c * sx);
    const double h = extent((editorH + sizeOffset) * c * sy);
    double x = nearest(v.x() + p.x() * c);
    // The far edge is limited first and the near edge second, so the near one wins for an
    // oversized box. With w = 200, x = 8100 becomes 7991.
    if (x + w > 8191)
        x = 8191 - w;
    if (x < -8192)
        x = -8192;
    double y = nearest(v.y() + p.y() * c);
    if (y + h > 8191)
        y = 8191 - h;
    if (y < -8192)
        y = -8192;
    Placement out;
    out.position = QPointF(x, y);
    out.size = QSizeF(w, h);
    out.scaleX = sx * c;
    out.scaleY = sy * c;
    // A format without a positive size counts as 12. The smaller scale is used and the fraction
    // dropped: size 25 at c = 1.5 and s = 0.75 gives 28.125, so 28.
    const double size = input().format().size > 0 ? input().format().size : 12;
    out.fontPixelSize = std::max(1.0, std::trunc(size * c * s));
    out.rotation = std::atan2(m.m12(), m.m11()) * 180.0 / M_PI;
    return out;
}

platform::TextInput::EditorFactory StageTextTextEditorExtends::factory()
{
    return [](platform::TextInput& input) { return std::make_unique<StageTextTextEditorExtends>(input); };
}

} // namespace mirvo
