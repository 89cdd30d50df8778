/*
 * Shows a line of text as a drawn image and swaps in a native QLineEdit while the input is being
 * edited. A tap leads to setFocus(), which opens the editor. Each edit then comes back through
 * onTyped(), which filters it, stores it in m_text, redraws the snapshot and sends CHANGE.
 * clearFocus() takes over the last text and returns to the snapshot, or leaves the line edit on
 * screen for editors that keep it shown. s_focused is shared by all inputs and holds the one with
 * the focus. validate() decides which of snapshot, prompt and line edit is visible, so state
 * changes end with a call to it.
 */
#include "platform/ui/TextInput.h"

#include "platform/extensions/ApplicationServices.h"

#include "platform/display/Display.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Stage.h"
#include "platform/display/Touch.h"
#include "platform/ui/LayoutBuilder.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace platform {

namespace {

// Not owned: the destructor resets it, so it can't outlive the input it points to.
TextInput* s_focused = nullptr;
// Built on first use, so a default can be set before the first input exists. While it is empty,
// setEditorFactory() falls back to TextFieldTextEditor.
TextInput::EditorFactory& defaultFactory()
{
    static TextInput::EditorFactory f;
    return f;
}

// Both ends of a range are included, and a single character is stored as a range whose ends are
// equal. An empty list matches nothing.
struct CharRanges {
    std::vector<std::pair<QChar, QChar>> ranges;
    bool matches(QChar c) const
    {
        for (const auto& [a, b] : ranges)
            if (c >= a && c <= b)
                return true;
        return false;
    }
};

} // namespace

// Reads the pattern into allowed and excluded ranges, then keeps the characters that pass both.
// For example, "0-9^5" turns "a456" into "46": 'a' is in no allowed range and '5' is excluded.
QString applyRestrict(const QString& restrict, const QString& text)
{
    if (restrict.isEmpty())
        return text;
    CharRanges allowed, excluded;
    CharRanges* into = &allowed;
    // With no allowed range at all, everything is allowed except the excluded part: "^0-9" only
    // drops digits.
    bool anyAllowed = false;
    for (int i = 0; i < restrict.size(); ++i) {
        QChar c = restrict[i];
        if (c == QLatin1Char('^') ) {
            // Each further unescaped '^' switches back to the other list, so "a-z^m^0-9" allows
            // letters and digits but not 'm'.
            into = into == &allowed ? &excluded : &allowed;
            continue;
        }
        // A backslash makes the next character literal, so '^' can be listed too. One at the very
        // end of the pattern has nothing to escape and stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < restrict.size())
            c = restrict[++i];
        QChar end = c;
        // A '-' makes a range only with a character on both sides. In "a-" it is an ordinary
        // character, read on the next pass.
        if (i + 2 < restrict.size() && restrict[i + 1] == QLatin1Char('-')) {
            end = restrict[i + 2];
            if (end == QLatin1Char('\\') && i + 3 < restrict.size()) {
                end = restrict[i + 3];
                // Skips the backslash before an escaped range end. The step below skips the '-'
                // and the end itself.
                ++i;
            }
            i += 2;
        }
        into->ranges.emplace_back(c, end);
        if (into == &allowed)
            anyAllowed = true;
    }
    QString out;
    for (QChar c : text) {
        if (anyAllowed && !allowed.matches(c))
            continue;
        if (excluded.matches(c))
            continue;
        out.append(c);
    }
    return out;
}

// --- editor ---

TextFieldTextEditor::~TextFieldTextEditor()
{
    // The input may go away inside one of the line edit's own signals.
    close();
}

// The translation comes first in the product, so a point is moved right by the left padding in the
// input's own space and only then mapped to the stage.
QTransform TextFieldTextEditor::editorToStage() const
{
    return QTransform::fromTranslate(m_input.paddingLeft(), 0) * m_input.getTransformationMatrix(nullptr);
}

QRectF TextFieldTextEditor::viewPort() const
{
    if (Display* d = Display::current(); d && d->viewPort().isValid())
        return d->viewPort();
    return {0, 0, double(Stage::DEFAULT_WIDTH), double(Stage::DEFAULT_HEIGHT)};
}

// A view port 1536 wide over a stage 768 wide gives 2. Without a display, a stage width or a valid
// view port the scale is 1.
double TextFieldTextEditor::contentScale() const
{
    Display* d = Display::current();
    if (!d || !d->stage() || d->stage()->stageWidth() <= 0 || !d->viewPort().isValid())
        return 1.0;
    return d->viewPort().width() / d->stage()->stageWidth();
}

double TextFieldTextEditor::verticalOffset() const
{
    return std::max(0.0, (m_input.groupHeight() - m_input.textLineHeight()) / 2);
}

TextFieldTextEditor::Placement TextFieldTextEditor::computePlacement() const
{
    const QTransform m = editorToStage();
    // The lengths of the mapped unit axes, so the scales stay right when the input is rotated.
    const double sx = std::hypot(m.m11(), m.m12()), sy = std::hypot(m.m21(), m.m22());
    const double s = std::min(sx, sy);
    // Without the gutter the origin moves left and up, by 2 at scale 1. With it the origin stays
    // put.
    const double g = useGutter ? 0 : 2 * s;
    const QPointF p = m.map(QPointF(-g, -g + verticalOffset()));
    QTransform toView;
    if (Display* d = Display::current())
        toView = d->stageToView();
    Placement out;
    out.position = toView.map(p);
    out.scaleX = sx * toView.m11();
    out.scaleY = sy * toView.m22();
    out.rotation = std::atan2(m.m12(), m.m11()) * 180 / M_PI;
    return out;
}

void TextFieldTextEditor::show()
{
    if (!m_edit) {
        // open() passes on the keyboard focus only if the input already has it, so showing the
        // line edit doesn't steal the focus.
        open();
        return;
    }
    place();
    m_edit->show();
}

void TextFieldTextEditor::hide()
{
    if (m_edit)
        m_edit->hide();
}

void TextFieldTextEditor::open()
{
    // An editor that keeps its line edit shown is already open when the input gets the focus, so
    // only the keyboard focus is left to hand over.
    if (m_edit) {
        if (m_input.hasFocus())
            m_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* parent = nullptr;
    if (Display* d = Display::current())
        parent = d->view();
    auto* edit = new QLineEdit(parent);
    m_edit = edit;
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Without a view to sit in, the line edit is a window of its own and drops its frame.
    if (!parent)
        edit->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    edit->setEchoMode(m_input.displayAsPassword() ? QLineEdit::Password : QLineEdit::Normal);
    if (m_input.maxChars() > 0)
        edit->setMaxLength(m_input.maxChars());
    edit->setText(m_input.text());
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(m_input.format().color.name()));
    // The raw pointer stays valid for the connections: the input owns this editor, and close()
    // disconnects the line edit before the editor goes.
    TextInput* owner = &m_input;
    // textEdited reports edits by the user and not setText(), so text set by code doesn't come
    // back through onTyped().
    QObject::connect(edit, &QLineEdit::textEdited, edit, [owner](const QString& t) { owner->onTyped(t); });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [owner] { owner->onEnter(); });
    place();
    edit->show();
    if (m_input.hasFocus())
        edit->setFocus(Qt::OtherFocusReason);
}

void TextFieldTextEditor::close()
{
    if (!m_edit)
        return;
    QLineEdit* edit = m_edit;
    // Cleared before the line edit is hidden, so whatever hiding sets off already sees the editor
    // as closed.
    m_edit = nullptr;
    edit->disconnect();
    edit->hide();
    // Closing may happen inside the line edit's own signal (Enter moving
    // the focus on), so it is deleted once that returns.
    edit->deleteLater();
}

void TextFieldTextEditor::place()
{
    // Computed even while closed, so placement() is current without a line edit.
    m_placement = computePlacement();
    if (!m_edit)
        return;
    QFont f = m_input.font();
    const double fontScale = std::min(m_placement.scaleX, m_placement.scaleY);
    // Follows the smaller scale so the text fits both ways: size 20 at scales 2 and 1.5 gives 30
    // pixels. A pixel size in the placement takes precedence.
    const int px = m_placement.fontPixelSize > 0 ? int(m_placement.fontPixelSize) : int(std::lround(m_input.format().size * fontScale));
    f.setPixelSize(std::max(1, px));
    // This runs every frame while open, so the font is set only when it differs.
    if (m_edit->font() != f)
        m_edit->setFont(f);
    double w = std::max(1.0, m_input.groupWidth() - m_input.paddingLeft() - 4) * m_placement.scaleX;
    double h = (m_input.textLineHeight() + 4) * m_placement.scaleY;
    // A box given by the placement replaces both computed sizes and is already in view pixels.
    if (!m_placement.size.isEmpty()) {
        w = m_placement.size.width();
        h = m_placement.size.height();
    }
    m_edit->setGeometry(int(std::lround(m_placement.position.x())), int(std::lround(m_placement.position.y())),
                        std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
}

// --- input ---

TextInput::TextInput() : m_format(makeTextFormat())
{
    m_format->horizontalAlign = QStringLiteral("left");
    m_snapshot = std::make_shared<Image>();
    m_snapshot->setTouchable(false);
    addChild(m_snapshot);
    TextFormat pf = *m_format;
    pf.color = m_promptColor;
    m_promptField = std::make_shared<TextField>(10, 10, QString(), pf);
    m_promptField->setTouchable(false);
    m_promptField->setWordWrap(true); // laid out at the box width; one line fits
    addChild(m_promptField);
    setSize(200, 40);
    setEditorFactory(defaultFactory());
    // Nothing announces a change inside a shared format, a hidden ancestor or a moved input, so
    // they are looked for every frame.
    m_frameListener = addEventListener(Event::ENTER_FRAME, [this](Event&) {
        if (!(*m_format == m_drawnFormat))
            redrawSnapshot(); // the shared format changed
        if (m_editor && m_editor->keepsNativeInputShown())
            validate();
        else if (m_editor && m_editor->isOpen())
            m_editor->place();
    });
    addEventListener(QStringLiteral("touch"), [this](Event& e) {
        // A tap opens the editor.
        auto& te = static_cast<TouchEvent&>(e);
        if (te.getTouch(this, TouchPhase::Ended))
            setFocus();
    });
    redrawSnapshot();
}

// Sends no events. dispose() is the way out that goes through clearFocus().
TextInput::~TextInput()
{
    if (s_focused == this)
        s_focused = nullptr;
}

void TextInput::setDefaultEditorFactory(EditorFactory f) { defaultFactory() = std::move(f); }

void TextInput::setEditorFactory(const EditorFactory& f)
{
    // A running edit carries over to the new editor: the old line edit closes first, and the new
    // one starts from m_text.
    const bool wasOpen = m_editor && m_editor->isOpen();
    if (m_editor)
        m_editor->close();
    m_editor = f ? f(*this) : std::make_unique<TextFieldTextEditor>(*this);
    if (wasOpen)
        m_editor->open();
}

// Text set by code skips restrict and maxChars. Setting the same text again sends no CHANGE.
void TextInput::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (m_editor && m_editor->isOpen() && m_editor->lineEdit()->text() != text)
        m_editor->lineEdit()->setText(text);
    redrawSnapshot();
    dispatchEventWith(Event::CHANGE);
}

void TextInput::setPrompt(const QString& p)
{
    m_prompt = p;
    m_promptField->setText(p);
    validate();
}

// Replaces the format object by a copy, so a format shared before is no longer followed, and
// styles given to the prompt alone are overwritten.
void TextInput::setFormat(const TextFormat& f)
{
    TextFormat pf = f;
    pf.color = m_promptColor;
    m_promptField->setFormat(pf);
    setFormat(makeTextFormat(f));
}

void TextInput::setFormat(TextFormatPtr f)
{
    // Null gives a fresh default format, since m_format is dereferenced without checks elsewhere.
    m_format = f ? std::move(f) : makeTextFormat();
    redrawSnapshot();
}

void TextInput::setPromptFontStyles(TextFormatPtr f)
{
    if (f)
        m_promptField->setFormat(std::move(f));
}

// This and the setters below change one field of a copy, so they leave a shared format object
// untouched and detach the input from it.
void TextInput::setFontName(const QString& n) { TextFormat f = *m_format; f.font = n; setFormat(f); }
void TextInput::setFontSize(double s) { TextFormat f = *m_format; f.size = s; setFormat(f); }
void TextInput::setColor(QColor c) { TextFormat f = *m_format; f.color = c; setFormat(f); }
void TextInput::setPromptColor(QColor c) { m_promptColor = c; setFormat(TextFormat(*m_format)); }

void TextInput::setDisplayAsPassword(bool on)
{
    m_password = on;
    if (m_editor && m_editor->isOpen())
        m_editor->lineEdit()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    redrawSnapshot();
}

void TextInput::setPadding(double left, double right)
{
    m_padLeft = left;
    m_padRight = right;
    validate();
}

QFont TextInput::font() const
{
    // The faces every other text of the family draws with, led by the
    // script of what is typed.
    return FontRegistry::font(m_format->font, m_format->size, m_text, m_format->bold);
}

double TextInput::textLineHeight() const
{
    return QFontMetricsF(font()).height();
}

TextInput* TextInput::focusedInput() { return s_focused; }

bool TextInput::hasFocus() const { return s_focused == this; }

void TextInput::setFocus()
{
    if (!m_editable || s_focused == this)
        return;
    // The old input gives up the focus first, so its FOCUS_OUT comes before our FOCUS_IN.
    if (s_focused)
        s_focused->clearFocus();
    // Set before open(), which checks hasFocus() to decide whether the line edit gets the
    // keyboard.
    s_focused = this;
    validate();
    m_editor->open();
    // The first validate() brings the layout up to date for placing the line edit; this one hides
    // the snapshot and prompt now that it is open.
    validate();
    ApplicationServices::instance().textInputFocusChanged(true);
    dispatchEventWith(FOCUS_IN);
}

void TextInput::clearFocus()
{
    if (s_focused != this)
        return;
    // Reset first, so a nested call made from a listener or by closing returns at once.
    s_focused = nullptr;
    if (m_editor->isOpen()) {
        // Read before closing, which lets go of the line edit.
        const QString typed = m_editor->lineEdit()->text();
        if (!m_editor->keepsNativeInputShown())
            m_editor->close();
        else
            m_editor->lineEdit()->clearFocus();
        // Picks up text that textEdited hasn't delivered, with the usual filter and CHANGE.
        if (typed != m_text)
            onTyped(typed);
    }
    redrawSnapshot();
    ApplicationServices::instance().textInputFocusChanged(false);
    dispatchEventWith(FOCUS_OUT);
}

QString TextInput::filterTyped(const QString& typed) const
{
    // Filtering comes before cutting, so refused characters don't use up the limit: with "0-9" and
    // a limit of 3, "a12b34" becomes "1234" and then "123".
    QString t = applyRestrict(m_restrict, typed);
    if (m_maxChars > 0 && t.size() > m_maxChars)
        t.truncate(m_maxChars);
    return t;
}

void TextInput::onTyped(const QString& typed)
{
    const QString t = filterTyped(typed);
    if (m_editor->isOpen() && m_editor->lineEdit()->text() != t) {
        // setText() moves the cursor to the end, so it is put back, no further than the shortened
        // text allows.
        const int cursor = m_editor->lineEdit()->cursorPosition();
        m_editor->lineEdit()->setText(t);
        m_editor->lineEdit()->setCursorPosition(std::min(cursor, int(t.size())));
    }
    // An edit that was filtered away entirely changes nothing and sends no CHANGE.
    if (t == m_text)
        return;
    m_text = t;
    redrawSnapshot();
    dispatchEventWith(Event::CHANGE);
}

// Return by itself neither changes the text nor gives up the focus; that is up to the listeners.
void TextInput::onEnter()
{
    dispatchEventWith(ENTER);
}

QString TextInput::snapshotText() const
{
    if (m_text.isEmpty())
        return {};
    return m_password ? QString(m_text.size(), QChar(0x2022)) : m_text;
}

void TextInput::redrawSnapshot()
{
    // Must be recorded before the validate() at the end, which would otherwise see a changed
    // format and call back here without end.
    m_drawnFormat = *m_format;
    const QString shown = snapshotText();
    if (shown.isEmpty()) {
        m_snapshot->setTexture(nullptr);
    } else {
        const QFont f = font();
        const QFontMetricsF fm(f);
        // Two spare pixels in width leave room for glyphs that reach past their advance.
        QImage img(std::max(1, int(std::ceil(fm.horizontalAdvance(shown))) + 2), std::max(1, int(std::ceil(fm.height()))),
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        p.setPen(m_format->color);
        // drawText() takes the baseline, so the ascent puts the top of the line at 0.
        p.drawText(QPointF(0, fm.ascent()), shown);
        p.end();
        m_snapshot->setTexture(Texture::fromImage(img));
        m_snapshot->readjustSize();
    }
    validate();
}

void TextInput::validate()
{
    if (!(*m_format == m_drawnFormat)) {
        redrawSnapshot(); // the shared format changed; validates again
        return;
    }
    LayoutGroup::validate();
    if (m_editor && m_editor->keepsNativeInputShown()) {
        // The native input stays on screen while the input is, and hides
        // with any hidden ancestor; no snapshot is shown.
        bool shown = stage() != nullptr && visible();
        // One hidden ancestor is enough to hide the native line edit, which isn't drawn by the
        // stage and wouldn't vanish with it.
        for (const DisplayObject* o = parent(); o && shown; o = o->parent())
            shown = o->visible();
        if (shown)
            m_editor->show();
        else
            m_editor->hide();
        m_snapshot->setVisible(false);
        m_promptField->setVisible(false);
        return;
    }
    const bool editing = m_editor && m_editor->isOpen();
    // The same centring as the editor's verticalOffset(), so the text keeps its height when the
    // line edit replaces the snapshot.
    const double v = std::max(0.0, (groupHeight() - textLineHeight()) / 2);
    const QPointF off = m_editor ? m_editor->snapshotOffset() : QPointF();
    m_snapshot->setPosition(m_padLeft + off.x(), v + off.y());
    m_snapshot->setVisible(!editing && !m_text.isEmpty() && m_snapshot->texture());
    m_promptField->setPosition(m_padLeft, 0);
    m_promptField->setWidth(std::max(1.0, groupWidth() - m_padLeft - m_padRight));
    m_promptField->setHeight(std::max(1.0, groupHeight()));
    m_promptField->setVisible(!editing && m_text.isEmpty() && !m_prompt.isEmpty());
}

// Answers with the input itself and never a child, so touches on the text or prompt reach the
// listener that opens the editor.
DisplayObject* TextInput::hitTest(const QPointF& p)
{
    if (!visible() || !touchable())
        return nullptr;
    return QRectF(0, 0, groupWidth(), groupHeight()).contains(p) && hitTestMask(p) ? this : nullptr;
}

void TextInput::dispose()
{
    // Takes over the last typed text and sends FOCUS_OUT while the input is still whole. The
    // close() after it is for a line edit that stays open without the focus.
    clearFocus();
    if (m_editor)
        m_editor->close();
    LayoutGroup::dispose();
}

void TextInput::registerLayoutBindings(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("TextInput"), [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<TextInput>(); },
        LayoutBuilder::typed<TextInput>([](TextInput& t, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                t.setText(LayoutBuilder::text(v));
            else if (k == QLatin1String("prompt"))
                t.setPrompt(LayoutBuilder::text(v));
            else if (k == QLatin1String("promptColor")) {
                // A value that gives no colour leaves the prompt colour as it was.
                if (auto c = b.color(v))
                    t.setPromptColor(*c);
            } else if (k == QLatin1String("displayAsPassword"))
                t.setDisplayAsPassword(v.toBool());
            else if (k == QLatin1String("maxChars"))
                t.setMaxChars(v.toInt());
            else if (k == QLatin1String("restrict"))
                t.setRestrict(v.toString());
            else if (k == QLatin1String("isEditable"))
                t.setIsEditable(v.toBool(true));
            else if (k == QLatin1String("backgroundSkin"))
                t.setBackgroundSkin(b.skin(v));
            else if (k == QLatin1String("paddingLeft"))
                t.setPadding(v.toDouble(), 4);
            else if (k == QLatin1String("paddingRight"))
                t.setPadding(t.paddingLeft(), v.toDouble());
            else {
                // Other keys are tried on a copy of the format. If it doesn't know the key either,
                // false is returned and the input stays unchanged.
                TextFormat f = t.format();
                if (!b.applyTextFormat(f, k, v))
                    return false;
                t.setFormat(f);
            }
            return true;
        }));
}

} // namespace platform
