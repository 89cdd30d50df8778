/*
 * Shows text in one of two ways: plain text through an inner TextField, HTML through a
 * QTextDocument painted directly. Setters only store values and mark the label dirty; update()
 * does the layout, caching the resulting size in m_w and m_h. Whatever measures, draws or looks up
 * a link calls update() first, so several changes in a row cost one layout. Both ways share
 * originX() as the left edge, and each result in label space has to include it. A finished touch
 * on an HTML link is sent on as a LINK event.
 */
#include "platform/ui/Label.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/Touch.h"
#include "platform/ui/LayoutBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace platform {

namespace {
// Rich text comes from replies: it resolves nothing by itself. A picture, a
// style sheet or any other resource it names (a device file, a FIFO, a web
// address, a data: address) is never read; a picture's place stays empty.
class InertTextDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override
    {
        if (type == QTextDocument::ImageResource) {
            static const QImage empty = [] {
                QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                return img;
            }();
            return empty;
        }
        return {};
    }
};
} // namespace

Label::Label(const QString& text) : m_text(text), m_format(makeTextFormat())
{
    m_format->horizontalAlign = QStringLiteral("left");
    m_format->verticalAlign = QStringLiteral("top");
    m_field = std::make_shared<TextField>(1, 1, text, m_format);
    // The field is drawn by render() and placed by update(); it is not added as a child.
    drawsObject(nullptr, m_field.get());
    // Added once for the label's lifetime, with the HTML test inside, because setIsHTML() can
    // switch the mode at any time.
    addEventListener(TouchEvent::TOUCH, [this](Event& e) {
        if (!m_html)
            return;
        auto& te = static_cast<TouchEvent&>(e);
        const Touch* t = te.getTouch(this, TouchPhase::Ended);
        if (!t)
            return;
        // linkAt() expects label coordinates, hence the location relative to this label. A touch
        // ending outside a link yields an empty href and sends nothing.
        const QString href = linkAt(t->getLocation(this));
        if (!href.isEmpty())
            dispatchEventWith(LINK, true, href);
    });
}

Label::~Label() = default;

void Label::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void Label::setFormat(const TextFormat& f) { setFormat(makeTextFormat(f)); }

// The pointer is kept, not copied, so the format may be shared with other holders. Their later
// edits are noticed by update(), which compares values. Null selects a default format.
void Label::setFormat(TextFormatPtr f)
{
    m_format = f ? std::move(f) : makeTextFormat();
    invalidate();
}

// Edits a copy and installs it as a new format, so others holding the old one are not affected. A
// change that alters nothing causes no new layout.
void Label::changeFormat(const std::function<void(TextFormat&)>& change)
{
    TextFormat f = *m_format;
    change(f);
    if (!(f == *m_format))
        setFormat(f);
}

void Label::setFontName(const QString& n) { changeFormat([&](TextFormat& f) { f.font = n; }); }
void Label::setFontSize(double s) { changeFormat([&](TextFormat& f) { f.size = s; }); }
void Label::setColor(QColor c) { changeFormat([&](TextFormat& f) { f.color = c; }); }
void Label::setBold(bool b) { changeFormat([&](TextFormat& f) { f.bold = b; }); }
void Label::setHorizontalAlign(const QString& a) { changeFormat([&](TextFormat& f) { f.horizontalAlign = a; }); }
void Label::setVerticalAlign(const QString& a) { changeFormat([&](TextFormat& f) { f.verticalAlign = a; }); }
void Label::setWordWrap(bool on) { if (on != m_wordWrap) { m_wordWrap = on; invalidate(); } }
void Label::setMaxWidth(double w) { if (w != m_maxWidth) { m_maxWidth = w; invalidate(); } }
void Label::setIsHTML(bool on) { if (on != m_html) { m_html = on; invalidate(); } }
void Label::setCentred(bool centred) { if (centred != m_centred) { m_centred = centred; invalidate(); } }
void Label::setWidth(double w) { if (m_explicitW != w) { m_explicitW = w; invalidate(); } }
void Label::setHeight(double h) { if (m_explicitH != h) { m_explicitH = h; invalidate(); } }

// No layout happens here; it waits for the next call that needs a size or draws.
void Label::invalidate()
{
    m_dirty = true;
    markChanged();
}

// The layout is a cache brought up to date on demand, so this const query casts to reach update().
// HTML reports its whole box, plain text the area the field draws.
QRectF Label::drawnBounds() const
{
    const_cast<Label*>(this)->update();
    if (m_html)
        return QRectF(originX(), 0, m_w, m_h);
    return m_field->drawnArea().translated(originX(), 0);
}

double Label::labelWidth()
{
    update();
    return m_w;
}

double Label::labelHeight()
{
    update();
    return m_h;
}

void Label::update()
{
    // The flag covers text, mode and sizes; the comparison catches edits made to the shared format
    // object without going through a setter.
    if (!m_dirty && *m_format == m_laidOutFormat)
        return;
    m_dirty = false;
    m_laidOutFormat = *m_format;
    if (m_html) {
        if (!m_doc)
            m_doc = std::make_unique<InertTextDocument>();
        m_doc->setDefaultFont(FontRegistry::font(m_laidOutFormat.font, m_laidOutFormat.size, m_text, m_laidOutFormat.bold));
        // Qt's default margin would shift the text and add to the measured size.
        m_doc->setDocumentMargin(0);
        // Has to precede setHtml(), as a default style sheet applies only to HTML set after it.
        m_doc->setDefaultStyleSheet(QStringLiteral("body { color: %1; } a { color: %1; text-decoration: underline; }")
                                        .arg(m_laidOutFormat.color.name()));
        m_doc->setHtml(QStringLiteral("<body>") + m_text + QStringLiteral("</body>"));
        // Turns off any width left from the last layout, so idealWidth() measures unwrapped lines.
        m_doc->setTextWidth(-1);
        double w = m_doc->idealWidth();
        if (m_explicitW)
            w = *m_explicitW;
        else if (m_maxWidth > 0 && w > m_maxWidth)
            w = m_maxWidth;
        // An explicit width wins over the maximum, and the maximum only narrows. With an ideal
        // width of 300, a maximum of 200 wraps at 200, while an explicit 500 gives 500 whatever
        // the maximum.
        m_doc->setTextWidth(w);
        m_w = w;
        m_h = m_explicitH ? *m_explicitH : m_doc->size().height();
        m_field->setX(0);
        return;
    }
    m_field->setFormat(m_format);
    m_field->setText(m_text);
    // The natural width is the shaped line's, measured by the field itself
    // on one unwrapped line per paragraph (every script, clusters and
    // kerning included), with the field's gutter.
    m_field->setWordWrap(false);
    // Lets the field grow freely so that its width can be read as the natural one; the final
    // settings are made further down.
    m_field->setAutoSize(TextField::AutoSize::BothDirections);
    const double natural = m_field->fieldWidth();
    double w = natural;
    if (m_explicitW)
        w = *m_explicitW;
    else if (m_maxWidth > 0 && natural > m_maxWidth)
        w = m_maxWidth;
    // The measuring mode must end before the width is set, since in that mode the field chooses
    // its own width. A natural width of 250 with a maximum of 120 gives a field 120 wide whose
    // height follows its wrapped lines, unless a height was set.
    m_field->setWordWrap(true);
    m_field->setAutoSize(m_explicitH ? TextField::AutoSize::None : TextField::AutoSize::Vertical);
    m_field->setWidth(w);
    if (m_explicitH)
        m_field->setHeight(*m_explicitH);
    // Read back from the field, so the cached size is the one it really took.
    m_w = m_field->fieldWidth();
    m_h = m_field->fieldHeight();
    m_field->setX(originX());
}

// Rich text is cut to the label's box, matching the clip in render(): a document 80 high in a
// label of height 50 reports 50.
QRectF Label::inkBounds()
{
    update();
    if (!m_html)
        return m_field->inkBounds().translated(originX(), 0);
    // Rich text: the laid-out document's extent stands for its ink.
    return QRectF(QPointF(0, 0), m_doc->documentLayout()->documentSize())
        .intersected(QRectF(0, 0, m_w, m_h))
        .translated(originX(), 0);
}

QList<QRectF> Label::lineInkBounds()
{
    update();
    // Rich text is not split into lines; its whole extent comes back as a single entry.
    if (m_html)
        return {inkBounds()};
    QList<QRectF> lines = m_field->lineInkBounds();
    for (QRectF& line : lines)
        line.translate(originX(), 0);
    return lines;
}

bool Label::shrinkToFit(double maxWidth, double maxHeight, double minSize)
{
    // A limit of zero or less means no limit, and the small tolerance absorbs rounding. Both size
    // queries run update(), so each test measures the current font size.
    auto fits = [&] {
        return (maxWidth <= 0 || labelWidth() <= maxWidth + 1e-6) && (maxHeight <= 0 || labelHeight() <= maxHeight + 1e-6);
    };
    // Goes down in whole steps and stops before passing minSize: from 20 with a minimum of 17.5 it
    // tries 19 and 18, then ends. The reduced size stays even when the result is false.
    while (!fits() && m_format->size - 1 >= minSize)
        setFontSize(m_format->size - 1);
    return fits();
}

QString Label::linkAt(const QPointF& local)
{
    update();
    if (!m_html || !m_doc)
        return {};
    // The document's own origin lies at originX(), so that offset is taken off before asking for
    // the anchor.
    return m_doc->documentLayout()->anchorAt(local - QPointF(originX(), 0));
}

// Gives the laid-out box rather than the ink, so empty space within an explicit size counts too.
QRectF Label::getBounds(const DisplayObject* targetSpace) const
{
    const_cast<Label*>(this)->update();
    return getTransformationMatrix(targetSpace).mapRect(QRectF(originX(), 0, m_w, m_h));
}

void Label::render(RenderSupport& support)
{
    update();
    if (!m_html) {
        DisplayObjectContainer::renderChild(support, *m_field);
        return;
    }
    QPainter* p = support.painter();
    if (!p)
        return;
    // Painting goes straight to the QPainter from here, so apply() comes before it and
    // invalidate() after the painter is restored; keep that order.
    support.apply();
    p->save();
    p->translate(originX(), 0);
    // Intersecting keeps a clip already set on the painter; Qt's default operation would replace
    // it and let text show outside a clipped parent.
    p->setClipRect(QRectF(0, 0, m_w, m_h), Qt::IntersectClip);
    m_doc->drawContents(p);
    p->restore();
    support.invalidate();
}

void Label::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("Label"),
        [](const QJsonArray& a, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<Label>(LayoutBuilder::text(a.at(0))); },
        LayoutBuilder::typed<Label>([](Label& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                l.setText(LayoutBuilder::text(v));
            else if (k == QLatin1String("wordWrap"))
                l.setWordWrap(v.toBool());
            else if (k == QLatin1String("maxWidth"))
                l.setMaxWidth(v.toDouble());
            else if (k == QLatin1String("isHTML"))
                l.setIsHTML(v.toBool());
            else {
                // Keys that are not the label's own are tried on a copy of its format, so a
                // refused key changes nothing.
                TextFormat f = l.format();
                if (!b.applyTextFormat(f, k, v))
                    return false;
                l.setFormat(f);
            }
            return true;
        }));
}

} // namespace platform
