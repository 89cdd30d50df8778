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
    std::free(plain);
    return cls;
}

namespace {

constexpr double MIN_ALPHA = 0.01;
// Ink keeps this far inside a drawn panel or plate, clear of its border.
constexpr double EDGE = LayoutAudit::BORDER;

struct Text {
    const DisplayObject* object;
    QString content;
    QRectF ink;          // root space
    QList<QRectF> lines; // root space, line by line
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
    return t.size() > 48 ? t.left(45) + QStringLiteral("...") : t;
}

bool drawn(const DisplayObject& o)
{
    return o.visible() && o.alpha() > MIN_ALPHA && o.scaleX() != 0 && o.scaleY() != 0;
}

using Ink = LayoutAudit::Ink;
using Inks = QHash<const DisplayObject*, Ink>;

// The ink of a text object in its own space, when it is a text with text.
std::optional<Ink> inkOf(const DisplayObject& o, const Inks& given)
{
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

void collect(const DisplayObject& o, const Inks& given, std::vector<Text>& out)
{
    if (!drawn(o))
        return;
    if (auto ink = inkOf(o, given)) {
        const QTransform toRoot = o.getTransformationMatrix(nullptr);
        QList<QRectF> lines;
        for (const QRectF& l : ink->lines)
            lines << toRoot.mapRect(l);
        if (!ink->all.isEmpty())
            out.push_back({&o, ink->text, toRoot.mapRect(ink->all), lines});
        return;
    }
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : c->children())
            collect(*child, given, out);
}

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
    const DisplayObject* below = &text;
    for (const DisplayObjectContainer* a = text.parent(); a; below = a, a = a->parent()) {
        const QTransform toRoot = a->getTransformationMatrix(nullptr);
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
            if (plate.contains(inkCentre))
                return Panel{plate, QStringLiteral("panel ") + nameOf(*a)};
        }
    }
    return std::nullopt;
}

QString edges(const QRectF& ink, const QRectF& panel)
{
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

std::vector<LayoutAudit::Finding> LayoutAudit::run(const DisplayObject& root) const
{
    std::vector<Text> texts;
    collect(root, m_inks, texts);
    const QRectF screen = m_screen.isEmpty() ? root.getBounds(nullptr) : m_screen;
    std::vector<Finding> findings;
    std::vector<const Text*> audited;
    for (const Text& t : texts) {
        if (m_exempt.contains(t.object))
            continue;
        audited.push_back(&t);
        const QString who = QStringLiteral("\"%1\"").arg(shortened(t.content))
                            + (t.object->name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t.object->name()));
        Panel panel{screen, QStringLiteral("the screen"), false};
        if (m_panels.contains(t.object))
            panel = {m_panels.value(t.object), QStringLiteral("its plate")};
        else if (auto p = panelOf(*t.object, t.ink.center()))
            panel = *p;
        const double e = panel.inset ? std::min(EDGE, 0.1 * std::min(panel.rect.width(), panel.rect.height())) : 0;
        const QString out = edges(t.ink, panel.rect.adjusted(e, e, -e, -e));
        if (!out.isEmpty())
            findings.push_back({who, QStringLiteral("leaves %1 (%2)").arg(panel.what, out)});
        for (qsizetype i = 1; i < t.lines.size(); ++i) {
            const QRectF both = t.lines[i - 1].intersected(t.lines[i]);
            if (both.width() > TOLERANCE && both.height() > TOLERANCE)
                findings.push_back({who, QStringLiteral("lines %1 and %2 run into each other (%3 px)")
                                             .arg(i)
                                             .arg(i + 1)
                                             .arg(both.height(), 0, 'f', 1)});
        }
    }
    for (size_t i = 0; i < audited.size(); ++i)
        for (size_t j = i + 1; j < audited.size(); ++j) {
            const QRectF both = audited[i]->ink.intersected(audited[j]->ink);
            if (both.width() > TOLERANCE && both.height() > TOLERANCE)
                findings.push_back({QStringLiteral("\"%1\"").arg(shortened(audited[i]->content)),
                                    QStringLiteral("overlaps \"%1\" (%2 x %3 px)")
                                        .arg(shortened(audited[j]->content))
                                        .arg(both.width(), 0, 'f', 1)
                                        .arg(both.height(), 0, 'f', 1)});
        }
    return findings;
}

QString LayoutAudit::report(const QString& screen, const QString& language, const std::vector<Finding>& findings)
{
    QStringList lines;
    for (const Finding& f : findings)
        lines << QStringLiteral("%1 [%2]: %3").arg(screen, language, f.describe());
    return lines.join(QLatin1Char('\n'));
}

} // namespace testsupport
