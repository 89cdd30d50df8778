/*
 * Walks the display tree once in drawing order, then compares rectangles in root space. Walk fills
 * two lists, the texts with their ink and the covers that may lie over them, both stamped with one
 * running order number and a layer index; run judges who lies above whom by these alone. It checks
 * the popup first, then each text's panel, lines and hiding layers, and last the texts in pairs.
 * What the setters record is keyed by object pointer, so it must be set before run and the objects
 * must still be alive then.
 */
#include "support/LayoutAudit.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace testsupport {

using platform::DisplayObject;
using platform::DisplayObjectContainer;

QString nameOf(const DisplayObject& o)
{
    if (!o.name().isEmpty())
        return o.name();
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status);
    const QString cls = QString::fromLatin1(status == 0 && plain ? plain : typeid(o).name());
    // The demangler allocates its result with malloc, so it is freed here, after the copy into a
    // QString; on failure the pointer is null and free does nothing.
    std::free(plain);
    return cls;
}

namespace {

constexpr double MIN_ALPHA = 0.01;
// A quad over at least this share of the screen makes its layer modal.
constexpr double MODAL_SHARE = 0.95;
// Ink keeps this far inside a drawn panel or plate, clear of its border.
constexpr double EDGE = LayoutAudit::BORDER;

// `ink` stays whole for the panel check, which looks for what sticks out; `seen` is cut by the
// clips for the overlap and hiding checks, where only visible parts count.
struct Text {
    const DisplayObject* object;
    QString content;
    QRectF ink;          // root space
    QList<QRectF> lines; // root space, line by line
    QRectF seen;         // the ink its clips show
    int order = 0;       // drawing order
    int layer = -1;      // index of its layer (-1: none)
};

// Something drawn that hides what lies under it: a picture, a quad (a dimmer
// when it is see-through) or a text.
struct Cover {
    const DisplayObject* object;
    QRectF rect; // root space, within its clips
    int order = 0;
    int layer = -1;
    bool dims = false;
    bool text = false;
};

struct Panel {
    QRectF rect;
    QString what;
    bool inset = true; // a drawn panel's edge holds its border
};

QString shortened(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Keeps a finding within 48 characters: a text of 49 becomes its first 45 and three dots.
    return t.size() > 48 ? t.left(45) + QStringLiteral("...") : t;
}

// Looks at the object's own state only. Hidden ancestors need no check in the walk, which does not
// go below an object that fails this test.
bool drawn(const DisplayObject& o)
{
    return o.visible() && o.alpha() > MIN_ALPHA && o.scaleX() != 0 && o.scaleY() != 0;
}

using Ink = LayoutAudit::Ink;
using Inks = QHash<const DisplayObject*, Ink>;

// The ink of a text object in its own space, when it is a text with text.
std::optional<Ink> inkOf(const DisplayObject& o, const Inks& given)
{
    // Ink given through setInk wins over what the object would measure itself, and makes a text of
    // any kind of object. Blank content means no text, even for a real text field.
    if (auto it = given.find(&o); it != given.end())
        return it->text.trimmed().isEmpty() ? std::nullopt : std::optional<Ink>(*it);
    if (auto* field = dynamic_cast<const platform::TextField*>(&o)) {
        auto* f = const_cast<platform::TextField*>(field);
        if (f->text().trimmed().isEmpty())
            return std::nullopt;
        return Ink{f->text(), f->inkBounds(), f->lineInkBounds()};
    }
    if (auto* label = dynamic_cast<const platform::Label*>(&o)) {
        auto* l = const_cast<platform::Label*>(label);
        if (l->text().trimmed().isEmpty())
            return std::nullopt;
        return Ink{l->text(), l->inkBounds(), l->lineInkBounds()};
    }
    return std::nullopt;
}

// Both sides must exceed the tolerance: a strip of 200 x 0.8 px is not counted.
bool sizeable(const QRectF& r) { return r.width() > LayoutAudit::TOLERANCE && r.height() > LayoutAudit::TOLERANCE; }

QString rectSize(const QRectF& r) { return QStringLiteral("%1 x %2 px").arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1); }

bool drawsSomething(const DisplayObject& o);

// Walks the drawn tree in drawing order.
struct Walk {
    const Inks* given = nullptr;
    const DisplayObjectContainer* layers = nullptr;
    const DisplayObject* popup = nullptr;
    std::vector<Text> texts;
    std::vector<Cover> covers;
    std::vector<const DisplayObject*> layerObjects;
    int order = 0;
    int popupStart = -1, popupEnd = -1;

    // `clip` is in root space and already the intersection of all clips above; `alpha` is the
    // product of the ancestors' alphas. Objects that are not drawn get no order number.
    void walk(const DisplayObject& o, const std::optional<QRectF>& clip, double alpha, int layer)
    {
        if (!drawn(o))
            return;
        alpha *= o.alpha();
        // A parent takes its number before its children, as it is drawn before them: root 0, first
        // child 1, that child's child 2, second child 3.
        const int start = order++;
        if (&o == popup)
            popupStart = start;
        const QTransform toRoot = o.getTransformationMatrix(nullptr);
        auto within = [&clip](const QRectF& r) { return clip ? r.intersected(*clip) : r; };
        // A text is recorded as a whole and its children are not visited, so the parts a label is
        // built from do not count as further texts overlapping it.
        if (auto ink = inkOf(o, *given)) {
            QList<QRectF> lines;
            for (const QRectF& l : ink->lines)
                lines << toRoot.mapRect(l);
            if (!ink->all.isEmpty()) {
                const QRectF all = toRoot.mapRect(ink->all);
                texts.push_back({&o, ink->text, all, lines, within(all), start, layer});
                covers.push_back({&o, within(all), start, layer, false, true});
            }
        } else {
            if (drawsSomething(o)) {
                // Opacity multiplies down the tree: a quad of colour alpha 0.8 in a group of alpha
                // 0.5 shades 0.4 and is a dimmer. For a picture only the object alphas count, not
                // see-through pixels in its texture.
                double shade = alpha;
                if (auto* q = dynamic_cast<const platform::Quad*>(&o))
                    shade *= q->color().alphaF();
                covers.push_back({&o, within(o.getBounds(nullptr)), start, layer, shade <= LayoutAudit::DIMMER_ALPHA, false});
            }
            if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
                // The clip can only shrink on the way down. A mask is looked at only when the
                // object has no drawClip of its own.
                std::optional<QRectF> inner = clip;
                if (const std::optional<QRectF> own = o.drawClip()) // a clip rectangle or a clipping group
                    inner = within(toRoot.mapRect(*own));
                else if (c->mask())
                    inner = within(toRoot.mapRect(c->mask()->bounds()));
                int index = 0;
                for (const auto& child : c->children()) {
                    int childLayer = layer;
                    // Only the direct children of the layers container start a layer; everything
                    // deeper inherits the index. Undrawn children are counted and stored too, so
                    // that the index still fits both layerObjects and the container's children.
                    if (c == layers) {
                        childLayer = index++;
                        layerObjects.push_back(child.get());
                    }
                    walk(*child, inner, alpha, childLayer);
                }
            }
        }
        // The last number given inside the popup: with the popup at 5 and three drawn descendants
        // it is 8, so orders 5 to 8 are the popup itself and higher ones are drawn after it.
        if (&o == popup)
            popupEnd = order - 1;
    }
};

// Containers answer false: they hide things only through the quads and pictures among their
// children, which the walk meets on their own.
bool drawsSomething(const DisplayObject& o)
{
    if (!drawn(o))
        return false;
    if (auto* q = dynamic_cast<const platform::Quad*>(&o))
        return q->color().alphaF() > MIN_ALPHA;
    if (auto* img = dynamic_cast<const platform::Image*>(&o))
        return img->texture() != nullptr;
    return false;
}

// The nearest ancestor of `text` that clips or draws a background under it.
std::optional<Panel> panelOf(const DisplayObject& text, const QPointF& inkCentre)
{
    // `below` is the child of `a` on the path down to the text. It tells a plate from the text's
    // own branch: a first child that holds the text is no background for it.
    const DisplayObject* below = &text;
    for (const DisplayObjectContainer* a = text.parent(); a; below = a, a = a->parent()) {
        const QTransform toRoot = a->getTransformationMatrix(nullptr);
        // The nearest ancestor with any of these ends the search, and a clip is tried before a
        // mask, a skin and a plate. Clips and masks have no border, so they are not inset.
        if (a->clipRect())
            return Panel{toRoot.mapRect(*a->clipRect()), QStringLiteral("clip of ") + nameOf(*a), false};
        if (a->mask())
            return Panel{toRoot.mapRect(a->mask()->bounds()), QStringLiteral("mask of ") + nameOf(*a), false};
        if (auto* group = dynamic_cast<const platform::LayoutGroup*>(a)) {
            const QRectF own(0, 0, group->groupWidth(), group->groupHeight());
            if (group->backgroundSkin() && drawn(*group->backgroundSkin()))
                return Panel{toRoot.mapRect(own), QStringLiteral("panel ") + nameOf(*a)};
        }
        const auto& kids = a->children();
        if (!kids.empty() && kids.front().get() != below && drawsSomething(*kids.front())) {
            const QRectF plate = kids.front()->getBounds(nullptr);
            // Only the centre has to lie on the plate. Asking for the whole ink would miss the
            // very texts that stick out, and they would be measured against a farther panel.
            if (plate.contains(inkCentre))
                return Panel{plate, QStringLiteral("panel ") + nameOf(*a)};
        }
    }
    return std::nullopt;
}

QString edges(const QRectF& ink, const QRectF& panel)
{
    // Each distance is positive when the ink is outside that side: ink starting at 95 in a panel
    // starting at 100 gives "left by 5.0 px". An empty result means the ink fits.
    QStringList out;
    auto add = [&](const char* side, double by) {
        if (by > LayoutAudit::TOLERANCE)
            out << QStringLiteral("%1 by %2 px").arg(QLatin1String(side)).arg(by, 0, 'f', 1);
    };
    add("left", panel.left() - ink.left());
    add("right", ink.right() - panel.right());
    add("top", panel.top() - ink.top());
    add("bottom", ink.bottom() - panel.bottom());
    return out.join(QStringLiteral(", "));
}

} // namespace

void LayoutAudit::exempt(const DisplayObject* text, const QString& reason)
{
    // The test fails and nothing is recorded, so the text is still audited.
    if (reason.trimmed().isEmpty()) {
        ADD_FAILURE() << "a layout exemption needs its reason";
        return;
    }
    m_exempt.insert(text, reason);
}

void LayoutAudit::setPanel(const DisplayObject* text, const QRectF& rect, const QString& reason)
{
    if (reason.trimmed().isEmpty()) {
        ADD_FAILURE() << "a named panel needs its reason";
        return;
    }
    m_panels.insert(text, rect);
}

void LayoutAudit::setInk(const DisplayObject* text, const QString& content, const QRectF& ink, const QList<QRectF>& lines)
{
    m_inks.insert(text, {content, ink, lines});
}

void LayoutAudit::allowCut(const DisplayObject* text, const QString& reason)
{
    if (reason.trimmed().isEmpty()) {
        ADD_FAILURE() << "a text cut by its clip needs its reason";
        return;
    }
    m_cut.insert(text, reason);
}

void LayoutAudit::setPopupUnderTest(const DisplayObject* popup, const QString& name)
{
    m_popup = popup;
    m_popupName = name;
    // Kept apart from the pointer, since a null popup is a valid call that must end in a finding.
    m_expectsPopup = true;
}

std::vector<LayoutAudit::Finding> LayoutAudit::run(const DisplayObject& root) const
{
    Walk walk;
    walk.given = &m_inks;
    walk.layers = m_layers;
    walk.popup = m_popup;
    walk.walk(root, std::nullopt, 1.0, -1);
    const std::vector<Text>& texts = walk.texts;
    const std::vector<Cover>& covers = walk.covers;
    const QRectF screen = m_screen.isEmpty() ? root.getBounds(nullptr) : m_screen;
    std::vector<Finding> findings;
    auto layerName = [&walk](int layer) {
        return layer >= 0 && layer < int(walk.layerObjects.size()) ? nameOf(*walk.layerObjects[size_t(layer)])
                                                                  : QStringLiteral("no layer");
    };
    // The popup under test: on the screen, and nothing drawn over it.
    const bool popupShown = m_popup && walk.popupStart >= 0;
    // Besides a null pointer this catches a popup that is hidden, lies below a hidden ancestor or
    // is not in the tree under `root`, as the walk then never reaches it.
    if (m_expectsPopup && !popupShown)
        findings.push_back({QStringLiteral("the popup under test (%1)").arg(m_popupName), QStringLiteral("is not on the screen")});
    if (popupShown) {
        const QRectF area = m_popup->getBounds(nullptr).intersected(screen);
        int told = 0;
        for (const Cover& c : covers) {
            // Orders up to popupEnd are the popup's own parts or lie beneath it, so they cannot
            // cover it.
            if (c.order <= walk.popupEnd || !sizeable(c.rect.intersected(area)))
                continue;
            // Three findings are enough: an overlay with many parts would otherwise fill the
            // report.
            if (++told > 3)
                break;
            findings.push_back({QStringLiteral("the popup under test (%1)").arg(m_popupName),
                                QStringLiteral("is covered by %1 (%2 of %3)")
                                    .arg(c.text ? QStringLiteral("the text \"%1\"").arg(shortened(inkOf(*c.object, m_inks)->text))
                                                : nameOf(*c.object),
                                         rectSize(c.rect.intersected(area)), layerName(c.layer))});
        }
    }
    // Beneath the popup under test lies its dimmed background; so does
    // everything beneath a modal layer (one that spreads a quad over the
    // whole screen: a popup layer's dimmer, the tutorial's overlay).
    int modal = -1; // the top modal layer
    // Any drawn quad counts, dimmer or opaque, and the highest such layer wins. On a screen of
    // 1000 x 600 it needs 570000 square px, so 1000 x 580 is modal and 1000 x 560 is not.
    for (const Cover& c : covers)
        if (c.layer >= 0 && !c.text && dynamic_cast<const platform::Quad*>(c.object)
            && c.rect.width() * c.rect.height() >= MODAL_SHARE * screen.width() * screen.height())
            modal = std::max(modal, c.layer);
    // With modal layer 2, texts of layers 0 and 1 are background. This spares them only the
    // hidden-by-a-layer check; their panels, lines and overlaps are still audited.
    auto background = [&](const Text& t) {
        return (popupShown && t.order < walk.popupStart) || (m_layers && t.layer >= 0 && t.layer < modal);
    };
    std::vector<const Text*> audited;
    for (const Text& t : texts) {
        if (m_exempt.contains(t.object))
            continue;
        audited.push_back(&t);
        const QString who = QStringLiteral("\"%1\"").arg(shortened(t.content))
                            + (t.object->name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t.object->name()));
        if (!m_cut.contains(t.object)) {
            Panel panel{screen, QStringLiteral("the screen"), false};
            if (m_panels.contains(t.object))
                panel = {m_panels.value(t.object), QStringLiteral("its plate")};
            else if (auto p = panelOf(*t.object, t.ink.center()))
                panel = *p;
            // The share keeps small plates usable: 200 x 30 px gives an inset of 3, not 4. A panel
            // named by setPanel is inset as well, while the screen, clips and masks get 0.
            const double e = panel.inset ? std::min(EDGE, 0.1 * std::min(panel.rect.width(), panel.rect.height())) : 0;
            const QString out = edges(t.ink, panel.rect.adjusted(e, e, -e, -e));
            if (!out.isEmpty())
                findings.push_back({who, QStringLiteral("leaves %1 (%2)").arg(panel.what, out)});
        }
        for (qsizetype i = 1; i < t.lines.size(); ++i) {
            const QRectF both = t.lines[i - 1].intersected(t.lines[i]);
            if (both.width() > TOLERANCE && both.height() > TOLERANCE)
                findings.push_back({who, QStringLiteral("lines %1 and %2 run into each other (%3 px)")
                                             .arg(i)
                                             .arg(i + 1)
                                             .arg(both.height(), 0, 'f', 1)});
        }
        // Hidden by a layer drawn above its own.
        if (m_layers && t.layer >= 0 && !background(t))
            for (const Cover& c : covers) {
                // Texts are left to the overlap check further down, and a cover outside the layers
                // has index -1, so it never passes as a higher layer.
                if (c.text || c.dims || c.layer <= t.layer || c.order < t.order)
                    continue;
                // A picture's edge holds its border (often see-through or
                // shaded): only what lies under its inside is hidden.
                const double e = std::min(EDGE, 0.1 * std::min(c.rect.width(), c.rect.height()));
                const QRectF hidden = c.rect.adjusted(e, e, -e, -e).intersected(t.seen);
                if (!sizeable(hidden))
                    continue;
                findings.push_back({who, QStringLiteral("is hidden by %1 of %2 (%3)")
                                             .arg(nameOf(*c.object), layerName(c.layer), rectSize(hidden))});
                // One finding per text is enough, however many pictures lie over it.
                break;
            }
    }
    // Two texts overlap where both can be seen: not where a picture drawn
    // between them hides the lower one.
    auto hiddenBetween = [&covers](const Text& lower, const Text& upper, const QRectF& both) {
        // One opaque picture must hold the whole overlap. Two that cover it only together do not
        // count, and the findings stay.
        for (const Cover& c : covers)
            if (!c.text && !c.dims && c.order > lower.order && c.order < upper.order && c.rect.contains(both))
                return true;
        return false;
    };
    for (size_t i = 0; i < audited.size(); ++i)
        for (size_t j = i + 1; j < audited.size(); ++j) {
            const Text& a = *audited[i];
            const Text& b = *audited[j];
            // Ink that a clip cuts away cannot collide, so two rows scrolled out of their window
            // give no finding.
            const QRectF both = a.seen.intersected(b.seen);
            if (!sizeable(both))
                continue;
            if (a.order < b.order ? hiddenBetween(a, b, both) : hiddenBetween(b, a, both))
                continue;
            findings.push_back({QStringLiteral("\"%1\"").arg(shortened(a.content)),
                                QStringLiteral("overlaps \"%1\" (%2)").arg(shortened(b.content), rectSize(both))});
        }
    return findings;
}

QString LayoutAudit::report(const QString& screen, const QString& language, const std::vector<Finding>& findings)
{
    // No findings give an empty string, so a test can compare the report with that and print it
    // when it differs.
    QStringList lines;
    for (const Finding& f : findings)
        lines << QStringLiteral("%1 [%2]: %3").arg(screen, language, f.describe());
    return lines.join(QLatin1Char('\n'));
}

} // namespace testsupport
