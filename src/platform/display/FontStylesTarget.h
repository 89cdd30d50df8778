#pragma once

#include "platform/display/TextFormat.h"

namespace platform {

// A text control whose look comes from a shared text format: text fields,
// and the UI kit's labels and text inputs. Per-language font rules work on
// any control that offers this.
class FontStylesTarget {
public:
    virtual ~FontStylesTarget() = default;
    virtual TextFormatPtr fontStyles() const = 0;
    // Assigns the format object itself (not a copy).
    virtual void setFontStyles(TextFormatPtr format) = 0;
    virtual QString styledText() const = 0;

    // Text inputs: the prompt's format (none for other controls).
    virtual bool hasPrompt() const { return false; }
    virtual TextFormatPtr promptFontStyles() const { return nullptr; }
    virtual void setPromptFontStyles(TextFormatPtr) {}
    // Switches the control to the renderer that shapes complex scripts
    // (Qt's line layout does for every control here) and, for inputs, to
    // the localised editor.
    virtual void useComplexScriptRenderer() {}
    virtual void useLocalizedEditor() {}
};

} // namespace platform
