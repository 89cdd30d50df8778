/*
 * Turns a display tree into JSON and saves such a snapshot whenever the process receives SIGUSR1.
 * One method decides whether a path may be written, one walks a tree recursively, and one ties the
 * signal to the file. The signal handler only puts a byte into a pipe; a socket notifier at the
 * other end builds and writes the snapshot from the event loop, where Qt calls and memory
 * allocation are allowed.
 */
#include "core/LayoutDump.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvo::core {

using platform::DisplayObject;

namespace {

// Written as [x, y, width, height], the order used for every rectangle in the dump.
QJsonArray rect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Looks at the object's own state only; a hidden parent is dealt with by describe, which does not
// descend into it.
bool drawn(const DisplayObject& o) { return o.visible() && o.alpha() > 0.01 && o.scaleX() != 0 && o.scaleY() != 0; }

struct Ink {
    QString text;
    QRectF all;
    QList<QRectF> lines;
};

// Fields and labels shape their own text; an empty text is no text.
std::optional<Ink> inkOf(const DisplayObject& o)
{
    if (auto* f = dynamic_cast<const platform::TextField*>(&o)) {
        auto* field = const_cast<platform::TextField*>(f);
        if (!field->text().trimmed().isEmpty())
            return Ink{field->text(), field->inkBounds(), field->lineInkBounds()};
    } else if (auto* l = dynamic_cast<const platform::Label*>(&o)) {
        auto* label = const_cast<platform::Label*>(l);
        if (!label->text().trimmed().isEmpty())
            return Ink{label->text(), label->inkBounds(), label->lineInkBounds()};
    }
    return std::nullopt;
}

// Quads are judged by the opacity of their colour, images by having a texture. Other types give
// false.
bool drawsSomething(const DisplayObject& o)
{
    if (auto* q = dynamic_cast<const platform::Quad*>(&o))
        return q->color().alphaF() > 0.01;
    if (auto* img = dynamic_cast<const platform::Image*>(&o))
        return img->texture() != nullptr;
    return false;
}

// Read end, then write end. A read end of -1 also means that writeOnSignal has not set up the pipe
// yet.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write is async-signal-safe. When the pipe is full the byte is dropped instead of blocking,
    // and the bytes already queued still trigger a dump.
    const char one = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &one, 1);
}

} // namespace

std::optional<QString> LayoutDump::target(const QString& path, QString* refused)
{
    auto no = [refused](const QString& why) -> std::optional<QString> {
        if (refused)
            *refused = why;
        return std::nullopt;
    };
    const QFileInfo file(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return no(QStringLiteral("not an absolute path"));
    if (file.suffix() != QLatin1String("json"))
        return no(QStringLiteral("not a .json file"));
    // exists() follows links, so a dangling link looks like a free name; isSymLink catches it.
    if (file.isSymLink() || (file.exists() && !file.isFile()))
        return no(QStringLiteral("not a plain file"));
    const QString folder = file.absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    // The slash makes this a match on whole folder names. With /tmp as the temporary folder,
    // /tmp/run/a.json passes, while /tmp/a.json and /tmp2/a.json are refused. Both sides are
    // canonical, so a link or ".." in the path cannot lead elsewhere.
    if (canonical.isEmpty() || temp.isEmpty() || canonical == temp || !canonical.startsWith(temp + QLatin1Char('/')))
        return no(QStringLiteral("not in a folder under the temporary folder"));
    struct stat st {};
    if (::stat(canonical.toLocal8Bit().constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)))
        return no(QStringLiteral("its folder is not this user's alone"));
    // Built on the resolved folder that was checked above, not on the path as given.
    return canonical + QLatin1Char('/') + file.fileName();
}

QJsonObject LayoutDump::describe(const DisplayObject& o)
{
    QJsonObject node;
    if (!o.name().isEmpty())
        node.insert("n", o.name());
    // Returns before the geometry is added, so an undrawn object carries at most its name and
    // kind, and its subtree is skipped.
    if (!drawn(o)) {
        node.insert("k", "o");
        return node;
    }
    // Defaults (0, and 1 for the scales and alpha) are left out.
    const struct {
        const char* key;
        double value, byDefault;
    } geometry[] = {{"x", o.x(), 0},           {"y", o.y(), 0},           {"px", o.pivotX(), 0},
                    {"py", o.pivotY(), 0},     {"r", o.rotation(), 0},    {"sx", o.scaleX(), 1},
                    {"sy", o.scaleY(), 1},     {"a", o.alpha(), 1}};
    for (const auto& g : geometry)
        if (g.value != g.byDefault)
            node.insert(g.key, g.value);
    // Text comes before the other kinds: a field or label with text ends here without "kids", and
    // one with blank text falls through to the tests below.
    if (auto ink = inkOf(o)) {
        node.insert("k", "t");
        node.insert("text", ink->text);
        node.insert("ink", rect(ink->all));
        QJsonArray lines;
        for (const QRectF& l : ink->lines)
            lines.append(rect(l));
        node.insert("lines", lines);
        return node;
    }
    if (auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o)) {
        node.insert("k", "c");
        if (c->clipRect())
            node.insert("clip", rect(*c->clipRect()));
        if (c->mask())
            node.insert("mask", rect(c->mask()->bounds()));
        if (auto* g = dynamic_cast<const platform::LayoutGroup*>(c)) {
            // insert replaces the value of an existing key, so "g" takes the place of the "c" set
            // above.
            node.insert("k", "g");
            node.insert("gw", g->groupWidth());
            node.insert("gh", g->groupHeight());
            node.insert("skin", g->backgroundSkin() && drawn(*g->backgroundSkin()));
        }
        QJsonArray kids;
        for (const auto& child : c->children())
            kids.append(describe(*child));
        node.insert("kids", kids);
        return node;
    }
    if (dynamic_cast<const platform::Quad*>(&o) || dynamic_cast<const platform::Image*>(&o)) {
        node.insert("k", "q");
        node.insert("b", rect(o.getBounds(&o)));
        node.insert("ink", drawsSomething(o));
        // A see-through quad (a popup's dimmer) hides nothing beneath it.
        if (auto* q = dynamic_cast<const platform::Quad*>(&o); q && q->color().alphaF() < 1)
            node.insert("shade", q->color().alphaF());
        return node;
    }
    node.insert("k", "o");
    return node;
}

// Does not check the path itself; target does that. The snapshot function is kept for the life of
// the notifier, so whatever it refers to must live as long.
void LayoutDump::writeOnSignal(const QString& file, std::function<QJsonObject()> snapshot)
{
    if (signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    // Non-blocking on both ends: the handler can never hang on a full pipe, and the read loop
    // below stops once the pipe is empty. Close-on-exec keeps the pipe out of programs started
    // from here.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [file, snapshot = std::move(snapshot), seq = 0]() mutable {
        char byte = 0;
        int requests = 0;
        // Drains all waiting bytes, so signals that arrive close together share one file. Three
        // bytes after seq 2 give one write with seq 5.
        while (::read(signalPipe[0], &byte, 1) == 1)
            ++requests;
        if (requests == 0)
            return;
        seq += requests;
        QJsonObject all = snapshot();
        all.insert("seq", seq);
        // QSaveFile writes to a temporary file and renames it on commit, so a reader sees the old
        // dump or the new one, never half of one.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson(QJsonDocument::Compact)) < 0 ||
            !out.commit())
            qWarning().noquote() << "layout dump: cannot write" << file;
    });
    // The handler is installed last, when the pipe and its notifier exist. SA_RESTART lets
    // interrupted system calls resume where the system supports it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}

} // namespace mirvo::core
