/*
 * Reads layout JSON into a checked tree of nodes that can be built without looking at the JSON's
 * shape again. Text is parsed to an object first, then the version and canvas settings are read,
 * then the nodes, recursively from the root. Structural errors are thrown as Bad from wherever
 * they are found, and parse() turns them into nullopt and a message. Class names and parameter
 * values aren't judged here, apart from the "name" parameter.
 */
#include "platform/ui/LayoutDescription.h"

#include <QJsonDocument>

namespace platform {

std::optional<quint32> layoutColor(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Limits the number to what 32 bits hold, since converting a double outside that range is
        // undefined. Fractions are cut off.
        if (d < 0 || d > 4294967295.0)
            return std::nullopt;
        return quint32(d);
    }
    if (!v.isString())
        return std::nullopt;
    QString t = v.toString().trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t = t.mid(1);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    else
        return std::nullopt;
    if (t.size() != 6 && t.size() != 8)
        return std::nullopt;
    bool ok = false;
    // The whole text must be hexadecimal, so "12G456" is refused. Six digits leave the top byte 0:
    // "#FF8000" gives 0x00FF8000.
    const quint32 c = t.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(c) : std::nullopt;
}

namespace {

struct Bad {
    QString text;
};

LayoutNode readNode(const QJsonValue& v, const QString& path, int depth)
{
    // Bounds the recursion so that deep input ends in an error instead of exhausting the stack.
    // The root is depth 0.
    if (depth > 64)
        throw Bad{path + QStringLiteral(": layout nested too deeply")};
    if (!v.isObject())
        throw Bad{path + QStringLiteral(": a node must be an object")};
    const QJsonObject o = v.toObject();
    LayoutNode n;
    n.path = path;
    n.cls = o.value(QLatin1String("cls")).toString();
    if (n.cls.isEmpty())
        throw Bad{path + QStringLiteral(": node without \"cls\"")};
    // Fetches an optional member. Absent and null both give a null value, which the callers'
    // toArray() or toObject() turns into an empty one; any other wrong kind is an error.
    auto member = [&](const char* key, bool array) -> QJsonValue {
        const QJsonValue m = o.value(QLatin1String(key));
        if (m.isUndefined() || m.isNull())
            return {};
        if (array ? !m.isArray() : !m.isObject())
            throw Bad{path + QStringLiteral(": \"%1\" must be %2").arg(QLatin1String(key), array ? QStringLiteral("a list") : QStringLiteral("an object"))};
        return m;
    };
    n.constructorParams = member("constructorParams", true).toArray();
    n.params = member("params", false).toObject();
    n.customParams = member("customParams", false).toObject();
    const QJsonValue name = n.params.value(QLatin1String("name"));
    // Unlike the members above, an explicit null is refused here too.
    if (!name.isUndefined() && !name.isString())
        throw Bad{path + QStringLiteral(": \"name\" must be a text")};
    const QJsonArray children = member("children", true).toArray();
    // Paths grow with the recursion, for example "layout.children[0].children[2]", and serve both
    // these errors and the builder's messages.
    for (qsizetype i = 0; i < children.size(); ++i)
        n.children.push_back(readNode(children[i], path + QStringLiteral(".children[%1]").arg(i), depth + 1));
    return n;
}

} // namespace

std::optional<LayoutDescription> LayoutDescription::parse(const QJsonObject& record, QString* error)
{
    LayoutDescription d;
    try {
        const QJsonValue version = record.value(QLatin1String("version"));
        // A numeric version gets one decimal, so 1 becomes "1.0", the same as the text "1.0".
        d.version = version.isDouble() ? QString::number(version.toDouble(), 'f', 1) : version.toString();
        const QJsonObject s = record.value(QLatin1String("setting")).toObject();
        if (const QJsonValue c = s.value(QLatin1String("canvasColor")); !c.isUndefined()) {
            auto col = layoutColor(c);
            if (!col)
                throw Bad{QStringLiteral("setting: bad canvasColor")};
            d.setting.canvasColor = *col;
        }
        // The default size also replaces a value that isn't a whole number; zero and negative
        // sizes get through toInt() and are refused below.
        d.setting.width = s.value(QLatin1String("width")).toInt(1280);
        d.setting.height = s.value(QLatin1String("height")).toInt(720);
        if (d.setting.width <= 0 || d.setting.height <= 0)
            throw Bad{QStringLiteral("setting: bad canvas size")};
        if (!record.contains(QLatin1String("layout")))
            throw Bad{QStringLiteral("description without \"layout\"")};
        d.layout = readNode(record.value(QLatin1String("layout")), QStringLiteral("layout"), 0);
    } catch (const Bad& b) {
        if (error)
            *error = b.text;
        return std::nullopt;
    }
    return d;
}

std::optional<LayoutDescription> LayoutDescription::parse(const QByteArray& json, QString* error)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // Catches broken JSON, which leaves an empty document, as well as valid JSON whose top level
    // is a list.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("layout is not a JSON object: ") + pe.errorString();
        return std::nullopt;
    }
    return parse(doc.object(), error);
}

} // namespace platform
