#pragma once

// A display tree that another process laid out and described (the
// application's layout dump), rebuilt here as stand-in objects that the
// layout audit reads as it reads the real ones: containers with their
// clips and masks, layout groups with their size and background, drawn
// plates with their bounds, and texts with the ink the application shaped.
#include "support/LayoutAudit.h"

#include "platform/display/DisplayObjectContainer.h"

#include <QJsonObject>
#include <QRectF>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace x11road {

struct DumpedTree {
    platform::SpritePtr root;
    QRectF screen;
    // Knows each text's ink; its screen is the tree's.
    testsupport::LayoutAudit audit;
    // The texts in tree order (the last drawn last): each stand-in, its
    // content and its ink in its own space.
    struct Text {
        const platform::DisplayObject* object;
        QString content;
        QRectF ink;
        QRectF onScreen() const { return object->getTransformationMatrix(nullptr).mapRect(ink); }
    };
    std::vector<Text> texts;
    // The drawn plates in tree order, each with the number of texts drawn
    // before it (beneath it).
    std::vector<std::pair<const platform::DisplayObject*, std::size_t>> plates;
    // The topmost text that matches (the last in tree order).
    const Text* find(const QRegularExpression& content) const;
    // The screen bounds of the topmost shown object of that name (a button
    // with a picture for a caption is found by its name); empty when none.
    QRectF named(const QString& name) const;
};

// One tree of the dump ({"screen": [w, h], "tree": node}).
DumpedTree rebuild(const QJsonObject& dumped);

// Exempts the texts drawn beneath a plate that covers the whole screen (a
// popup layer's dimming overlay, a full-screen popup's background): they are
// audited on the steps where nothing covers them.
void exemptTextsUnderFullScreenPlates(DumpedTree& tree);

// Exempts, under every clipping container that `isWindow` picks, the texts
// that reach past its clip (a moving row cut by its window by design).
void exemptTextsCutBy(DumpedTree& tree, const std::function<bool(const platform::DisplayObjectContainer&)>& isWindow,
                      const QString& reason);

} // namespace x11road
