#include "platform/ui/LayoutBuilder.h"

#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/List.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"

#include <QJsonArray>

namespace platform {

namespace {

struct BuildFailure {
    QString text;
};

QString str(const QJsonValue& v) { return v.isString() ? v.toString() : (v.isDouble() ? QString::number(v.toDouble()) : QString()); }

std::optional<QRectF> rect(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return std::nullopt;
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

// Parameters every control takes, applied last in this order.
const char* const kCommon[] = {"width", "height", "scale", "scaleX", "scaleY", "pivotX", "pivotY", "alignPivot",
                               "x", "y", "rotation", "alpha", "visible", "touchable", "name"};

bool isCommon(const QString& key)
{
    for (const char* k : kCommon)
        if (key == QLatin1String(k))
            return true;
    return false;
}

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

// Text settings shared by the text-showing classes.
bool applyTextFormat(TextFormat& f, const QString& key, const QJsonValue& v, LayoutBuilder& b)
{
    if (key == QLatin1String("fontName"))
        f.font = v.toString();
    else if (key == QLatin1String("fontSize"))
        f.size = v.toDouble(f.size);
    else if (key == QLatin1String("color")) {
        if (auto c = b.color(v))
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

ScrollContainer::ScrollPolicy policy(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s == QLatin1String("on"))
        return ScrollContainer::ScrollPolicy::On;
    if (s == QLatin1String("off"))
        return ScrollContainer::ScrollPolicy::Off;
    return ScrollContainer::ScrollPolicy::Auto;
}

bool applyScroll(ScrollContainer& s, const QString& key, const QJsonValue& v, LayoutBuilder& b)
{
    if (key == QLatin1String("layout"))
        s.setContentLayout(LayoutSpec::fromJson(v.toObject()));
    else if (key == QLatin1String("backgroundSkin"))
        s.setBackgroundSkin(v.isObject() && v.toObject().contains(QLatin1String("cls")) ? b.node(v) : std::make_shared<Image>(b.texture(v)));
    else if (key == QLatin1String("horizontalScrollPolicy"))
        s.setHorizontalScrollPolicy(policy(v));
    else if (key == QLatin1String("verticalScrollPolicy"))
        s.setVerticalScrollPolicy(policy(v));
    else if (key == QLatin1String("snapToPages"))
        s.setSnapToPages(v.toBool());
    else if (key == QLatin1String("pageWidth"))
        s.setPageWidth(v.toDouble());
    else if (key == QLatin1String("pageHeight"))
        s.setPageHeight(v.toDouble());
    else if (key == QLatin1String("hasElasticEdges"))
        s.setHasElasticEdges(v.toBool(true));
    else if (key == QLatin1String("scrollBarDisplayMode"))
        s.setScrollBarDisplayMode(v.toString() == QLatin1String("none")    ? ScrollContainer::ScrollBarDisplayMode::None
                                  : v.toString() == QLatin1String("fixed") ? ScrollContainer::ScrollBarDisplayMode::Fixed
                                                                           : ScrollContainer::ScrollBarDisplayMode::Float);
    else if (key == QLatin1String("scrollBarStyle")) {
        // {"thickness": 6, "color": "#80000000"}
        const QJsonObject o = v.toObject();
        const QColor c = b.color(o.value(QLatin1String("color")).isUndefined() ? QJsonValue(QStringLiteral("#A0FFFFFF"))
                                                                                : o.value(QLatin1String("color")))
                             .value_or(QColor(255, 255, 255, 160));
        const double t = o.value(QLatin1String("thickness")).toDouble(6);
        s.verticalScrollBar()->setThumbStyle(t, c);
        s.horizontalScrollBar()->setThumbStyle(t, c);
    }
    else
        return false;
    return true;
}

template <typename T>
LayoutBuilder::Applier typed(std::function<bool(T&, const QString&, const QJsonValue&, LayoutBuilder&)> fn)
{
    return [fn](DisplayObject& o, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
        auto* t = dynamic_cast<T*>(&o);
        return t && fn(*t, k, v, b);
    };
}

} // namespace

LayoutBuilder::LayoutBuilder(TextureSource textures) : m_textures(std::move(textures)) { registerDefaults(); }

void LayoutBuilder::registerClass(const QString& cls, Factory factory, Applier applier, ChildAdder adder)
{
    m_classes[cls] = {std::move(factory), std::move(applier), std::move(adder)};
}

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
    if (name.isEmpty())
        return nullptr;
    TexturePtr t = m_textures ? m_textures(name) : nullptr;
    if (!t)
        warn(QStringLiteral("texture \"%1\" is not loaded").arg(name));
    return t;
}

DisplayObjectPtr LayoutBuilder::node(const QJsonValue& v)
{
    if (!v.isObject() || !m_current)
        return nullptr;
    QJsonObject rec;
    rec.insert(QStringLiteral("layout"), v);
    QString err;
    auto d = LayoutDescription::parse(rec, &err);
    if (!d)
        throw BuildFailure{m_currentPath + QStringLiteral(": ") + err};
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
    if (v.isString() && v.toString().size() == 9) // #AARRGGBB
        q.setAlpha(int(*c >> 24));
    return q;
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
    Result* saved = m_current;
    m_current = &r;
    try {
        r.root = buildNode(description.layout, r, receiver);
        r.ok = true;
    } catch (const BuildFailure& f) {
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
    for (auto p = n.params.begin(); p != n.params.end(); ++p) {
        if (isCommon(p.key()))
            continue;
        m_currentPath = n.path;
        if (!cls.applier || !cls.applier(*o, p.key(), p.value(), *this))
            warn(QStringLiteral("unknown parameter \"%1\" of %2").arg(p.key(), n.cls));
    }
    for (const LayoutNode& c : n.children) {
        DisplayObjectPtr child = buildNode(c, r, receiver);
        m_currentPath = n.path;
        if (cls.adder) {
            if (!cls.adder(*o, child))
                throw BuildFailure{n.path + QStringLiteral(": %1 takes no children").arg(n.cls)};
        } else if (auto* container = dynamic_cast<DisplayObjectContainer*>(o.get())) {
            container->addChild(child);
        } else {
            throw BuildFailure{n.path + QStringLiteral(": %1 takes no children").arg(n.cls)};
        }
    }
    if (auto* g = dynamic_cast<LayoutGroup*>(o.get()))
        g->validate();
    for (const char* k : kCommon)
        if (n.params.contains(QLatin1String(k)))
            applyCommon(*o, QLatin1String(k), n.params.value(QLatin1String(k)));
    r.params[o.get()] = {o, n.params, n.customParams};
    const QString name = n.name();
    if (!name.isEmpty()) {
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

} // namespace

void LayoutBuilder::playTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table)
{
    if (!root)
        return;
    std::vector<DisplayObject*> objects;
    collect(root, objects);
    for (DisplayObject* o : objects) {
        auto it = table.find(o);
        if (it == table.end())
            continue;
        DisplayObjectPtr target = it->second.object.lock();
        if (!target)
            continue;
        const QJsonObject tweens = it->second.customParams.value(QLatin1String("tweens")).toObject();
        for (const QString& name : names) {
            if (!tweens.contains(name))
                continue;
            const QJsonObject t = tweens.value(name).toObject();
            const QJsonObject from = t.value(QLatin1String("from")).toObject();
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
    }
}

void LayoutBuilder::stopTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table)
{
    if (!root)
        return;
    std::vector<DisplayObject*> objects;
    collect(root, objects);
    for (DisplayObject* o : objects) {
        auto it = table.find(o);
        if (it == table.end())
            continue;
        const QJsonObject tweens = it->second.customParams.value(QLatin1String("tweens")).toObject();
        for (const QString& name : names)
            if (tweens.contains(name)) {
                Juggler::main().removeTweens(o);
                break;
            }
    }
}

void LayoutBuilder::registerDefaults()
{
    auto sprite = [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<Sprite>(); };
    registerClass(QStringLiteral("Sprite"), sprite);
    registerClass(QStringLiteral("DisplayObjectContainer"), sprite);

    registerClass(
        QStringLiteral("Image"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr { return std::make_shared<Image>(b.texture(a.at(0))); },
        typed<Image>([](Image& img, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("texture")) {
                img.setTexture(b.texture(v));
                img.readjustSize();
            } else if (k == QLatin1String("scale9Grid"))
                img.setScale9Grid(rect(v));
            else if (k == QLatin1String("smoothing"))
                img.setSmoothing(v.toBool(true));
            else
                return false;
            return true;
        }));

    registerClass(
        QStringLiteral("Quad"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            QColor c = Qt::white;
            if (a.size() > 2)
                if (auto col = b.color(a.at(2)))
                    c = *col;
            return std::make_shared<Quad>(a.at(0).toDouble(10), a.at(1).toDouble(10), c);
        },
        typed<Quad>([](Quad& q, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k != QLatin1String("color"))
                return false;
            if (auto c = b.color(v))
                q.setColor(*c);
            return true;
        }));

    registerClass(
        QStringLiteral("TextField"),
        [](const QJsonArray& a, LayoutBuilder&) -> DisplayObjectPtr {
            return std::make_shared<TextField>(a.at(0).toDouble(100), a.at(1).toDouble(30), str(a.at(2)));
        },
        typed<TextField>([](TextField& t, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                t.setText(str(v));
            else if (k == QLatin1String("wordWrap"))
                t.setWordWrap(v.toBool());
            else if (k == QLatin1String("autoScale"))
                t.setAutoScale(v.toBool());
            else {
                TextFormat f = *t.format();
                if (!applyTextFormat(f, k, v, b))
                    return false;
                t.setFormat(f);
            }
            return true;
        }));

    registerClass(
        QStringLiteral("Label"),
        [](const QJsonArray& a, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<Label>(str(a.at(0))); },
        typed<Label>([](Label& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                l.setText(str(v));
            else if (k == QLatin1String("wordWrap"))
                l.setWordWrap(v.toBool());
            else if (k == QLatin1String("maxWidth"))
                l.setMaxWidth(v.toDouble());
            else if (k == QLatin1String("isHTML"))
                l.setIsHTML(v.toBool());
            else {
                TextFormat f = l.format();
                if (!applyTextFormat(f, k, v, b))
                    return false;
                l.setFormat(f);
            }
            return true;
        }));

    registerClass(
        QStringLiteral("LayoutGroup"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<LayoutGroup>(); },
        typed<LayoutGroup>([](LayoutGroup& g, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("layout"))
                g.setLayout(LayoutSpec::fromJson(v.toObject()));
            else if (k == QLatin1String("backgroundSkin"))
                g.setBackgroundSkin(v.isObject() && v.toObject().contains(QLatin1String("cls")) ? b.node(v)
                                                                                                 : std::make_shared<Image>(b.texture(v)));
            else if (k == QLatin1String("clipContent"))
                g.setClipContent(v.toBool());
            else
                return false;
            return true;
        }));

    registerClass(
        QStringLiteral("ImageLoader"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            auto l = std::make_shared<ImageLoader>();
            if (a.size() > 0) {
                if (a.at(0).isObject())
                    l->setSource(b.texture(a.at(0)));
                else
                    l->setSource(a.at(0).toString());
            }
            return l;
        },
        typed<ImageLoader>([](ImageLoader& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("source")) {
                if (v.isObject())
                    l.setSource(b.texture(v));
                else
                    l.setSource(v.toString());
            } else if (k == QLatin1String("loadingTexture"))
                l.setLoadingTexture(b.texture(v));
            else if (k == QLatin1String("errorTexture"))
                l.setErrorTexture(b.texture(v));
            else if (k == QLatin1String("maintainAspectRatio"))
                l.setMaintainAspectRatio(v.toBool(true));
            else if (k == QLatin1String("scaleContent"))
                l.setScaleContent(v.toBool(true));
            else
                return false;
            return true;
        }));

    registerClass(
        QStringLiteral("TextInput"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<TextInput>(); },
        typed<TextInput>([](TextInput& t, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                t.setText(str(v));
            else if (k == QLatin1String("prompt"))
                t.setPrompt(str(v));
            else if (k == QLatin1String("promptColor")) {
                if (auto c = b.color(v))
                    t.setPromptColor(*c);
            } else if (k == QLatin1String("displayAsPassword"))
                t.setDisplayAsPassword(v.toBool());
            else if (k == QLatin1String("maxChars"))
                t.setMaxChars(v.toInt());
            else if (k == QLatin1String("restrict"))
                t.setRestrict(v.toString());
            else if (k == QLatin1String("isEditable"))
                t.setIsEditable(v.toBool(true));
            else if (k == QLatin1String("backgroundSkin"))
                t.setBackgroundSkin(v.isObject() && v.toObject().contains(QLatin1String("cls")) ? b.node(v)
                                                                                                 : std::make_shared<Image>(b.texture(v)));
            else if (k == QLatin1String("paddingLeft"))
                t.setPadding(v.toDouble(), 4);
            else if (k == QLatin1String("paddingRight"))
                t.setPadding(t.paddingLeft(), v.toDouble());
            else {
                TextFormat f = t.format();
                if (!applyTextFormat(f, k, v, b))
                    return false;
                t.setFormat(f);
            }
            return true;
        }));

    registerClass(
        QStringLiteral("Button"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            return std::make_shared<Button>(b.texture(a.at(0)), str(a.at(1)), a.size() > 2 ? b.texture(a.at(2)) : nullptr);
        },
        typed<Button>([](Button& btn, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("upTexture"))
                btn.setUpState(b.texture(v));
            else if (k == QLatin1String("downTexture"))
                btn.setDownState(b.texture(v));
            else if (k == QLatin1String("text"))
                btn.setText(str(v));
            else if (k == QLatin1String("enabled"))
                btn.setEnabled(v.toBool(true));
            else {
                TextFormat f = btn.textFormat() ? *btn.textFormat() : TextFormat();
                if (!applyTextFormat(f, k, v, b))
                    return false;
                btn.setTextFormat(makeTextFormat(f));
            }
            return true;
        }));

    registerClass(
        QStringLiteral("PageIndicator"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<PageIndicator>(); },
        typed<PageIndicator>([](PageIndicator& p, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("normalSymbol"))
                p.setNormalSymbol(b.texture(v));
            else if (k == QLatin1String("selectedSymbol"))
                p.setSelectedSymbol(b.texture(v));
            else if (k == QLatin1String("direction"))
                p.setDirection(v.toString() != QLatin1String("vertical"));
            else if (k == QLatin1String("gap"))
                p.setGap(v.toDouble());
            else if (k == QLatin1String("pageCount"))
                p.setPageCount(v.toInt());
            else if (k == QLatin1String("selectedIndex"))
                p.setSelectedIndex(v.toInt());
            else
                return false;
            return true;
        }));
    registerClass(
        QStringLiteral("ProgressBar"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<ProgressBar>(); },
        typed<ProgressBar>([](ProgressBar& p, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            auto skin = [&](const QJsonValue& s) -> DisplayObjectPtr {
                return s.isObject() && s.toObject().contains(QLatin1String("cls")) ? b.node(s) : std::make_shared<Image>(b.texture(s));
            };
            if (k == QLatin1String("backgroundSkin"))
                p.setBackgroundSkin(skin(v));
            else if (k == QLatin1String("fillSkin"))
                p.setFillSkin(skin(v));
            else if (k == QLatin1String("minimum"))
                p.setRange(v.toDouble(), p.maximum());
            else if (k == QLatin1String("maximum"))
                p.setRange(p.minimum(), v.toDouble(1));
            else if (k == QLatin1String("value"))
                p.setValue(v.toDouble());
            else if (k == QLatin1String("padding"))
                p.setPadding(v.toDouble());
            else
                return false;
            return true;
        }));

    auto addToContent = [](DisplayObject& parent, DisplayObjectPtr child) {
        auto* s = dynamic_cast<ScrollContainer*>(&parent);
        if (!s)
            return false;
        s->addContent(std::move(child));
        return true;
    };
    registerClass(
        QStringLiteral("ScrollContainer"),
        [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<ScrollContainer>(); },
        typed<ScrollContainer>(applyScroll), addToContent);
    registerClass(
        QStringLiteral("List"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<List>(); },
        typed<List>([](List& l, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("itemHeight")) {
                l.setItemHeight(v.toDouble(60));
                return true;
            }
            if (k == QLatin1String("gap")) {
                l.setGap(v.toDouble());
                return true;
            }
            return applyScroll(l, k, v, b);
        }),
        [](DisplayObject&, DisplayObjectPtr) { return false; });
}

} // namespace platform
