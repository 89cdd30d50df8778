/*
 * Loads and shows avatars, with a class-wide queue that hands out turns. A load passes through
 * route and gate, which either leaves it to the queue or starts the GIF loader or the still view.
 * The loaders answer through onGifDecoded, onGifError, onStillShown or onFailure, and a finished
 * load reaches loadEnded, which calls nextTurn for the next waiting avatar. A path that starts
 * nothing must call nextTurn itself, or the queue would stall. m_disposed silences late answers,
 * and m_loading tells dispose whether a turn is still owed.
 */
#include "general/widgets/AvatarGIF.h"

#include "general/state/AppInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

namespace mirvo {

namespace {
Q_LOGGING_CATEGORY(lcAvatar, "mirvo.avatar")
}

std::deque<std::weak_ptr<AvatarGIF>> AvatarGIF::queueLoadGIF;
std::map<QString, std::weak_ptr<AvatarGIF>> AvatarGIF::listAvatarGIF;
bool AvatarGIF::s_queueRunning = false;

// Construction fetches nothing: it maps and stores the address and shows the default picture. The
// avatar waits for a load call, or for its turn when create has queued it.
AvatarGIF::AvatarGIF(IPreloader* preloader, const QString& url, platform::TexturePtr defaultTexture, int width, int height,
                     bool isCircle, int fps)
    : m_preloader(preloader), m_default(std::move(defaultTexture)), m_w(width), m_h(height), m_fps(fps), m_circle(isCircle)
{
    m_url = AppInfo::getInstance().getMappedAvatar(url);
    setSize(m_w, m_h);
    gifLoader = std::make_unique<GIFLoader>(preloader);
    // Pictures are kept no larger than twice the box they fill.
    const QSize kept(std::max(1, 2 * m_w), std::max(1, 2 * m_h));
    gifLoader->fitWithin = kept;
    gifLoader->doneCallback = [this](const GIFFrames& f) { onGifDecoded(f); };
    gifLoader->errorCallback = [this](const GIFErrorNotice& e) { onGifError(e); };

    avatarContainer = std::make_shared<platform::LayoutGroup>();
    avatarContainer->setSize(m_w, m_h);
    avatarContainer->setBackgroundSkin(std::make_shared<platform::Quad>(10, 10, QColor::fromRgb(0x808080)));
    // Pivot and position are both the centre, so the container sits exactly over the box but
    // scales and turns about its middle.
    avatarContainer->setPivot(m_w / 2.0, m_h / 2.0);
    avatarContainer->setPosition(m_w / 2.0, m_h / 2.0);
    addChild(avatarContainer);
    if (m_default) {
        defaultAvatar = std::make_shared<platform::ImageLoader>();
        defaultAvatar->setScaleContent(false);
        defaultAvatar->setDecodeSize(kept);
        defaultAvatar->setLoadingTexture(m_default);
        defaultAvatar->setSource(m_default);
        defaultAvatar->addEventListener(platform::Event::COMPLETE, [this](platform::Event&) {
            // Only a source with an address counts as the player's picture; otherwise showing the
            // default texture could report a finished load and move the queue on.
            if (!defaultAvatar->sourceAddress().isEmpty())
                onStillShown();
        });
        defaultAvatar->addEventListener(platform::ImageLoader::IO_ERROR, [this](platform::Event& e) {
            qCInfo(lcAvatar).noquote() << "avatar picture failed:" << e.data().toString();
            onFailure();
        });
        avatarContainer->addChild(defaultAvatar);
    }
    setMaskCircle(isCircle);
    setToDefaultAvatar();
}

AvatarGIF::~AvatarGIF()
{
    // While the avatar is being destroyed its weak handles no longer lock, so they are dropped
    // here as expired ones.
    removeFromLoadQueue(this);
    releaseFrames();
}

std::shared_ptr<AvatarGIF> AvatarGIF::create(IPreloader* preloader, const QString& url, platform::TexturePtr defaultTexture, int width,
                                             int height, bool isCircle, int fps)
{
    auto a = std::make_shared<AvatarGIF>(preloader, url, std::move(defaultTexture), width, height, isCircle, fps);
    queueLoadGIF.push_back(a);
    return a;
}

// --- loading ---

void AvatarGIF::load(std::optional<QString> address, bool showError)
{
    if (m_disposed)
        return;
    // An absent address and an empty one differ: the first only shows the default picture, the
    // second loads the address already stored.
    if (!address) {
        setToDefaultAvatar();
        return;
    }
    if (isLoaded && *address == m_url)
        return;
    // A new address clears isLoaded, because gate refuses to fetch for an avatar marked as loaded.
    if (*address != m_url && !address->isEmpty()) {
        isLoaded = false;
        m_url = *address;
    } else if (*address == m_url) {
        isLoaded = true;
    }
    m_showError = showError;
    m_url = AppInfo::getInstance().getMappedAvatar(m_url);
    route();
}

void AvatarGIF::route()
{
    bool started = false;
    // The ending is searched for anywhere in the address, so text after it does no harm, but the
    // match is case-sensitive: ".GIF" is not recognised.
    if (m_url.contains(QLatin1String(".gif")))
        started = gate(forceLoadPNG ? Path::Still : Path::Gif);
    else if (m_url.contains(QLatin1String(".png")) || m_url.contains(QLatin1String(".jpg")))
        started = gate(Path::Still);
    else
        qCInfo(lcAvatar).noquote() << "avatar address not loaded (no picture ending)";
    if (!started)
        nextTurn();
}

void AvatarGIF::loadGIF(const QString& address)
{
    if (m_disposed)
        return;
    if (!address.isEmpty())
        m_url = address;
    if (!gate(Path::Gif))
        nextTurn();
}

void AvatarGIF::loadPNG(const QString& address)
{
    if (m_disposed)
        return;
    if (!address.isEmpty())
        m_url = address;
    if (!gate(Path::Still))
        nextTurn();
}

bool AvatarGIF::gate(Path path)
{
    // An avatar that is still queued while the queue stands idle is not fetched now; only its
    // stored address changes. Once the queue runs, a direct call jumps ahead, and leaving the
    // queue keeps it from being given a second turn.
    if (waitsInQueue(this)) {
        if (!s_queueRunning)
            return true; // the queue loads it at its turn, with what is stored by then
        removeFromLoadQueue(this);
    }
    if (isLoaded)
        return false;
    // Set before the loader is called, so that an end reported from within that call is not
    // overwritten afterwards.
    m_loading = true;
    if (path == Path::Gif) {
        gifLoader->loadUrl(m_url);
    } else if (defaultAvatar) {
        defaultAvatar->setSource(m_url);
    } else {
        // Without a default texture there is no still view to load into, so the caller passes the
        // turn on.
        m_loading = false;
        return false;
    }
    return true;
}

void AvatarGIF::onStillShown()
{
    if (m_disposed)
        return;
    if (movieClip) {
        movieClip->setVisible(false);
        stopGIF();
    }
    const double nw = defaultAvatar->originalSourceWidth(), nh = defaultAvatar->originalSourceHeight();
    defaultAvatar->setScale(1);
    if (nw > 0 && nh > 0) {
        defaultAvatar->setPivot(nw / 2, nh / 2);
        // The larger ratio makes the picture cover the box: 200 x 400 in a 100 x 100 box gives
        // max(0.5, 0.25) = 0.5, so it is drawn 100 x 200 and spills over in height. The scale is
        // put back to 1 first, so a size without width or height leaves it unscaled.
        defaultAvatar->setScale(std::max(m_w / nw, m_h / nh));
    }
    defaultAvatar->setPosition(m_w / 2.0, m_h / 2.0);
    defaultAvatar->setVisible(true);
    // The callback runs while isLoaded still has its earlier value, and before the queue moves on.
    if (callbackDoneLoad)
        callbackDoneLoad(*this);
    isLoaded = true;
    loadEnded();
}

void AvatarGIF::onGifDecoded(const GIFFrames& frames)
{
    if (m_disposed)
        return;
    // An empty result leaves the present picture and isLoaded alone and skips callbackDoneLoad,
    // but still ends the turn.
    if (frames.empty()) {
        qCInfo(lcAvatar).noquote() << "GIF without frames";
        loadEnded();
        return;
    }
    // The old clip has to go before releaseFrames, because it draws with the textures of those
    // frames.
    if (movieClip) {
        stopGIF();
        movieClip->removeFromParent(true);
        movieClip.reset();
    }
    releaseFrames();
    vectorGIFFrames = frames;
    if (defaultAvatar)
        defaultAvatar->setVisible(false);
    movieClip = std::make_shared<platform::MovieClip>(getTexturesFromFrames(frames), m_fps);
    movieClip->setLoop(true);
    // Stopped first, so that isAutoPlayGIF alone decides whether it runs.
    movieClip->stop();
    const double fw = movieClip->texture() ? movieClip->texture()->width() : 1;
    const double fh = movieClip->texture() ? movieClip->texture()->height() : 1;
    movieClip->setScale(std::max(m_w / fw, m_h / fh));
    // The clip is centred across but fixed to the top edge, so extra height spills out below: a 50
    // x 100 frame in a 100 x 100 box is scaled by 2 and its lower half lies outside.
    movieClip->setPivot(fw / 2, 0);
    movieClip->setPosition(m_w / 2.0, 0);
    avatarContainer->addChild(movieClip);
    if (isAutoPlayGIF)
        playGIF();
    if (callbackDoneLoad)
        callbackDoneLoad(*this);
    isLoaded = true;
    loadEnded();
}

void AvatarGIF::onGifError(const GIFErrorNotice& e)
{
    if (m_disposed)
        return;
    qCInfo(lcAvatar).noquote() << "GIF failed:" << e.text;
    // The turn is not ended here: m_loading stays set until the still view reports COMPLETE or
    // IO_ERROR, which leads to loadEnded.
    if (m_url.contains(QLatin1String(".gif")) && defaultAvatar) {
        // Shown as a still picture instead.
        defaultAvatar->setSource(m_url);
        return;
    }
    onFailure();
}

void AvatarGIF::onFailure()
{
    if (m_disposed)
        return;
    setToDefaultAvatar();
    if (m_showError && m_preloader && m_preloader->popupNotify()) {
        const QString text = m_preloader->languageManager() ? m_preloader->languageManager()->textGeneral(QStringLiteral("key_invalid_file"))
                                                            : QStringLiteral("key_invalid_file");
        m_preloader->popupNotify()->showNotifyAccept(text);
    }
    loadEnded();
}

void AvatarGIF::loadEnded()
{
    m_loading = false;
    nextTurn();
}

// Changes only what is seen. The address, isLoaded and the decoded frames stay, and the clip is
// hidden rather than dropped.
void AvatarGIF::setToDefaultAvatar()
{
    if (defaultAvatar && m_default) {
        defaultAvatar->setScale(1);
        const double dw = m_default->width(), dh = m_default->height();
        if (dw > 0 && dh > 0) {
            defaultAvatar->setPivot(dw / 2, dh / 2);
            defaultAvatar->setScale(std::max(m_w / dw, m_h / dh));
        }
        defaultAvatar->setSource(m_default);
        defaultAvatar->setPosition(m_w / 2.0, m_h / 2.0);
        defaultAvatar->setVisible(true);
    }
    if (movieClip) {
        stopGIF();
        movieClip->setVisible(false);
    }
}

void AvatarGIF::resetLogout()
{
    setToDefaultAvatar();
    // Clearing both the flag and the address makes the next load fetch again, even for the same
    // player.
    isLoaded = false;
    m_url.clear();
}

void AvatarGIF::playGIF()
{
    if (!movieClip)
        return;
    movieClip->play();
    auto a = movieClip->asAnimatable();
    // The clip advances only while the juggler holds it; the check makes repeated calls harmless
    // by not adding it twice.
    if (!platform::Juggler::main().contains(a.get()))
        platform::Juggler::main().add(a);
}

void AvatarGIF::stopGIF()
{
    if (!movieClip)
        return;
    movieClip->stop();
    platform::Juggler::main().remove(movieClip->asAnimatable().get());
}

// Frames that are null or have no texture are skipped, so the result can be shorter than the
// input.
std::vector<platform::TexturePtr> AvatarGIF::getTexturesFromFrames(const GIFFrames& frames)
{
    std::vector<platform::TexturePtr> out;
    for (const auto& f : frames)
        if (f)
            if (auto t = f->texture())
                out.push_back(t);
    return out;
}

// --- masks and frame ---

void AvatarGIF::setMaskCircle(bool isCircle)
{
    if (isCircle) {
        // A mask picture takes precedence over the circle. Turning the mask off keeps the picture
        // stored, so a later call with true brings it back.
        if (m_maskImage) {
            avatarContainer->setMask(m_maskImage);
            return; // the circle flag stays as it was
        }
        if (!m_circleMask) {
            QImage img(std::max(1, m_w), std::max(1, m_h), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // Half the width as corner radius turns a square box into a circle: 100 x 100 gets
            // radius 50. It is drawn once and kept in m_circleMask for later calls.
            p.drawRoundedRect(QRectF(0, 0, m_w, m_h), m_w / 2.0, m_w / 2.0);
            p.end();
            m_circleMask = std::make_shared<platform::Image>(platform::Texture::fromImage(img));
        }
        avatarContainer->setMask(m_circleMask);
    } else {
        avatarContainer->setMask(nullptr);
    }
    m_circle = isCircle;
}

void AvatarGIF::setAvatarMask(platform::TexturePtr texture, std::optional<QSizeF> size)
{
    if (m_maskImage)
        m_maskImage->dispose();
    m_maskImage = std::make_shared<platform::Image>(std::move(texture));
    if (size) {
        m_maskImage->setWidth(size->width());
        m_maskImage->setHeight(size->height());
    }
    avatarContainer->setMask(m_maskImage);
}

void AvatarGIF::setAvatarFrame(platform::TexturePtr texture)
{
    if (avatarFrame)
        avatarFrame->removeFromParent(true);
    avatarFrame = std::make_shared<platform::Image>(std::move(texture));
    avatarFrame->alignPivot();
    avatarFrame->setPosition(m_w / 2.0, m_h / 2.0);
    // Index 0 of the avatar itself puts the frame behind avatarContainer and outside its mask, so
    // the mask does not clip it.
    addChildAt(avatarFrame, 0);
}

// --- lifetime ---

void AvatarGIF::releaseFrames()
{
    for (auto& f : vectorGIFFrames)
        if (f)
            f->release();
    // Emptying the list keeps a later call, such as the destructor's after dispose, from releasing
    // the same frames twice.
    vectorGIFFrames.clear();
}

void AvatarGIF::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down, so handlers triggered on the way return at once and a
    // second dispose does nothing.
    m_disposed = true;
    removeFromLoadQueue(this);
    stopGIF();
    gifLoader.reset(); // a download under way ends here, unheard
    if (defaultAvatar)
        defaultAvatar->dispose();
    releaseFrames();
    if (m_circleMask)
        m_circleMask->dispose();
    if (m_maskImage)
        m_maskImage->dispose();
    removeChildren(0, -1, true);
    LayoutGroup::dispose();
    // A load cut short by the disposal still ends: the queue moves on.
    if (m_loading) {
        m_loading = false;
        nextTurn();
    }
}

// --- the queue ---

bool AvatarGIF::waitsInQueue(const AvatarGIF* a)
{
    return std::any_of(queueLoadGIF.begin(), queueLoadGIF.end(), [a](const std::weak_ptr<AvatarGIF>& w) {
        auto s = w.lock();
        return s.get() == a;
    });
}

void AvatarGIF::addToLoadQueue(const std::shared_ptr<AvatarGIF>& avatar)
{
    // Null, loaded and already waiting avatars are ignored. Adding does not start the queue.
    if (avatar && !avatar->isLoaded && !waitsInQueue(avatar.get()))
        queueLoadGIF.push_back(avatar);
}

void AvatarGIF::removeFromLoadQueue(const AvatarGIF* avatar)
{
    std::erase_if(queueLoadGIF, [avatar](const std::weak_ptr<AvatarGIF>& w) {
        auto s = w.lock();
        return !s || s.get() == avatar;
    });
}

void AvatarGIF::startLoadingQueue()
{
    // Set before the first turn, because nextTurn puts it back to false when nothing is waiting.
    s_queueRunning = true;
    qCInfo(lcAvatar) << "avatar queue started," << queueLoadGIF.size() << "waiting";
    nextTurn();
}

void AvatarGIF::stopLoadingQueue()
{
    // A fetch under way is not cancelled; when it ends, it finds the queue empty.
    s_queueRunning = false;
    qCInfo(lcAvatar) << "avatar queue stopped," << queueLoadGIF.size() << "waiting";
    queueLoadGIF.clear();
}

void AvatarGIF::clearQueueLoad()
{
    // Waiting avatars belong to their screens; they are only let go here.
    queueLoadGIF.clear();
}

void AvatarGIF::nextTurn()
{
    while (!queueLoadGIF.empty()) {
        auto a = queueLoadGIF.front().lock();
        // Taken out before loading, so gate no longer sees the avatar as waiting and really
        // fetches it.
        queueLoadGIF.pop_front();
        if (!a || a->m_disposed)
            continue;
        // The empty address keeps the stored one, and passing m_showError back keeps load from
        // resetting it to its default.
        a->load(QString(), a->m_showError); // gives the next turn itself when it starts nothing
        return;
    }
    s_queueRunning = false;
}

void AvatarGIF::disposeAvatarGIFByUrl(const QString& address)
{
    auto it = listAvatarGIF.find(address);
    if (it == listAvatarGIF.end()) {
        qCInfo(lcAvatar).noquote() << "no registered avatar for that address";
        return;
    }
    auto a = it->second.lock();
    // The entry goes first, while the strong handle keeps the avatar alive through its disposal.
    listAvatarGIF.erase(it);
    if (a)
        a->dispose();
}

void AvatarGIF::disposeAll()
{
    // The registry is moved to a local map first, so a disposal that touches listAvatarGIF cannot
    // disturb this loop.
    auto all = std::move(listAvatarGIF);
    listAvatarGIF.clear();
    for (auto& [url, w] : all)
        if (auto a = w.lock())
            a->dispose();
}

} // namespace mirvo
