/*
 * Paints the popup pictures with QPainter and hands them out by name. The entry point compares the
 * name with the known ones in turn and passes sizes and colours to a small painting helper, or
 * paints the reload arrow itself. Helpers return a finished image by value and keep no state
 * between calls. The picture sizes matter to the callers, whose nine-slice grids and text room are
 * measured against them.
 */
#include "game/popups/NotifyArt.h"

#include "platform/display/FontRegistry.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <numbers>

#include <cmath>

namespace mirvo {

namespace {
QImage canvas(int w, int h)
{
    // A QImage made from a size starts with undefined pixels, so the fill below is needed before
    // anything is blended onto it.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage roundedPanel(int w, int h, int radius, QColor top, QColor bottom, QColor border, int borderWidth)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, borderWidth));
    // A pen is centred on its path, so half the border falls outside the rectangle. With a border
    // of 6 the inset is 3, and a 146 x 477 panel draws a 140 x 471 rectangle whose stroke ends
    // exactly at the image edge.
    const double inset = borderWidth / 2.0;
    p.drawRoundedRect(QRectF(inset, inset, w - borderWidth, h - borderWidth), radius, radius);
    return img;
}

QImage titleText(const QString& text, const QString& family)
{
    QImage img = canvas(300, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = platform::FontRegistry::font(family, 34, text, true);
    p.setFont(f);
    p.setPen(QColor(255, 214, 90));
    // The text is centred but not shrunk: a title wider than 300 pixels is cut off at both sides.
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

QImage closeIcon()
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 40, 40));
    p.setPen(QPen(QColor(255, 230, 160), 4));
    // The circle spans 4 to 60 and its pen adds 2 on the outside, which leaves 2 pixels free at
    // the edge for smoothing.
    p.drawEllipse(QRectF(4, 4, 56, 56));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 22), QPointF(42, 42));
    p.drawLine(QPointF(42, 22), QPointF(22, 42));
    return img;
}

QImage loadingIcon()
{
    // A ring with a bright head, so that its turning shows.
    QImage img = canvas(72, 72);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        // Twelve dots stand 30 degrees apart. Their centres lie 26 from the middle and they reach
        // 6 further, so the ring spans 4 to 68 of the 72 pixels and is not clipped when it turns.
        const double a = i * 2 * std::numbers::pi / 12;
        QColor c(40, 120, 220);
        // Opacity climbs from 0.15 at dot 0 to 1.0 at dot 11, which sits right beside dot 0; that
        // jump is the head of the ring.
        c.setAlphaF(0.15 + 0.85 * i / 11.0);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(36 + 26 * std::cos(a), 36 + 26 * std::sin(a)), 6, 6);
    }
    return img;
}

QImage buyIcon()
{
    QImage img = canvas(52, 52);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and left of the coin's centre at 26, 26, which gives an
    // off-centre highlight.
    QRadialGradient g(20, 18, 30);
    g.setColorAt(0, QColor(255, 240, 150));
    g.setColorAt(1, QColor(220, 150, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(140, 80, 0), 3));
    p.drawEllipse(QRectF(3, 3, 46, 46));
    QFont f = platform::FontRegistry::font(QStringLiteral("UTM Neo Sans IntelBold"), 28, QStringLiteral("$"), true);
    p.setFont(f);
    p.setPen(QColor(140, 80, 0));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("$"));
    return img;
}

QImage glow()
{
    QImage img = canvas(480, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient h(0, 0, 480, 0);
    // The ends keep the middle's colour with zero alpha, so the streak fades out without changing
    // its tint.
    h.setColorAt(0, QColor(255, 250, 200, 0));
    h.setColorAt(0.5, QColor(255, 250, 200, 220));
    h.setColorAt(1, QColor(255, 250, 200, 0));
    p.setBrush(h);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 8, 480, 8));
    return img;
}

QImage pattern()
{
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(44, 24, 70));
    QPainter p(&img);
    p.setPen(QPen(QColor(70, 40, 105), 2));
    // The diagonals are 16 apart and 64 is a multiple of 16, so copies of the tile join without a
    // seam. Starting at -64 covers the lower left, where lines enter through the side: the one
    // from -48 comes in at height 48.
    for (int i = -64; i < 128; i += 16)
        p.drawLine(i, 0, i + 64, 64);
    return img;
}
} // namespace

QImage NotifyArt::draw(const QString& name)
{
    // The margins are equal on both sides: 44 + 58 + 44 = 146 and 143 + 191 + 143 = 477. The
    // radius of 36 plus the inset of 3 stays within the 44 wide corner, so stretching does not
    // bend the curve.
    if (name == "bgPopup") // nine-slice centre: x 44, y 143, w 58, h 191
        return roundedPanel(146, 477, 36, QColor(92, 52, 140), QColor(48, 24, 82), QColor(255, 204, 90), 6);
    if (name == "bgContent") // nine-slice centre: x 14, y 18, w 18, h 24
        return roundedPanel(46, 60, 12, QColor(28, 12, 50), QColor(36, 18, 62), QColor(120, 80, 170), 2);
    // The plates' text room is their width less 15: corners small enough
    // that a text of that width stays on the plate.
    if (name == "btnGreen")
        return roundedPanel(220, 74, 16, QColor(96, 210, 70), QColor(30, 130, 30), QColor(210, 255, 170), 4);
    if (name == "btnRed")
        return roundedPanel(220, 74, 16, QColor(240, 90, 70), QColor(160, 30, 30), QColor(255, 200, 170), 4);
    if (name == "btnClose")
        return closeIcon();
    if (name == "bgTitle")
        return roundedPanel(395, 73, 30, QColor(230, 150, 40), QColor(170, 90, 20), QColor(255, 230, 150), 4);
    if (name == "patternPopup")
        return pattern();
    if (name == "notify_en")
        return titleText(QStringLiteral("NOTICE"), QStringLiteral("UTM Neo Sans IntelBold"));
    if (name == "notify_ph")
        return titleText(QStringLiteral("PAUNAWA"), QStringLiteral("UTM Neo Sans IntelBold"));
    if (name == "notify_vi")
        return titleText(QStringLiteral("THÔNG BÁO"), QStringLiteral("UTM Neo Sans IntelBold"));
    if (name == "notify_km")
        return titleText(QStringLiteral("ជូនដំណឹង"), QStringLiteral("KhmerOS"));
    if (name == "notify_my")
        return titleText(QStringLiteral("အသိပေးချက်"), QStringLiteral("Padauk"));
    if (name == "loadingIcon")
        return loadingIcon();
    if (name == "icon_buy_now")
        return buyIcon();
    if (name == "popup-light")
        return glow();
    if (name == "btnReload") {
        QImage img = canvas(56, 56);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 120, 220), 6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc runs from 60 to 340 degrees, and the arrow head below covers its start near 37, 12.
        p.drawArc(QRectF(10, 10, 36, 36), 60 * 16, 280 * 16);
        p.setBrush(QColor(40, 120, 220));
        p.setPen(Qt::NoPen);
        QPainterPath head;
        head.moveTo(40, 2);
        head.lineTo(50, 16);
        head.lineTo(34, 18);
        head.closeSubpath();
        p.drawPath(head);
        return img;
    }
    // A misspelt name therefore shows up as nothing on screen, not as a null image.
    return canvas(1, 1);
}

} // namespace mirvo
