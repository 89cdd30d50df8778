/*
 * Turns a parsed layout description into a live tree of controls. Class names are looked up in a
 * table of factories, appliers and child adders, which the constructor fills with the default
 * classes. A build goes depth first: a node is made, given its class's own parameters, then its
 * children, and last the common display properties. The build under way is shared state: m_current
 * points at its result and m_currentPath names the node at work, so the value helpers can attach
 * warnings to the right place. Tweens run later, from the parameter table a build leaves behind.
 */
#include "platform/ui/LayoutBuilder.h"

#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Tween.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/List.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"

#include <QJsonArray>

namespace platform {

namespace {

// Thrown from any depth of buildNode() or node() and caught in build(), so one bad node ends the
// whole build. Lesser problems go through warn() instead.
struct BuildFailure {
    QString text;
};

// Parameters every control takes, applied last in this order.
const char* const kCommon[] = {"width", "height", "scale", "scaleX", "scaleY", "pivotX", "pivotY", "alignPivot",
                               "x", "y", "rotation", "alpha", "visible", "touchable", "name"};

// Keeps the shared keys away from a class's applier in buildNode(), which would otherwise meet
// them before the children exist.
bool isCommon(const QString& key)
{
    for (const char* k : kCommon)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// A value of the wrong kind doesn't fail: numbers fall back to 0, while visible and touchable fall
// back to true.
void applyCommon(DisplayObject& o, const QString& key, const QJsonValue& v)
{
    const double d = v.toDouble();
    if (key == QLatin1String("width"))
        o.setWidth(d);
    else if (key == QLatin1String("height"))
        o.setHeight(d);
    else if (key == QLatin1String("scale"))
        o.setScale(d);
    else if (key == QLatin1String("scaleX"))
        o.setScaleX(d);
    else if (key == QLatin1String("scaleY"))
        o.setScaleY(d);
    else if (key == QLatin1String("pivotX"))
        o.setPivotX(d);
    else if (key == QLatin1String("pivotY"))
        o.setPivotY(d);
    else if (key == QLatin1String("alignPivot")) {
        // A list gives the two alignments separately and a missing entry counts as "center", so
        // ["left"] means "left", "center". A single text is used for both.
        if (v.isArray())
            o.alignPivot(v.toArray().at(0).toString(QStringLiteral("center")), v.toArray().at(1).toString(QStringLiteral("center")));
        else
            o.alignPivot(v.toString(QStringLiteral("center")), v.toString(QStringLiteral("center")));
    } else if (key == QLatin1String("x"))
        o.setX(d);
    else if (key == QLatin1String("y"))
        o.setY(d);
    else if (key == QLatin1String("rotation"))
        o.setRotation(d);
    else if (key == QLatin1String("alpha"))
        o.setAlpha(d);
    else if (key == QLatin1String("visible"))
        o.setVisible(v.toBool(true));
    else if (key == QLatin1String("touchable"))
        o.setTouchable(v.toBool(true));
    else if (key == QLatin1String("name"))
        o.setName(v.toString());
}

} // namespace

LayoutBuilder::LayoutBuilder(TextureSource textures) : m_textures(std::move(textures)) { registerDefaults(); }

// A name registered a second time replaces the earlier entry, so a default class can be overridden
// after construction.
void LayoutBuilder::registerClass(const QString& cls, Factory factory, Applier applier, ChildAdder adder)
{
    m_classes[cls] = {std::move(factory), std::move(applier), std::move(adder)};
}

// Outside a build there is no result to write to and the text is dropped.
void LayoutBuilder::warn(const QString& text)
{
    if (m_current)
        m_current->warnings << (m_currentPath.isEmpty() ? text : m_currentPath + QStringLiteral(": ") + text);
}

TexturePtr LayoutBuilder::texture(const QJsonValue& v)
{
    QString name;
    if (v.isString())
        name = v.toString();
    else if (v.isObject())
        name = v.toObject().value(QLatin1String("texture")).toString();
    // No name at all is a legitimate "no texture" and passes without a warning; only a name that
    // can't be resolved is reported.
    if (name.isEmpty())
        return nullptr;
    TexturePtr t = m_textures ? m_textures(name) : nullptr;
    if (!t)
        warn(QStringLiteral("texture \"%1\" is not loaded").arg(name));
    return t;
}

// Builds a control given as a parameter value, such as a skin. Its objects join the params and
// named tables of the build under way, but they aren't announced to the receiver, since
// buildNode() gets a null one here.
DisplayObjectPtr LayoutBuilder::node(const QJsonValue& v)
{
    if (!v.isObject() || !m_current)
        return nullptr;
    QJsonObject rec;
    // Wrapping the value as a record of its own sends it through the same checks as a full
    // description. Paths inside it therefore start again at "layout".
    rec.insert(QStringLiteral("layout"), v);
    QString err;
    auto d = LayoutDescription::parse(rec, &err);
    if (!d)
        throw BuildFailure{m_currentPath + QStringLiteral(": ") + err};
    // buildNode() moves m_currentPath into the nested node. It is put back so that later warnings
    // name the node that owns the parameter.
    const QString saved = m_currentPath;
    DisplayObjectPtr o = buildNode(d->layout, *m_current, nullptr);
    m_currentPath = saved;
    return o;
}

std::optional<QColor> LayoutBuilder::color(const QJsonValue& v)
{
    auto c = layoutColor(v);
    if (!c) {
        warn(QStringLiteral("bad colour"));
        return std::nullopt;
    }
    QColor q = QColor::fromRgb(*c & 0xFFFFFF);
    // Only the nine-character form sets an alpha: "#80FF0000" gives red with alpha 128. Numbers
    // stay opaque whatever their top byte holds, because the mask above drops it.
    if (v.isString() && v.toString().size() == 9) // #AARRGGBB
        q.setAlpha(int(*c >> 24));
    return q;
}

DisplayObjectPtr LayoutBuilder::skin(const QJsonValue& v)
{
    if (v.isObject() && v.toObject().contains(QLatin1String("cls")))
        return node(v);
    // A missing texture still yields an Image, one made with a null texture, so the caller gets an
    // object either way.
    return std::make_shared<Image>(texture(v));
}

bool LayoutBuilder::applyTextFormat(TextFormat& f, const QString& key, const QJsonValue& v)
{
    if (key == QLatin1String("fontName"))
        f.font = v.toString();
    else if (key == QLatin1String("fontSize"))
        f.size = v.toDouble(f.size);
    else if (key == QLatin1String("color")) {
        // A bad colour leaves the old one in place, and the key still counts as known. color() has
        // already warned, and returning false would add a misleading "unknown parameter" warning.
        if (auto c = color(v))
            f.color = *c;
    } else if (key == QLatin1String("bold"))
        f.bold = v.toBool();
    else if (key == QLatin1String("horizontalAlign"))
        f.horizontalAlign = v.toString();
    else if (key == QLatin1String("verticalAlign"))
        f.verticalAlign = v.toString();
    else
        return false;
    return true;
}

QString LayoutBuilder::text(const QJsonValue& v)
{
    return v.isString() ? v.toString() : (v.isDouble() ? QString::number(v.toDouble()) : QString());
}

// Anything but a list of exactly four entries gives nullopt; an entry that isn't a number reads as
// 0.
std::optional<QRectF> LayoutBuilder::rect(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return std::nullopt;
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

LayoutBuilder::Result LayoutBuilder::build(const QJsonObject& record, LayoutReceiver* receiver)
{
    QString err;
    auto d = LayoutDescription::parse(record, &err);
    if (!d) {
        Result r;
        r.error = err;
        return r;
    }
    return build(*d, receiver);
}

LayoutBuilder::Result LayoutBuilder::build(const LayoutDescription& description, LayoutReceiver* receiver)
{
    Result r;
    // A factory, applier or receiver may start another build on this builder. Saving the pointer
    // lets the inner build collect its own warnings and the outer one carry on with its result.
    Result* saved = m_current;
    m_current = &r;
    try {
        r.root = buildNode(description.layout, r, receiver);
        r.ok = true;
    } catch (const BuildFailure& f) {
        // Drops the half-filled tables and the warnings gathered so far, so a failed result
        // carries nothing but its error.
        r = Result();
        r.error = f.text;
    }
    m_current = saved;
    return r;
}

DisplayObjectPtr LayoutBuilder::buildNode(const LayoutNode& n, Result& r, LayoutReceiver* receiver)
{
    m_currentPath = n.path;
    auto it = m_classes.find(n.cls);
    if (it == m_classes.end())
        throw BuildFailure{n.path + QStringLiteral(": unknown class \"%1\"").arg(n.cls)};
    const Class& cls = it->second;
    DisplayObjectPtr o = cls.factory(n.constructorParams, *this);
    if (!o)
        throw BuildFailure{n.path + QStringLiteral(": class \"%1\" could not be made").arg(n.cls)};
    // QJsonObject iterates by sorted key, not in the order written, so an applier can't rely on
    // one parameter arriving before another unless the key names sort that way.
    for (auto p = n.params.begin(); p != n.params.end(); ++p) {
        if (isCommon(p.key()))
            continue;
        m_currentPath = n.path;
        if (!cls.applier || !cls.applier(*o, p.key(), p.value(), *this))
            warn(QStringLiteral("unknown parameter \"%1\" of %2").arg(p.key(), n.cls));
    }
    for (const LayoutNode& c : n.children) {
        DisplayObjectPtr child = buildNode(c, r, receiver);
        // The recursion left the path at the child or deeper; what the adder reports belongs to
        // the parent.
        m_currentPath = n.path;
        // A class's own adder takes precedence over addChild(), even when the object is a
        // container.
        if (cls.adder) {
            if (!cls.adder(*o, child))
                throw BuildFailure{n.path + QStringLiteral(": %1 takes no children").arg(n.cls)};
        } else if (auto* container = dynamic_cast<DisplayObjectContainer*>(o.get())) {
            container->addChild(child);
        } else {
            throw BuildFailure{n.path + QStringLiteral(": %1 takes no children").arg(n.cls)};
        }
    }
    // Arranges the children now, so a measured size is known before the properties below are
    // applied; alignPivot on a group without an explicit size depends on it.
    if (auto* g = dynamic_cast<LayoutGroup*>(o.get()))
        g->validate();
    // Walks kCommon rather than the parameters because the order matters: sorted keys would put
    // alignPivot ahead of width and height, and the pivot would be taken from the old size.
    for (const char* k : kCommon)
        if (n.params.contains(QLatin1String(k)))
            applyCommon(*o, QLatin1String(k), n.params.value(QLatin1String(k)));
    r.params[o.get()] = {o, n.params, n.customParams};
    const QString name = n.name();
    if (!name.isEmpty()) {
        // Children finish before their parent, so when a name is used twice the later, outer
        // object stays in the table. The receiver is called for both.
        r.named[name] = o;
        if (receiver)
            receiver->bindControl(name, o);
    }
    return o;
}

namespace {

void collect(DisplayObject* o, std::vector<DisplayObject*>& out)
{
    out.push_back(o);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(o))
        for (const auto& ch : c->children())
            collect(ch.get(), out);
}

// Each object of the tree, root first, that the table holds, with its record
// and its "tweens" custom parameter.
void forEachRecorded(DisplayObject* root, const LayoutParamsTable& table,
                     const std::function<void(DisplayObject*, const LayoutParams&, const QJsonObject&)>& visit)
{
    if (!root)
        return;
    // The objects are gathered before the first visit, so a visit doesn't run while the child
    // lists are being walked.
    std::vector<DisplayObject*> objects;
    collect(root, objects);
    for (DisplayObject* o : objects) {
        auto it = table.find(o);
        if (it != table.end())
            visit(o, it->second, it->second.customParams.value(QLatin1String("tweens")).toObject());
    }
}

} // namespace

void LayoutBuilder::playTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table)
{
    forEachRecorded(root, table, [&names](DisplayObject*, const LayoutParams& record, const QJsonObject& tweens) {
        // The table is keyed by address but holds weak references. Locking skips a record whose
        // object is gone, even if a new object now sits at that address.
        DisplayObjectPtr target = record.object.lock();
        if (!target)
            return;
        for (const QString& name : names) {
            if (!tweens.contains(name))
                continue;
            const QJsonObject t = tweens.value(name).toObject();
            const QJsonObject from = t.value(QLatin1String("from")).toObject();
            // Start values are set at once, before the delay begins: with "from" alpha 0 and a
            // delay of 0.5 the object is already at 0 while it waits.
            for (auto f = from.begin(); f != from.end(); ++f)
                target->setProperty(f.key(), f.value().toDouble());
            auto tween = std::make_shared<Tween>(target, t.value(QLatin1String("time")).toDouble(0.3),
                                                 t.value(QLatin1String("transition")).toString(QStringLiteral("linear")));
            const QJsonObject to = t.value(QLatin1String("to")).toObject();
            for (auto p = to.begin(); p != to.end(); ++p)
                tween->animate(p.key(), p.value().toDouble());
            tween->setDelay(t.value(QLatin1String("delay")).toDouble(0));
            tween->setRepeatCount(t.value(QLatin1String("repeatCount")).toInt(1));
            tween->setReverse(t.value(QLatin1String("reverse")).toBool(false));
            Juggler::main().add(tween);
        }
    });
}

void LayoutBuilder::stopTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table)
{
    forEachRecorded(root, table, [&names](DisplayObject* o, const LayoutParams&, const QJsonObject& tweens) {
        for (const QString& name : names)
            if (tweens.contains(name)) {
                // The call takes the object and no tween name, so one matching name is enough and
                // the loop ends there.
                Juggler::main().removeTweens(o);
                break;
            }
    });
}

void LayoutBuilder::registerDefaults()
{
    registerDisplayLayoutBindings(*this);
    registerImageLoaderLayoutBindings(*this);
    Label::registerLayoutBindings(*this);
    LayoutGroup::registerLayoutBindings(*this);
    TextInput::registerLayoutBindings(*this);
    PageIndicator::registerLayoutBindings(*this);
    ProgressBar::registerLayoutBindings(*this);
    ScrollContainer::registerLayoutBindings(*this);
    List::registerLayoutBindings(*this);
}

} // namespace platform
