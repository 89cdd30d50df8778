/*
 * Lets the player choose a new avatar picture through two popups. The first offers the device's
 * gallery or the GIF picker; the second lists the device's GIF files as a grid of tiles. Tiles are
 * loaded one at a time through a queue, with reading and decoding on a worker and display changes
 * back in the popup. The tile list, the loaded flags and the clips share one index with the file
 * list, so they are rebuilt together. A chosen file passes size, header and decode checks before
 * its bytes go to the done callback as base64 text.
 */
#include "lobby/popup/popupselectavatar/AvatarPickers.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/delivery/FileManager.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/gif/GifDecoder.h"
#include "platform/ui/PictureFetch.h"
#include "platform/ui/ScrollContainer.h"

#include <algorithm>
#include <cmath>

namespace mirvo::lobby {

namespace {
// Turns the device's answer into JSON. JSON has no binary type, so byte arrays become base64 text:
// the three bytes "GIF" become "R0lG". Other values go through Qt's own conversion.
QJsonValue asJson(const QVariantMap& data)
{
    QJsonObject o;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.value().typeId() == QMetaType::QByteArray)
            o.insert(it.key(), QString::fromLatin1(it.value().toByteArray().toBase64()));
        else
            o.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return o;
}
} // namespace

// --- source chooser -----------------------------------------------------------------

PopupUploadAvatar::PopupUploadAvatar(IPreloader* preloader, PopupManager* manager,
                                     std::function<void(const QJsonValue&)> done,
                                     std::function<void(const QJsonValue&)> error, std::function<void()> onTouchGIF)
    : ContentGeneral(preloader, manager), _doneCallBack(std::move(done)), _errorCallBack(std::move(error)),
      _onTouchGIF(std::move(onTouchGIF))
{
    title = "txt_choose";
    auto panel = kit::panel(assetManager, "bgContent", 605, 285);
    panel->setPosition((BG_WIDTH - 605) / 2, 50);
    addChild(panel);
    _btnPNG = kit::image(assetManager, "popup-profile/profile-avatar");
    _btnGIF = kit::image(assetManager, "popup-profile/profile-avatar");
    int i = 0;
    for (auto& b : {_btnPNG, _btnGIF}) {
        b->alignPivot();
        // The first button, PNG, goes 140 left of the middle and the second, GIF, 140 right of it.
        b->setPosition(BG_WIDTH / 2 + (i++ == 0 ? -140 : 140), 50 + 285 / 2.0);
        addChild(b);
    }
    auto png = kit::image(assetManager, "icon_png");
    png->alignPivot();
    png->setPosition(_btnPNG->x(), _btnPNG->y());
    // The icon lies over its button and would otherwise take the tap meant for it.
    png->setTouchable(false);
    addChild(png);
    // The GIF button's icon is its animation, playing while the chooser is up.
    auto gifFrames = assetManager ? assetManager->getTextures("fbf_gif_seletor_") : std::vector<platform::TexturePtr>{};
    if (!gifFrames.empty()) {
        _animGIF = std::make_shared<platform::MovieClip>(gifFrames, GIF_ICON_FPS);
        _animGIF->setLoop(true);
        _animGIF->alignPivot();
        _animGIF->setPosition(_btnGIF->x(), _btnGIF->y());
        _animGIF->setTouchable(false);
        addChild(_animGIF);
        _animGIF->play();
        // The clip advances only while it is in the juggler, so teardown() has to take it out
        // again.
        platform::Juggler::main().add(_animGIF->asAnimatable());
    }
    kit::onTap(_btnPNG, [this] { onTouchPNG(); });
    kit::onTap(_btnGIF, [this] { onTouchGIFButton(); });
    doneInit = true;
}

// The clip leaves the juggler before the pointer is dropped, because its handle is needed for the
// removal. Without textures there is no clip and nothing to do.
void PopupUploadAvatar::teardown()
{
    if (_animGIF)
        platform::Juggler::main().remove(_animGIF->asAnimatable().get());
    _animGIF.reset();
}

void PopupUploadAvatar::onTouchPNG()
{
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    if (!device)
        return;
    // The chooser stays open while the device's picker is up.
    device->openMyGallery(
        m_guard.wrap([this](const QVariantMap& data) {
            // Copied first, so the call below does not depend on this popup outliving
            // hideAllPopup(). Closing comes before the call so that a popup opened by the callback
            // is not closed along with the old ones. The error path and onTouchGIFButton() keep
            // the same order.
            auto done = _doneCallBack;
            if (popupManager)
                popupManager->hideAllPopup();
            if (done)
                done(asJson(data));
        }),
        m_guard.wrap([this](const QVariantMap& data) {
            auto error = _errorCallBack;
            if (popupManager)
                popupManager->hideAllPopup();
            if (error)
                error(asJson(data));
        }),
        PopupSelectAvatar::SIZE_LIMIT, false);
}

void PopupUploadAvatar::onTouchGIFButton()
{
    auto next = _onTouchGIF;
    if (popupManager)
        popupManager->hideAllPopup();
    if (next)
        next();
}

// --- GIF picker --------------------------------------------------------------------------

PopupSelectAvatar::PopupSelectAvatar(IPreloader* preloader, PopupManager* manager,
                                     std::function<void(const QJsonValue&)> done,
                                     std::function<void(const QJsonValue&)> error)
    : ContentGeneral(preloader, manager), _doneCallBack(std::move(done)), _errorCallBack(std::move(error))
{
    id = JsonKeys::ID_POPUP_SELECT_AVATAR;
    title = "txt_title_gif";
    auto panel = kit::panel(assetManager, "bgContent", 470, 390);
    panel->setPosition(15, 40);
    addChild(panel);
    _scrollContainer = std::make_shared<platform::ScrollContainer>();
    _scrollContainer->setSize(470, 370);
    _scrollContainer->setPosition(15, 50);
    _scrollContainer->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    // Tiles out of view are hidden; the ones the view comes to rest on load.
    _scrollContainer->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { cullTiles(false); });
    // Loading waits for the scroll to end, so rows that merely fly past are not read from disk.
    _scrollContainer->addEventListener(platform::ScrollContainer::SCROLL_END, [this](platform::Event&) { cullTiles(true); });
    addChild(_scrollContainer);
    _btnOK = kit::labelButton(assetManager, "btnGreen", 167, 59);
    _btnOK.root->setPosition(BG_WIDTH / 2, BG_HEIGHT - 40);
    _btnOK.root->setVisible(false);
    addChild(_btnOK.root);
    kit::onTap(_btnOK.root, [this] { onTouchOK(); });
    // Called by hand once, since the button needs its text before any language change happens.
    onUpdateLanguage(nullptr);
    doneInit = true;
}

void PopupSelectAvatar::onUpdateLanguage(platform::Event*)
{
    if (!_btnOK.label)
        return;
    // Without a language manager the key itself is shown in capitals.
    _btnOK.label->setText((languageManager ? languageManager->textGeneral("txtAccept") : QString("txtAccept")).toUpper());
    kit::styleByLanguage(*_btnOK.label, kit::styles(28, 24, 24));
}

void PopupSelectAvatar::cbShowStart()
{
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    _files = device ? device->searchImageFiles({QStringLiteral("gif")}) : QFileInfoList();
    // A new showing starts with nothing selected and OK hidden, even when no file is found.
    _selectedAvatar = -1;
    _btnOK.root->setVisible(false);
    if (_files.isEmpty())
        return;
    for (auto& t : tiles)
        t->removeFromParent(true);
    // Must run before the new tiles are made: it takes the old clips out of the juggler and
    // empties m_clips, which the loop fills again from index 0.
    stopClips();
    tiles.clear();
    m_loaded.clear();
    // Loads of the old grid are dropped.
    m_guard.nextStep();
    // The queued numbers belong to the old grid and would point at other files in the new one.
    m_waiting.clear();
    // A dropped load never reaches the line that clears this flag, so without the reset the new
    // queue would never start.
    m_tileLoading = false;
    auto frameTexture = assetManager ? assetManager->getTexture("popup-profile/frame_select_avatar") : nullptr;
    const double tw = frameTexture ? frameTexture->width() : 140, th = frameTexture ? frameTexture->height() : 140;
    for (int i = 0; i < _files.size(); ++i) {
        auto tile = std::make_shared<platform::Sprite>();
        tile->setName(QString::number(i));
        auto skin = std::make_shared<platform::Image>(frameTexture);
        skin->setName("skin");
        tile->addChild(skin);
        // The tile shows its own file (its first frame), not an avatar-host picture,
        // once it is loaded: the first rows at once, the others when scrolled into view.
        auto view = std::make_shared<platform::Image>(assetManager ? assetManager->getTexture("avatar_loading") : nullptr);
        view->setName("AvatarGIF");
        // The picture is 10 narrower and 15 lower than the frame, and the offset of 5 and 7.5
        // centres it. A 140 by 140 frame leaves 130 by 125.
        view->setWidth(tw - 10);
        view->setHeight(th - 15);
        view->setPosition(5, 7.5);
        view->setTouchable(false);
        tile->addChild(view);
        // Grey 0x808080 tint of the skin and the view: half black over both.
        auto shade = std::make_shared<platform::Quad>(tw, th, Qt::black);
        shade->setName("shade");
        shade->setAlpha(0.5);
        shade->setTouchable(false);
        tile->addChild(shade);
        // Three columns with gaps of 8. For tiles of 140, tile 4 is in column 1 of row 1 and lands
        // at 8 + 148 = 156 both ways.
        tile->setPosition(8 + (i % 3) * (tw + 8), 8 + (i / 3) * (th + 8));
        _scrollContainer->addContent(tile);
        tiles.push_back(tile);
        m_loaded.push_back(false);
        m_clips.push_back(nullptr);
        tint(i, false);
        // Comes after the pushes above, because loadTile() checks the index against tiles and
        // reads m_loaded.
        if (i < FIRST_LOADS)
            loadTile(i);
        // Shrinks at once while pressed; a drag of the grid is the grid's (its claim cancels the press).
        ButtonUtils::TapOptions press;
        // The standard press effects are switched off because the two handlers below do the
        // scaling themselves.
        press.shrink = press.click = false;
        press.began = [raw = tile.get()](platform::TouchEvent&) { raw->setScale(0.9); };
        press.letGo = [raw = tile.get()] { raw->setScale(1); };
        ButtonUtils::addTap(tile, [this, i, raw = tile.get()](platform::TouchEvent&) {
            raw->setScale(1);
            onTouchTile(i);
        }, std::move(press));
    }
}

// Queues a tile once. The flag is set on queueing, not on success, so repeated scrolling does not
// queue it again, and a file that fails is not tried again until the grid is rebuilt.
void PopupSelectAvatar::loadTile(int index)
{
    if (index < 0 || index >= int(tiles.size()) || m_loaded[size_t(index)])
        return;
    m_loaded[size_t(index)] = true;
    m_waiting.push_back(index);
    loadNextTile();
}

// Starts the next queued load unless one is running. It is called both when a tile is queued and
// when a load ends, which keeps the queue moving.
void PopupSelectAvatar::loadNextTile()
{
    if (m_tileLoading || m_waiting.empty())
        return;
    const int index = m_waiting.front();
    m_waiting.pop_front();
    auto view = tiles[size_t(index)]->getChildByNameAs<platform::Image>("AvatarGIF");
    if (!view) {
        // A tile without its picture is skipped, and the queue goes on with the next one.
        loadNextTile();
        return;
    }
    // One file at a time, read and decoded off the application thread and
    // kept at the tile's size: its frames (an animation that plays while the
    // tile is selected), else its one picture; else the loading picture stays.
    m_tileLoading = true;
    const QString path = _files[index].absoluteFilePath();
    // Rounded up so that the decoded picture is not smaller than the view: a width of 130.4 asks
    // for 131.
    const QSize fit(int(std::ceil(view->width())), int(std::ceil(view->height())));
    const platform::PictureLimits limits = platform::pictureLimits();
    auto shown = m_guard.wrap([this, index](const TileFrames& frames) {
        // Cleared before the next load is asked for, or loadNextTile() would return at once. An
        // empty result also gets here, so a broken file does not hold up those behind it.
        m_tileLoading = false;
        if (!frames.images.empty())
            showTileFrames(index, frames);
        loadNextTile();
    });
    // The work captures copies of the path, size and limits and does not touch the popup's
    // members. The function it returns hands over the result through the guarded callback.
    platform::runPictureWork([path, fit, limits, shown]() -> std::function<void()> {
        auto frames = std::make_shared<TileFrames>(decodeTileFrames(path, fit, limits));
        return [frames, shown]() mutable { shown(*frames); };
    });
}

// Returns no images when the file cannot be read or decoded, one image for a still picture, and
// several with a frame rate for an animation. It is called from the worker, so it must not use the
// popup's members.
PopupSelectAvatar::TileFrames PopupSelectAvatar::decodeTileFrames(const QString& path, QSize fit,
                                                                  const platform::PictureLimits& limits)
{
    TileFrames out;
    const auto bytes = FileManager::readFile(path, limits.maxBytes);
    if (!bytes)
        return out;
    // The header decides first: a picture over the limits is never decoded.
    const auto first = platform::decodePicture(*bytes, fit, limits);
    if (!first)
        return out;
    if (platform::GifDecoder::looksLikeGif(*bytes)) {
        platform::GifLimits gif;
        gif.maxWidth = limits.maxWidth;
        gif.maxHeight = limits.maxHeight;
        // Limits how many decoded frames one tile may hold in memory.
        gif.maxFrames = MAX_TILE_FRAMES;
        gif.maxInputBytes = limits.maxBytes;
        const platform::GifResult decoded = platform::GifDecoder::decode(*bytes, gif);
        // A GIF with a single frame, or one that fails in this decoder, falls through to the still
        // picture already decoded above.
        if (decoded.ok && decoded.frames.size() > 1) {
            int total = 0;
            for (const platform::GifFrame& f : decoded.frames) {
                // The frames take the size of the first decoded picture, so they all match and
                // stay small.
                out.images.push_back(f.image.scaled(first.value().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                // Very short delays count as 20 ms, which also keeps the total above zero for the
                // division below.
                total += std::max(f.delayMs, 20);
            }
            // One average rate replaces the separate delays. Four frames of 100 ms give 1000 * 4 /
            // 400 = 10; frames of 20 ms would give 50 and are held at 30.
            out.fps = std::clamp(1000.0 * double(decoded.frames.size()) / total, 1.0, 30.0);
            return out;
        }
    }
    out.images.push_back(first.value());
    return out;
}

// Puts the loaded picture into its tile. The frames must not be empty, which loadNextTile()
// checks. A still picture replaces the texture in place; an animation replaces the whole view.
void PopupSelectAvatar::showTileFrames(int index, const TileFrames& frames)
{
    auto old = tiles[size_t(index)]->getChildByNameAs<platform::Image>("AvatarGIF");
    if (!old)
        return;
    const double w = old->width(), h = old->height();
    if (frames.images.size() == 1) {
        old->setTexture(platform::Texture::fromImage(frames.images.front()));
        // Set again so that the view keeps the tile's measures whatever the size of the new
        // texture.
        old->setWidth(w);
        old->setHeight(h);
        return;
    }
    std::vector<platform::TexturePtr> textures;
    for (const QImage& image : frames.images)
        textures.push_back(platform::Texture::fromImage(image));
    auto clip = std::make_shared<platform::MovieClip>(textures, frames.fps);
    // Keeps the name of the view it replaces, as the tile's picture is looked up by it.
    clip->setName("AvatarGIF");
    clip->setLoop(true);
    clip->setWidth(w);
    clip->setHeight(h);
    clip->setPosition(old->x(), old->y());
    clip->setTouchable(false);
    clip->stop();
    platform::DisplayObjectContainer& tile = *tiles[size_t(index)];
    // The index is read before the old view goes; the clip takes the same place and so stays under
    // the shade.
    const int at = tile.getChildIndex(old.get());
    old->removeFromParent(true);
    tile.addChildAt(clip, at);
    m_clips[size_t(index)] = clip;
    // The tile may have been selected while its file was still loading; the animation then starts
    // here, since tint() had no clip to play.
    if (index == _selectedAvatar)
        playTile(index, true);
}

// Accepts -1 and tiles without an animation, and does nothing for them. Removing the clip first
// means that starting it twice still leaves it in the juggler once.
void PopupSelectAvatar::playTile(int index, bool on)
{
    if (index < 0 || index >= int(m_clips.size()) || !m_clips[size_t(index)])
        return;
    const auto& clip = m_clips[size_t(index)];
    platform::Juggler::main().remove(clip->asAnimatable().get());
    if (on) {
        clip->play();
        platform::Juggler::main().add(clip->asAnimatable());
    } else {
        clip->stop();
    }
}

// Counts the tiles whose load was asked for, including those still queued and those that failed.
int PopupSelectAvatar::loadedCount() const { return int(std::count(m_loaded.begin(), m_loaded.end(), true)); }

void PopupSelectAvatar::cullTiles(bool load)
{
    const double top = _scrollContainer->verticalScrollPosition(), height = 370;
    for (int i = 0; i < int(tiles.size()); ++i) {
        auto& t = tiles[size_t(i)];
        const double y = t->y() - top;
        // A tile is out only when it lies wholly above or below the view. Scrolled to 300 with
        // tiles of 140, row 1 at 156 ends at -4 and is hidden, while row 2 at 304 starts at 4 and
        // is shown.
        const bool out = y + t->height() < 0 || y > height;
        t->setVisible(!out);
        if (!out && load)
            loadTile(i);
    }
}

// Selection is shown by taking the shade away. An index outside the grid is ignored, so callers
// may pass -1 for no selection.
void PopupSelectAvatar::tint(int index, bool selected)
{
    if (index < 0 || index >= int(tiles.size()))
        return;
    if (auto shade = tiles[size_t(index)]->getChildByName("shade"))
        shade->setVisible(!selected);
    // Only the selected tile's animation plays.
    playTile(index, selected);
}

void PopupSelectAvatar::onTouchTile(int index)
{
    // A second tap on the selected tile takes the selection back, and OK goes with it.
    if (index == _selectedAvatar) {
        tint(index, false);
        _btnOK.root->setVisible(false);
        _selectedAvatar = -1;
        return;
    }
    _btnOK.root->setVisible(true);
    // The old tile is dimmed and stopped before the index changes; on the first choice the index
    // is -1 and nothing happens.
    tint(_selectedAvatar, false);
    _selectedAvatar = index;
    tint(index, true);
}

void PopupSelectAvatar::onTouchOK()
{
    // One check at a time: a second tap while the file is checked does nothing.
    if (_selectedAvatar < 0 || _selectedAvatar >= _files.size() || m_checking)
        return;
    const QFileInfo& file = _files[_selectedAvatar];
    // Checked before the file is read, so a large one is not brought into memory. A file of
    // exactly the limit is refused too.
    if (file.size() >= SIZE_LIMIT) {
        if (_errorCallBack)
            _errorCallBack(QStringLiteral("key_file_exceed_1mb"));
        return;
    }
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    const QByteArray bytes = device ? device->getBytesFromFile(file) : QByteArray();
    if (bytes.isEmpty()) {
        if (_errorCallBack)
            _errorCallBack(QStringLiteral("key_invalid_file"));
        return;
    }
    // Only a GIF within the picture limits that decodes is handed on (checked
    // off the application thread); otherwise the picker stays open with why.
    const platform::PictureHeader header = platform::readPictureHeader(bytes);
    // The format comes from the content, not from the file's extension: a PNG named .gif is turned
    // away here as not a picture of the wanted kind.
    if (header.state == platform::PictureHeader::State::Refused || header.format != "gif") {
        if (_errorCallBack)
            _errorCallBack(PopupProfile::uploadRefusalKey(
                header.state == platform::PictureHeader::State::Refused ? header.refusal.code : platform::picture::NotAPicture));
        return;
    }
    m_checking = true;
    // Only success or failure matters here, so the smallest size is asked for and the decoded
    // image is dropped. The bytes handed on are those of the file, unchanged.
    platform::decodePictureOffThread(bytes, QSize(1, 1), m_guard.wrap([this, bytes](const platform::Result<QImage>& picture) {
        // Cleared on both outcomes, so that after a refusal the player can pick another file and
        // press OK again.
        m_checking = false;
        if (!picture) {
            if (_errorCallBack)
                _errorCallBack(PopupProfile::uploadRefusalKey(picture.code()));
            return;
        }
        // Copied before the popups close, as in the source chooser.
        auto done = _doneCallBack;
        if (popupManager)
            popupManager->hideAllPopup();
        if (done)
            done(QJsonObject{{"bytes", QString::fromLatin1(bytes.toBase64())}, {"isGIF", true}});
    }));
}

// Takes the clips out of the juggler before their pointers are dropped, so that it does not go on
// advancing clips of a grid that is gone.
void PopupSelectAvatar::stopClips()
{
    for (const auto& clip : m_clips)
        if (clip)
            platform::Juggler::main().remove(clip->asAnimatable().get());
    m_clips.clear();
}

// Clips are stopped first, then the lists that share the tile index are emptied together, so no
// index is left that points into a missing one.
void PopupSelectAvatar::teardown()
{
    stopClips();
    _files.clear();
    _selectedAvatar = -1;
    tiles.clear();
    m_loaded.clear();
    m_waiting.clear();
    m_tileLoading = false;
}

} // namespace mirvo::lobby
