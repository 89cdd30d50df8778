#pragma once

#include "lobby/button/ButtonUI.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Tween.h"
#include "platform/ui/LayoutGroup.h"

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
class ILanguageManager;
} // namespace mirvo

namespace mirvo::lobby {

class PopupManager;

// The frame a popup layer shows its content in: stretchable background,
// pattern, the content, close button and title image. It pops in over
// 0.4 s, vanishes at once on hide, shows background and close button by
// the content's id and runs the content's show and hide hooks (in order,
// once per show; see ContentGeneral). The content is held weakly: a
// destroyed content gets no late hook.
class PopupMain : public platform::LayoutGroup {
public:
    static constexpr double SHOW_SECONDS = 0.4;
    // The close button keeps this far inside the screen's right edge.
    static constexpr double CLOSE_MARGIN = 4;
    static constexpr double PATTERN_WIDTH = 1074;
    static constexpr double PATTERN_HEIGHT = 517;

    PopupMain(PopupManager* popupManager, IPreloader* preloader);
    ~PopupMain() override;

    void updateSizeBackground(int width, int height);
    void updateContent(const ContentPtr& content, bool isHideBackground = false);
    void show(int x = 0, int y = 0);
    void hide(std::function<void()> cbHide);
    ContentPtr currentContent() const { return content.lock(); }
    // The size last set, whatever the pop-in scale is.
    double frameWidth() const { return m_width; }
    double frameHeight() const { return m_height; }
    // The y the last show placed the frame at (its rest; 0 before a show).
    double restY() const { return m_restY; }
    void setTitleScale(double num = 1);
    void changeTextureTitle(platform::TexturePtr texture);
    void resetPlayTutorialStep2();
    void destroy();

    // Ids whose frame is transparent (no background, no close button).
    static bool isTransparentId(unsigned id);
    // Ids that keep the close button but not the background.
    static bool hidesBackgroundOnly(unsigned id);

    std::shared_ptr<platform::Image> background;
    std::shared_ptr<platform::Image> patternPopup;
    std::shared_ptr<ButtonUI> btnClose;
    std::shared_ptr<platform::LayoutGroup> layoutTitle;
    std::shared_ptr<platform::Image> txtTitle;
    bool isBusy = false;

private:
    void refreshTitle();
    void resetTween(double seconds);

    PopupManager* popupManager = nullptr;
    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    std::weak_ptr<ContentGeneral> content;
    std::function<void()> cbHideComplete;
    std::shared_ptr<platform::Tween> tweenPopup;
    double m_width = 0;
    double m_height = 0;
    double m_restY = 0;
};

} // namespace mirvo::lobby
