#pragma once

#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Image.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Touch.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextInput.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

// Building blocks of the login popup's panels: skinned buttons that scale
// about their centre, inputs, the placing of labels. What other popups
// share with it is in the popup kit.
namespace loginui {

bool isKhmer();
bool isMyanmar();
bool isPhilippine();
bool isVietnamese();

// A picture, nine-sliced around `grid` when given and stretched to the size when given.
std::shared_ptr<platform::Image> image(platform::AssetManager* assets, const QString& name,
                                       std::optional<QRectF> grid = std::nullopt, double width = 0, double height = 0);

// A skinned group whose origin is its centre, so its press effect scales
// about the middle. Place it with placeTopLeft.
class SkinButton : public platform::LayoutGroup {
public:
    SkinButton(platform::AssetManager* assets, const QString& skin, double width, double height,
               std::optional<QRectF> grid = std::nullopt);
    void placeTopLeft(double x, double y);
    double left() const { return x() - m_w / 2; }
    double top() const { return y() - m_h / 2; }
    double buttonWidth() const { return m_w; }
    double buttonHeight() const { return m_h; }

    std::shared_ptr<platform::Label> label;
    std::shared_ptr<platform::Image> icon;
    void setIcon(platform::AssetManager* assets, const QString& name);

private:
    double m_w, m_h;
};

// A skinned button, with the icon when named and the common touch feedback,
// added to the parent.
std::shared_ptr<SkinButton> addSkinButton(platform::DisplayObjectContainer& parent, platform::AssetManager* assets,
                                          const QString& skin, double width, double height,
                                          std::optional<QRectF> grid, const QString& icon,
                                          const std::function<void(platform::TouchEvent&)>& onTouch);

// A login panel's text input: named, sized, padded, shown as a password or
// not, in the current language's format, showing its prompt.
std::shared_ptr<platform::TextInput> textInput(const QString& name, double width, double height, double padLeft,
                                               double padRight, bool password, const kit::Styles& f,
                                               const QString& prompt);
// While the input has the focus its prompt reads `focused`; after, prompt().
void swapPromptOnFocus(platform::TextInput& input, const QString& focused, std::function<QString()> prompt);

// Where a line of the height sits in a box: centred, then raised, kept inside.
double fitRaise(double boxHeight, double lineHeight, double raise);
// The label centred in a box of its parent at (x, y, w, h), shrunk to fit it.
void centreIn(platform::Label& label, double x, double y, double w, double h, double raise = 0);
// The label's left edge at x, its middle at y, shrunk to fit maxWidth.
void leftMiddle(platform::Label& label, double x, double y, double maxWidth, double maxHeight);

// Fades to the alpha over 0.1 s on the tween clock; `done` after.
void fade(const platform::DisplayObjectPtr& target, double alpha, std::function<void()> done = {});

} // namespace loginui
} // namespace mirvo::lobby
