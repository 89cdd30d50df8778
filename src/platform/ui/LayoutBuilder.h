#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Texture.h"
#include "platform/ui/LayoutDescription.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace platform {

// Receives the named controls of a built layout.
class LayoutReceiver {
public:
    virtual ~LayoutReceiver() = default;
    virtual void bindControl(const QString& name, const DisplayObjectPtr& control) = 0;
};

// The layout parameters of one built object.
struct LayoutParams {
    std::weak_ptr<DisplayObject> object;
    QJsonObject params;
    QJsonObject customParams;
};
using LayoutParamsTable = std::map<const DisplayObject*, LayoutParams>;

// Builds controls from JSON layout descriptions (docs/ui-layouts.md).
// Classes are registered by name with a factory (constructor parameters) and
// an applier for their own parameters; the common display properties are
// applied by the builder after the class's own and after the children, so
// sizes, pivots and positions see the finished control. Each control
// registers its own class (a static registerLayoutBindings beside the
// control); the builder only calls those registrations.
class LayoutBuilder {
public:
    using TextureSource = std::function<TexturePtr(const QString& name)>;
    using Factory = std::function<DisplayObjectPtr(const QJsonArray& constructorParams, LayoutBuilder& builder)>;
    // Returns false for a parameter the class does not know.
    using Applier = std::function<bool(DisplayObject& object, const QString& key, const QJsonValue& value, LayoutBuilder& builder)>;
    using ChildAdder = std::function<bool(DisplayObject& parent, DisplayObjectPtr child)>;

    struct Result {
        bool ok = false;
        QString error;      // why the build failed (unknown class, malformed record)
        QStringList warnings; // what was skipped (missing textures, unknown parameters)
        DisplayObjectPtr root;
        LayoutParamsTable params;
        std::map<QString, DisplayObjectPtr> named;
    };

    explicit LayoutBuilder(TextureSource textures = {});
    void setTextureSource(TextureSource textures) { m_textures = std::move(textures); }

    void registerClass(const QString& cls, Factory factory, Applier applier = {}, ChildAdder adder = {});
    bool hasClass(const QString& cls) const { return m_classes.count(cls) > 0; }

    Result build(const LayoutDescription& description, LayoutReceiver* receiver = nullptr);
    Result build(const QJsonObject& record, LayoutReceiver* receiver = nullptr);

    // Value helpers for appliers and factories; a missing texture is noted
    // as a warning of the build under way.
    TexturePtr texture(const QJsonValue& v);
    DisplayObjectPtr node(const QJsonValue& v);
    std::optional<QColor> color(const QJsonValue& v);
    void warn(const QString& text);
    // A skin: a node record (with "cls") is built, anything else is an image
    // of the named texture.
    DisplayObjectPtr skin(const QJsonValue& v);
    // The text settings of text-showing classes (fontName, fontSize, color,
    // bold, horizontalAlign, verticalAlign); false for any other key.
    bool applyTextFormat(TextFormat& format, const QString& key, const QJsonValue& v);
    // A string, or a number as its text; "" otherwise.
    static QString text(const QJsonValue& v);
    // [x, y, width, height].
    static std::optional<QRectF> rect(const QJsonValue& v);
    // An applier for class T that refuses objects of other classes.
    template <typename T>
    static Applier typed(std::function<bool(T&, const QString&, const QJsonValue&, LayoutBuilder&)> fn)
    {
        return [fn = std::move(fn)](DisplayObject& o, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            auto* t = dynamic_cast<T*>(&o);
            return t && fn(*t, k, v, b);
        };
    }

    // Named tweens (customParams.tweens) of `root` and everything under it.
    void playTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table);
    void stopTweens(const QStringList& names, DisplayObject* root, const LayoutParamsTable& table);

private:
    struct Class {
        Factory factory;
        Applier applier;
        ChildAdder adder;
    };
    DisplayObjectPtr buildNode(const LayoutNode& n, Result& r, LayoutReceiver* receiver);
    void registerDefaults();

    TextureSource m_textures;
    std::map<QString, Class> m_classes;
    Result* m_current = nullptr;
    QString m_currentPath;
};

} // namespace platform
