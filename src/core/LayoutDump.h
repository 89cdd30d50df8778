#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class DisplayObject;
}

namespace mirvo::core {

// What the display trees lay out, for a harness that drives the application
// from outside (a real window, real input) and sees only its pixels: on
// request it writes, per tree, what a layout check reads (each drawn text
// with its shaped ink, the clips, masks, group backgrounds and plates under
// the texts, every transform), so the check runs in the harness's process.
// Development builds only, and only when MIRVO_LAYOUT_DUMP names the file.
class LayoutDump {
public:
    // The file a path names when it is one the dump may write: absolute, a
    // ".json" name that is not a link, in an existing folder under the
    // session's temporary folder that only its owner (this user) can write.
    // Nothing, with the reason in `refused`, otherwise.
    static std::optional<QString> target(const QString& path, QString* refused = nullptr);

    // One tree: nodes {"k": kind, "n": name, "x", "y", "px", "py", "sx",
    // "sy", "r", "a"}; kinds: "t" a text ("text", "ink", "lines", in its own
    // space), "c" a container ("clip", "mask", "kids"), "g" a layout group
    // (as "c", with "gw", "gh" and "skin": its background drawn), "q" a
    // drawn rectangle or picture ("b" its own bounds, "ink": it draws),
    // "o" anything else, and any object not drawn (no children).
    static QJsonObject describe(const platform::DisplayObject& root);

    // From now on SIGUSR1 writes `snapshot()` to `file` atomically, with
    // "seq" counting the requests. Once per process.
    static void writeOnSignal(const QString& file, std::function<QJsonObject()> snapshot);
};

} // namespace mirvo::core
