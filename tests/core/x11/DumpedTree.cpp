#include "DumpedTree.h"

#include "platform/display/Quad.h"
#include "platform/ui/LayoutGroup.h"

#include <QJsonArray>

namespace x11road {

namespace {

// A missing key or an array of any length but four gives a null rectangle.
QRectF rectOf(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()) : QRectF();
}

// A rectangle standing for a plate or picture: drawn (opaque) or not, with
// the original's own bounds under the original's transform.
std::shared_ptr<platform::Quad> plate(const QRectF& own, bool draws, double shade = 1)
{
    QColor white(Qt::white);
    white.setAlphaF(float(shade));
    return std::make_shared<platform::Quad>(own.width(), own.height(), draws ? white : QColor(Qt::transparent));
}

// Absent scales and alpha fall back to 1 and the other numbers to 0. Visibility is left alone.
void place(platform::DisplayObject& o, const QJsonObject& n, QPointF origin = {})
{
    o.setName(n.value("n").toString());
    // A stand-in whose own space starts at `origin` of the original's.
    o.setPivot(n.value("px").toDouble() - origin.x(), n.value("py").toDouble() - origin.y());
    o.setPosition(n.value("x").toDouble(), n.value("y").toDouble());
    o.setScaleX(n.value("sx").toDouble(1));
    o.setScaleY(n.value("sy").toDouble(1));
    o.setRotation(n.value("r").toDouble());
    o.setAlpha(n.value("a").toDouble(1));
}

platform::DisplayObjectPtr build(const QJsonObject& n, DumpedTree& tree)
{
    const QString kind = n.value("k").toString();
    platform::DisplayObjectPtr o;
    if (kind == "t") {
        o = plate({}, false);
        QList<QRectF> lines;
        for (const QJsonValue& l : n.value("lines").toArray())
            lines << rectOf(l);
        tree.audit.setInk(o.get(), n.value("text").toString(), rectOf(n.value("ink")), lines);
        tree.texts.push_back({o.get(), n.value("text").toString(), rectOf(n.value("ink"))});
        place(*o, n);
    } else if (kind == "c" || kind == "g") {
        platform::SpritePtr c;
        if (kind == "g") {
            auto g = std::make_shared<platform::LayoutGroup>();
            g->setSize(n.value("gw").toDouble(), n.value("gh").toDouble());
            if (n.value("skin").toBool())
                g->setBackgroundSkin(plate(QRectF(0, 0, 1, 1), true));
            c = g;
        } else {
            c = std::make_shared<platform::Sprite>();
        }
        place(*c, n);
        if (n.contains("clip"))
            c->setClipRect(rectOf(n.value("clip")));
        if (n.contains("mask")) {
            const QRectF m = rectOf(n.value("mask"));
            auto mask = plate(m, true);
            // The quad starts at its own zero, so the mask's offset has to go into its position; a
            // clip rectangle carries its offset itself.
            mask->setPosition(m.x(), m.y());
            c->setMask(mask);
        }
        for (const QJsonValue& kid : n.value("kids").toArray())
            c->addChild(build(kid.toObject(), tree));
        o = c;
    } else if (kind == "q") {
        const QRectF own = rectOf(n.value("b"));
        // A drawn line (a callout's, a divider) is no panel that holds a text.
        const bool draws = n.value("ink").toBool() && std::min(own.width(), own.height()) > 3;
        o = plate(own, draws, n.value("shade").toDouble(1));
        // The quad starts at zero while the described bounds may not, so the pivot moves by their
        // corner. Bounds of [-10, -5, 200, 60] with pivot (100, 30) give pivot (110, 35), and the
        // corner still lies 110 left of and 35 above the position before scale and rotation.
        place(*o, n, own.topLeft());
        // The text count at this moment is the number of texts drawn beneath this plate.
        if (draws)
            tree.plates.emplace_back(o.get(), tree.texts.size());
    } else { // not drawn, or draws nothing the audit reads: it keeps its place among its siblings
        o = plate({}, false);
        o->setName(n.value("n").toString());
        o->setVisible(false);
    }
    return o;
}

// Whether `o` lies under `window`.
bool under(const platform::DisplayObject* o, const platform::DisplayObject* window)
{
    for (const platform::DisplayObject* a = o->parent(); a; a = a->parent())
        if (a == window)
            return true;
    return false;
}

void findWindows(DumpedTree& tree, const platform::DisplayObject& o,
                 const std::function<bool(const platform::DisplayObjectContainer&)>& isWindow, const QString& reason)
{
    auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o);
    if (!c)
        return;
    // The ink is mapped into the window's own space, where the clip is given. A text wholly inside
    // the clip stays audited.
    if (c->clipRect() && isWindow(*c)) {
        for (const DumpedTree::Text& t : tree.texts)
            if (under(t.object, &o) && !c->clipRect()->contains(t.object->getTransformationMatrix(&o).mapRect(t.ink)))
                tree.audit.exempt(t.object, reason);
    }
    // The search goes on below a matching window too, so nested windows are each tried.
    for (const auto& kid : c->children())
        findWindows(tree, *kid, isWindow, reason);
}

} // namespace

// Needs a tree that has a root, as rebuild() returns it.
void exemptTextsCutBy(DumpedTree& tree, const std::function<bool(const platform::DisplayObjectContainer&)>& isWindow,
                      const QString& reason)
{
    findWindows(tree, *tree.root, isWindow, reason);
}

void exemptTextsUnderFullScreenPlates(DumpedTree& tree)
{
    std::size_t covered = 0;
    // One unit of slack on each side lets a plate that misses the edge by a rounding error still
    // count as covering.
    const QRectF screen = tree.screen.adjusted(1, 1, -1, -1);
    // The highest count wins, since the last covering plate hides everything before it. With three
    // texts and an overlay drawn after the first, covered is 1 and only that first text is
    // exempted.
    for (const auto& [plate, before] : tree.plates)
        if (before > covered && plate->getBounds(nullptr).contains(screen))
            covered = before;
    for (std::size_t i = 0; i < covered; ++i)
        tree.audit.exempt(tree.texts[i].object, QStringLiteral("beneath a plate over the whole screen"));
}

const DumpedTree::Text* DumpedTree::find(const QRegularExpression& content) const
{
    // The result points into the texts vector, so it holds only while that vector is unchanged.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (content.match(it->content).hasMatch())
            return &*it;
    return nullptr;
}

namespace {

// What the shown pictures under `o` cover (hidden stand-ins and texts,
// which have no size here, left out).
QRectF shownArea(const platform::DisplayObject& o)
{
    if (!o.visible())
        return {};
    auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o);
    if (!c)
        return o.getBounds(nullptr);
    QRectF area;
    // united() passes over null rectangles, so a hidden child does not stretch the area to the
    // screen's origin.
    for (const auto& kid : c->children())
        area = area.united(shownArea(*kid));
    return area;
}

void findNamed(const platform::DisplayObject& o, const QString& name, QRectF& found)
{
    if (!o.visible())
        return;
    if (o.name() == name) {
        const QRectF b = shownArea(o);
        // A match that shows nothing keeps the earlier find. The search also enters a match's
        // children, so a shown namesake inside it replaces it.
        if (!b.isEmpty())
            found = b; // a later one is drawn above
    }
    if (auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o))
        for (const auto& kid : c->children())
            findNamed(*kid, name, found);
}

} // namespace

QRectF DumpedTree::named(const QString& name) const
{
    QRectF found;
    if (root)
        findNamed(*root, name, found);
    return found;
}

DumpedTree rebuild(const QJsonObject& dumped)
{
    DumpedTree out;
    // The described tree hangs under an extra plain sprite, which leaves its own top node an
    // ordinary child with its transform intact.
    out.root = std::make_shared<platform::Sprite>();
    const QJsonArray size = dumped.value("screen").toArray();
    out.screen = QRectF(0, 0, size.at(0).toDouble(), size.at(1).toDouble());
    out.root->addChild(build(dumped.value("tree").toObject(), out));
    out.audit.setScreen(out.screen);
    return out;
}

} // namespace x11road
