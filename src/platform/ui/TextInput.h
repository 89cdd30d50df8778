#pragma once

#include "platform/display/FontStylesTarget.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/ui/LayoutGroup.h"

#include <QPointer>

#include <functional>
#include <memory>

#include <QLineEdit>

namespace platform {

class TextInput;

// Edits a text input through a native QLineEdit laid over the stage's view
// while the input has the focus. The editor lives as long as its input; the
// line edit exists only while editing. Subclasses change where the line
// edit and the snapshot are placed.
class TextFieldTextEditor {
public:
    explicit TextFieldTextEditor(TextInput& input) : m_input(input) {}
    virtual ~TextFieldTextEditor();

    // Placement of the line edit in view pixels: its top-left, the scales
    // it is drawn at (text size and box follow them) and its rotation.
    struct Placement {
        QPointF position;
        double scaleX = 1, scaleY = 1, rotation = 0;
        // When set, the editor's box in view pixels and its text size
        // (otherwise they follow from the input's size and the scales).
        QSizeF size;
        double fontPixelSize = 0;
    };

    void open();
    void close();
    bool isOpen() const { return m_edit != nullptr; }
    QLineEdit* lineEdit() const { return m_edit; }
    // Places the line edit over the input again (every frame while open).
    void place();
    const Placement& placement() const { return m_placement; }
    // Where the snapshot sits, relative to the text's origin in the input.
    virtual QPointF snapshotOffset() const { return {}; }
    // The classic field's inner margin of 2 pixels on each side.
    bool useGutter = true;
    // Editors that keep the native input on screen whether or not it has
    // the focus; the input then shows no snapshot.
    virtual bool keepsNativeInputShown() const { return false; }
    // Shows the line edit without taking the keyboard focus.
    void show();
    // Hides it (an ancestor of the input is hidden).
    void hide();

protected:
    // The default follows the stage-to-view mapping of the display.
    virtual Placement computePlacement() const;
    // Quantities of the placement: the editor's space to the stage (M), the
    // view port on the screen (V), the content scale (c) and the text's
    // vertical offset inside the input (v).
    QTransform editorToStage() const;
    QRectF viewPort() const;
    // The display's content scale (view port width over stage width; the
    // native scale factor is 1).
    double contentScale() const;
    double verticalOffset() const;
    TextInput& input() const { return m_input; }

private:
    TextInput& m_input;
    QPointer<QLineEdit> m_edit;
    Placement m_placement;
};

// A one-line text input. While nobody types it shows a snapshot of its text
// (bullets for a password) or its prompt when empty; setFocus() opens the
// editor over it. Events: FOCUS_IN, FOCUS_OUT, ENTER (Return pressed),
// CHANGE (the text changed, by typing or by code). At most one input has the
// focus; giving it to another takes it from the first. Its format and its
// prompt's are shared objects: a change made to one shows at the next frame.
class TextInput : public LayoutGroup, public FontStylesTarget {
public:
    static inline const QString FOCUS_IN = QStringLiteral("focusIn");
    static inline const QString FOCUS_OUT = QStringLiteral("focusOut");
    static inline const QString ENTER = QStringLiteral("enter");
    using EditorFactory = std::function<std::unique_ptr<TextFieldTextEditor>(TextInput&)>;

    TextInput();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);
    ~TextInput() override;

    // The factory new inputs use (the UI kit's editor when empty).
    static void setDefaultEditorFactory(EditorFactory f);
    // Replaces this input's editor.
    void setEditorFactory(const EditorFactory& f);
    TextFieldTextEditor* editor() const { return m_editor.get(); }

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& p);
    const TextFormat& format() const { return *m_format; }
    // Takes a copy (the prompt takes one too, in the prompt colour).
    void setFormat(const TextFormat& f);
    // Shares the format object itself; the prompt keeps its own.
    void setFormat(TextFormatPtr f);
    TextFormatPtr fontStyles() const override { return m_format; }
    void setFontStyles(TextFormatPtr f) override { setFormat(std::move(f)); }
    QString styledText() const override { return m_text; }
    bool hasPrompt() const override { return m_promptField != nullptr; }
    TextFormatPtr promptFontStyles() const override { return m_promptField->format(); }
    void setPromptFontStyles(TextFormatPtr f) override;
    void setFontName(const QString& n);
    void setFontSize(double s);
    void setColor(QColor c);
    void setPromptColor(QColor c);
    bool displayAsPassword() const { return m_password; }
    void setDisplayAsPassword(bool on);
    int maxChars() const { return m_maxChars; }
    void setMaxChars(int n) { m_maxChars = std::max(0, n); }
    // Characters allowed: ranges like "0-9a-z", "^" starts the excluded
    // part, "\\" escapes; "" allows everything.
    const QString& restrict() const { return m_restrict; }
    void setRestrict(const QString& r) { m_restrict = r; }
    bool isEditable() const { return m_editable; }
    void setIsEditable(bool on) { m_editable = on; }
    void setPadding(double left, double right);
    double paddingLeft() const { return m_padLeft; }

    void setFocus();
    void clearFocus();
    bool hasFocus() const;
    static TextInput* focusedInput();

    // What the snapshot shows: the text, or a bullet per character for a
    // password ("" when the prompt shows instead).
    QString snapshotText() const;
    const std::shared_ptr<Image>& snapshot() const { return m_snapshot; }
    const std::shared_ptr<TextField>& promptField() const { return m_promptField; }
    QFont font() const;
    // Height of a line of text, for vertical centring.
    double textLineHeight() const;

    // Applies restrict and maxChars to typed text.
    QString filterTyped(const QString& typed) const;
    void validate() override;
    // The whole box takes touches.
    DisplayObject* hitTest(const QPointF& localPoint) override;
    void dispose() override;

private:
    friend class TextFieldTextEditor;
    void onTyped(const QString& text);
    void onEnter();
    void redrawSnapshot();

    std::unique_ptr<TextFieldTextEditor> m_editor;
    QString m_text, m_prompt, m_restrict;
    TextFormatPtr m_format;
    TextFormat m_drawnFormat; // what the snapshot was drawn with
    QColor m_promptColor = QColor(150, 150, 150);
    bool m_password = false, m_editable = true;
    int m_maxChars = 0;
    double m_padLeft = 4, m_padRight = 4;
    std::shared_ptr<Image> m_snapshot;
    std::shared_ptr<TextField> m_promptField;
    ListenerId m_frameListener = 0;
};

using TextInputPtr = std::shared_ptr<TextInput>;

// Keeps the characters of `text` that `restrict` allows.
QString applyRestrict(const QString& restrict, const QString& text);

} // namespace platform
