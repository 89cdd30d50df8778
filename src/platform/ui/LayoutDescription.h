#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// One node of a layout tree: the control class, its constructor parameters,
// parameters (applied in order after construction, `name` among them),
// custom parameters (kept for the code that uses the layout: named tweens,
// per-screen values) and children. Format: docs/ui-layouts.md.
struct LayoutNode {
    QString cls;
    QJsonArray constructorParams;
    QJsonObject params;
    QJsonObject customParams;
    std::vector<LayoutNode> children;
    QString path; // where the node sits in the description, for messages

    QString name() const { return params.value(QLatin1String("name")).toString(); }
};

struct LayoutSetting {
    quint32 canvasColor = 0xFFFFFF;
    int width = 1280;
    int height = 720;
};

struct LayoutDescription {
    QString version;
    LayoutSetting setting;
    LayoutNode layout;

    // Nullopt with `error` naming the offending node on a malformed record.
    static std::optional<LayoutDescription> parse(const QJsonObject& record, QString* error = nullptr);
    static std::optional<LayoutDescription> parse(const QByteArray& json, QString* error = nullptr);
};

// Reads the layout colour forms: a number, "#RRGGBB", "0xRRGGBB" or
// "#AARRGGBB"; nullopt for anything else.
std::optional<quint32> layoutColor(const QJsonValue& v);

} // namespace platform
