#pragma once

#include "platform/display/Texture.h"

#include <QString>

namespace mirvo::core {

// The shell's three pictures: the start-up background (1280 x 720), the
// logo (1006 x 1062) and the notice panel (640 x 378). Plain placeholder art
// drawn at start, in the sizes the layout expects; the logo is taken as the
// build drew it into the application folder where it has one.
class ShellArt {
public:
    // Starts the loading screen's pictures on workers (read back, or drawn
    // where nothing is kept yet), for the next background() and logo().
    static void prepare();
    static platform::TexturePtr background();
    static platform::TexturePtr logo();
    static platform::TexturePtr panel();
    // Draws the logo into `folder` (logo.argb), as the build does into the
    // application folder's ShellArt/: a first run reads it from there.
    static bool writeBuiltPictures(const QString& folder);
};

} // namespace mirvo::core
