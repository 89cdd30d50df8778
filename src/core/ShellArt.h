#pragma once

#include "platform/display/Texture.h"

namespace mirvo::core {

// The shell's three pictures: the start-up background (1280 x 720), the
// logo (1006 x 1062) and the notice panel (640 x 378). Plain placeholder art
// drawn at start, in the sizes the layout expects.
class ShellArt {
public:
    // Starts the loading screen's pictures on workers (read back, or drawn
    // where nothing is kept yet), for the next background() and logo().
    static void prepare();
    static platform::TexturePtr background();
    static platform::TexturePtr logo();
    static platform::TexturePtr panel();
};

} // namespace mirvo::core
