/*
 * Builds and places the small display pieces the login panels are made of. Pictures come from the
 * asset manager by name, and buttons wrap such a picture in a group that turns its origin to the
 * centre. The label helpers first shrink a text to its width, then measure it and work out its
 * position, with fitRaise() doing the vertical arithmetic. Fades run on the main juggler, one at a
 * time for each target. Apart from SkinButton the pieces are free functions without state of their
 * own.
 */
#include "lobby/popup/popuplogin/LoginWidgets.h"

#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Tween.h"

#include <algorithm>

namespace mirvo::lobby::loginui {

namespace {
constexpr double FADE_SECONDS = 0.1;
QString lang() { return AppInfo::getInstance().getKeyLanguage(); }
} // namespace

// The language is read again on each call, so callers see a switch at once and should not keep the
// answer across one.
bool isKhmer() { return lang() == AppInfo::getInstance().LANG_CODE_KHMER(); }
bool isMyanmar() { return lang() == AppInfo::getInstance().LANG_CODE_MYANMAR(); }
bool isPhilippine() { return lang() == AppInfo::getInstance().LANG_CODE_PHILIPPINES(); }
bool isVietnamese() { return lang() == AppInfo::getInstance().LANG_CODE_VIETNAM(); }

std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name, std::optional<QRectF> grid,
                                       double width, double height)
{
    auto img = std::make_shared<platform::Image>(kit::texture(assets, name));
    if (grid)
        img->setScale9Grid(grid);
    // A width or height of 0 leaves that side at the texture's own size.
    if (width > 0)
        img->setWidth(width);
    if (height > 0)
        img->setHeight(height);
    return img;
}

SkinButton::SkinButton(platform::AssetManager* assets, const QString& skin, double width, double height,
                       std::optional<QRectF> grid)
{
    platform::TexturePtr t = kit::texture(assets, skin);
    // Without a requested size the texture's size counts, and without a texture 100 by 40, so the
    // pivot below still has a real size to halve.
    m_w = width > 0 ? width : (t ? t->width() : 100);
    m_h = height > 0 ? height : (t ? t->height() : 40);
    setSize(m_w, m_h);
    setBackgroundSkin(image(assets, skin, grid, m_w, m_h));
    setPivot(m_w / 2, m_h / 2);
    label = std::make_shared<platform::Label>();
    label->setTouchable(false);
    addChild(label);
}

// The position is that of the pivot: a 200 by 80 button placed at (10, 20) gets position (110,
// 60).
void SkinButton::placeTopLeft(double x, double y) { setPosition(x + m_w / 2, y + m_h / 2); }

void SkinButton::setIcon(platform::AssetManager* assets, const QString& name)
{
    icon = image(assets, name);
    icon->setTouchable(false);
    addChild(icon);
}

std::shared_ptr<SkinButton> addSkinButton(platform::DisplayObjectContainer& parent, platform::AssetManager* assets,
                                          const QString& skin, double width, double height,
                                          std::optional<QRectF> grid, const QString& icon,
                                          const std::function<void(platform::TouchEvent&)>& onTouch)
{
    auto b = std::make_shared<SkinButton>(assets, skin, width, height, grid);
    if (!icon.isEmpty())
        b->setIcon(assets, icon);
    ButtonUtils::addTouchEffect(b, onTouch);
    parent.addChild(b);
    return b;
}

std::shared_ptr<platform::TextInput> textInput(const QString& name, double width, double height, double padLeft,
                                               double padRight, bool password, const kit::Styles& f,
                                               const QString& prompt)
{
    auto input = std::make_shared<platform::TextInput>();
    input->setName(name);
    input->setSize(width, height);
    input->setPadding(padLeft, padRight);
    input->setDisplayAsPassword(password);
    kit::applyInputStyles(*input, f);
    input->setPrompt(prompt);
    return input;
}

void swapPromptOnFocus(platform::TextInput& input, const QString& focused, std::function<QString()> prompt)
{
    // The listeners are registered on the very input they point to, so a raw pointer is enough and
    // the input does not hold itself alive.
    platform::TextInput* raw = &input;
    input.addEventListener(platform::TextInput::FOCUS_IN, [raw, focused](platform::Event&) { raw->setPrompt(focused); });
    input.addEventListener(platform::TextInput::FOCUS_OUT,
                           [raw, prompt = std::move(prompt)](platform::Event&) { raw->setPrompt(prompt()); });
}

double fitRaise(double boxHeight, double lineHeight, double raise)
{
    // For a box of 80 and a line of 30, centred is 25. A raise of 10 gives 15, a raise of 40 stops
    // at 0, and a raise of -60 stops at 50, where the line ends on the box's bottom. A line taller
    // than the box returns early with a negative offset and sticks out equally above and below;
    // std::clamp would get reversed bounds there.
    const double centred = (boxHeight - lineHeight) / 2;
    if (centred <= 0)
        return centred;
    // Raised as the script asks, but never out of the box.
    return std::clamp(centred - raise, 0.0, 2 * centred);
}

void centreIn(platform::Label& label, double x, double y, double w, double h, double raise)
{
    label.setWordWrap(false);
    // Shrinking comes before measuring, since the width and height read next must be those of the
    // final size.
    label.shrinkToFit(w, 0);
    label.setPosition(x + (w - label.labelWidth()) / 2, y + fitRaise(h, label.labelHeight(), raise));
}

void leftMiddle(platform::Label& label, double x, double y, double maxWidth, double maxHeight)
{
    label.setWordWrap(false);
    label.shrinkToFit(maxWidth, 0);
    // y is the middle, so half the box is taken off first: y 50, a box of 40 and a line of 20 give
    // 30 + 10 = 40.
    label.setPosition(x, maxHeight > 0 ? y - maxHeight / 2 + fitRaise(maxHeight, label.labelHeight(), 0)
                                       : y - label.labelHeight() / 2);
}

void fade(const platform::DisplayObjectPtr& target, double alpha, std::function<void()> done)
{
    auto& juggler = platform::Juggler::main();
    // A fade still running on the target is dropped first, or two tweens would write its alpha at
    // the same time.
    juggler.removeTweens(target.get());
    auto tween = std::make_shared<platform::Tween>(target, FADE_SECONDS);
    tween->animate("alpha", alpha);
    if (done)
        tween->onComplete = std::move(done);
    juggler.add(tween);
}

} // namespace mirvo::lobby::loginui
