#pragma once

#include "platform/ui/TextInput.h"

namespace mirvo {

// The text editor of localised inputs: places the native editor with the
// design-to-screen factors of AppInfo instead of the input's own scale, so an
// input inside a popup that opens by scaling from 0 gets a readable editor
// during the whole animation, and puts the snapshot on whole stage pixels.
class TextFieldTextEditorExtends : public platform::TextFieldTextEditor {
public:
    using TextFieldTextEditor::TextFieldTextEditor;
    QPointF snapshotOffset() const override;
    // A factory for TextInput::setEditorFactory.
    static platform::TextInput::EditorFactory factory();

protected:
    Placement computePlacement() const override;
};

} // namespace mirvo
