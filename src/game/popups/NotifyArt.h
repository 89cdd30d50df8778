#pragma once

#include <QImage>
#include <QString>

namespace mirvo {

// Placeholder art of the message box and the web page popup, drawn in code:
// plain shapes in the intended colours and sizes, standing in for the real
// artwork until it exists.
class NotifyArt {
public:
    // The picture behind a published texture name; a transparent 1 x 1
    // image for a name it does not know.
    static QImage draw(const QString& name);
};

} // namespace mirvo
