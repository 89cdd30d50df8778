#pragma once

#include "general/widgets/GIFLoader.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutGroup.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace mirvo {

class IPreloader;

// A player's picture in a box of fixed size: the default picture until the
// player's picture has arrived, then a still picture (PNG, JPG, or a GIF
// shown still) or an animated GIF, optionally clipped to a circle or by a
// mask picture, with an optional frame picture behind it.
//
// All avatars share one load queue so a list loads its avatars one after
// another. The queue and the registry hold weak handles: they never keep an
// avatar alive, and clearing them never disposes an avatar a screen owns.
class AvatarGIF : public platform::LayoutGroup {
public:
    AvatarGIF(IPreloader* preloader, const QString& url = {}, platform::TexturePtr defaultTexture = nullptr, int width = 100,
              int height = 100, bool isCircle = false, int fps = 12);
    ~AvatarGIF() override;

    // Builds an avatar and appends it to the queue.
    static std::shared_ptr<AvatarGIF> create(IPreloader* preloader, const QString& url = {}, platform::TexturePtr defaultTexture = nullptr,
                                             int width = 100, int height = 100, bool isCircle = false, int fps = 12);

    // std::nullopt stands for an absent address: shows the default picture.
    void load(std::optional<QString> address = QString(), bool isShowPopupError = false);
    void loadGIF(const QString& address = {});
    void loadPNG(const QString& address = {});
    void setToDefaultAvatar();
    void resetLogout();
    void setMaskCircle(bool isCircle = false);
    void setAvatarMask(platform::TexturePtr texture, std::optional<QSizeF> size = std::nullopt);
    void setAvatarFrame(platform::TexturePtr texture);
    void playGIF();
    void stopGIF();
    static std::vector<platform::TexturePtr> getTexturesFromFrames(const GIFFrames& frames);
    void dispose() override;

    const QString& url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    bool isShowPopupError() const { return m_showError; }
    bool isDisposed() const { return m_disposed; }

    std::unique_ptr<GIFLoader> gifLoader;
    GIFFrames vectorGIFFrames;
    bool isLoaded = false;
    bool isAutoPlayGIF = true;
    bool forceLoadPNG = false;
    std::function<void(AvatarGIF&)> callbackDoneLoad;

    std::shared_ptr<platform::LayoutGroup> avatarContainer;
    std::shared_ptr<platform::ImageLoader> defaultAvatar;
    platform::MovieClipPtr movieClip;
    std::shared_ptr<platform::Image> avatarFrame;

    // The class-wide queue and registry.
    static std::deque<std::weak_ptr<AvatarGIF>> queueLoadGIF;
    static std::map<QString, std::weak_ptr<AvatarGIF>> listAvatarGIF;
    static bool isDoneLoadQueue() { return s_queueRunning; }
    static void addToLoadQueue(const std::shared_ptr<AvatarGIF>& avatar);
    static void removeFromLoadQueue(const AvatarGIF* avatar);
    static void startLoadingQueue();
    static void stopLoadingQueue();
    static void clearQueueLoad();
    static void disposeAvatarGIFByUrl(const QString& address);
    static void disposeAll();

private:
    enum class Path { Gif, Still };
    // The queue gate: true when a fetch started or was left to the queue.
    bool gate(Path path);
    void route();
    void onStillShown();
    void onGifDecoded(const GIFFrames& frames);
    void onGifError(const GIFErrorNotice& e);
    void onFailure();
    void loadEnded();
    void releaseFrames();
    static bool waitsInQueue(const AvatarGIF* a);
    static void nextTurn();

    IPreloader* m_preloader;
    platform::TexturePtr m_default;
    QString m_url;
    bool m_showError = false;
    int m_w, m_h, m_fps;
    bool m_circle = false;
    bool m_loading = false;
    bool m_disposed = false;
    std::shared_ptr<platform::Image> m_circleMask, m_maskImage;
    static bool s_queueRunning;
};

using AvatarGIFPtr = std::shared_ptr<AvatarGIF>;

} // namespace mirvo
