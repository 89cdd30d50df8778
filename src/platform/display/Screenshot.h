#pragma once

#include <QImage>
#include <QString>

namespace platform {

class Stage;

// Saves pictures of the stage for people to look at: into `folder`, or
// $MIRVO_SCREENSHOT_DIR, or $MIRVO_BUILD_DIR/screenshots. The name gets a
// ".png" suffix. Returns the path written, or "" on failure.
class Screenshot {
public:
    static QString folder();
    static QString save(const QImage& image, const QString& name, const QString& folder = {});
    static QString save(Stage& stage, const QString& name, double scale = 1.0);
};

} // namespace platform
