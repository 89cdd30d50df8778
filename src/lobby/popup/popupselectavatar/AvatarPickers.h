#pragma once

// The avatar source chooser (a still picture from the photo library or a
// GIF from the device's files) and the GIF picker; the profile card uploads
// what they hand back.
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/runtime/Async.h"
#include "platform/ui/PictureFetch.h"

#include <QImage>

#include <QFileInfoList>

#include <deque>

namespace platform {
class MovieClip;
class ScrollContainer;
}

namespace mirvo::lobby {

class PopupUploadAvatar : public ContentGeneral {
public:
    static constexpr double BG_WIDTH = 655, BG_HEIGHT = 355;
    PopupUploadAvatar(IPreloader* preloader, PopupManager* popupManager, std::function<void(const QJsonValue&)> done,
                      std::function<void(const QJsonValue&)> error, std::function<void()> onTouchGIF);
    void onTouchPNG();
    void onTouchGIFButton();
    std::shared_ptr<platform::Image> _btnPNG, _btnGIF;
    // The moving icon of the GIF button (none without its frames).
    std::shared_ptr<platform::MovieClip> _animGIF;
    static constexpr double GIF_ICON_FPS = 8;

protected:
    void teardown() override;

private:
    std::function<void(const QJsonValue&)> _doneCallBack, _errorCallBack;
    std::function<void()> _onTouchGIF;
};

// The done callback gets {"bytes": Base64 of the file, "isGIF": true}, for a
// file under the size limit that is a GIF decoding within the picture limits.
class PopupSelectAvatar : public ContentGeneral {
public:
    static constexpr double BG_WIDTH = 500, BG_HEIGHT = 500;
    static constexpr qint64 SIZE_LIMIT = 500000;
    static constexpr int FIRST_LOADS = 9;
    PopupSelectAvatar(IPreloader* preloader, PopupManager* popupManager, std::function<void(const QJsonValue&)> done,
                      std::function<void(const QJsonValue&)> error);
    void cbShowStart() override;
    void onTouchTile(int index);
    void onTouchOK();
    // Hides tiles wholly out of view; with `load` the ones in view load their pictures.
    void cullTiles(bool load);
    // Tiles asked to load their picture (loaded, loading or waiting).
    int loadedCount() const;
    bool isLoadingTiles() const { return m_tileLoading || !m_waiting.empty(); }

    QFileInfoList _files;
    int _selectedAvatar = -1;
    std::vector<std::shared_ptr<platform::Sprite>> tiles;
    kit::LabelButton _btnOK;
    std::shared_ptr<platform::ScrollContainer> _scrollContainer;
    // Frames kept per tile at most (a longer GIF shows its first ones).
    static constexpr int MAX_TILE_FRAMES = 60;
    // The tile's animation, once its file decoded to more than one frame.
    platform::MovieClip* tileClip(int index) const
    {
        return index >= 0 && index < int(m_clips.size()) ? m_clips[size_t(index)].get() : nullptr;
    }

protected:
    void teardown() override;
    void onUpdateLanguage(platform::Event*) override;

private:
    struct TileFrames {
        std::vector<QImage> images; // at the tile's size
        double fps = 12;
    };
    // On a worker: the file's frames at the tile's size within the picture limits.
    static TileFrames decodeTileFrames(const QString& path, QSize fit, const platform::PictureLimits& limits);
    void showTileFrames(int index, const TileFrames& frames);
    void playTile(int index, bool on);
    void stopClips();
    void tint(int index, bool selected);
    // Asks for a tile's picture; the tiles load one after another.
    void loadTile(int index);
    void loadNextTile();
    std::vector<bool> m_loaded;
    std::vector<std::shared_ptr<platform::MovieClip>> m_clips;
    std::deque<int> m_waiting;
    bool m_tileLoading = false;
    bool m_checking = false;
    std::function<void(const QJsonValue&)> _doneCallBack, _errorCallBack;
};

} // namespace mirvo::lobby
