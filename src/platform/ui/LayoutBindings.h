#pragma once

namespace platform {

class LayoutBuilder;

// Layout bindings of classes that cannot carry their own: the display
// framework's objects (Sprite, DisplayObjectContainer, Image, Quad,
// TextField, Button), which know nothing of layouts, and the image loader.
// The UI kit's controls register themselves (registerLayoutBindings).
void registerDisplayLayoutBindings(LayoutBuilder& builder);
void registerImageLoaderLayoutBindings(LayoutBuilder& builder);

} // namespace platform
