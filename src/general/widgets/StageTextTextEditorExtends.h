#pragma once

#include "platform/ui/TextInput.h"

namespace mirvo {

// An editor that keeps the native input on screen at all times instead of
// swapping it for a snapshot. Its view port follows the input's box at the
// display's content scale (and the input's own scale while it has the
// focus), kept inside the coordinates a native view accepts
// (-8192..8191). No screen of the application uses it; modules may install
// it on a text input.
class StageTextTextEditorExtends : public platform::TextFieldTextEditor {
public:
    using TextFieldTextEditor::TextFieldTextEditor;
    bool keepsNativeInputShown() const override { return true; }
    // Follow scale changes with the scales even without the focus.
    bool followsScaleChanges = false;
    static platform::TextInput::EditorFactory factory();

protected:
    Placement computePlacement() const override;
};

} // namespace mirvo
