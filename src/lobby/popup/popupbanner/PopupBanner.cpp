/*
 * Shows server banners as swipeable pages that turn by themselves until the player drags. The page
 * indicator holds the current page: the timer and finished swipes set its index, and its change
 * event scrolls the container and loads the pictures nearby. Pictures answer through callbacks,
 * and a failed one takes its page away. Once the current page and both neighbours are loaded,
 * cbBannerAfterLoad is called, once. Pictures, states and addresses lie in three parallel lists
 * that have to change together.
 */
#include "lobby/popup/popupbanner/PopupBanner.h"

#include "general/contract/IPopupWeb.h"
#include "general/contract/IPreloader.h"
#include "general/contract/WebReply.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/components/ImageLoaderCache.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"

#include <algorithm>

namespace mirvo::lobby {

PopupBanner::PopupBanner(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = JsonKeys::ID_POPUP_BANNER;
    isShowTitle = false;
    container = std::make_shared<platform::ScrollContainer>();
    container->setSize(widthBanner, heightBanner);
    platform::LayoutSpec spec;
    spec.type = platform::LayoutSpec::Type::Horizontal;
    container->setContentLayout(spec);
    container->setSnapToPages(true);
    container->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    container->setScrollBarDisplayMode(platform::ScrollContainer::ScrollBarDisplayMode::None);
    container->setClipContent(true);
    container->addEventListener(platform::ScrollContainer::SCROLL_START, [this](platform::Event&) {
        // The player's drag ends the automatic paging for good.
        if (container->isDragging()) {
            stoppedByDrag = true;
            stop();
        }
    });
    container->addEventListener(platform::ScrollContainer::SCROLL_END, [this](platform::Event&) {
        const int page = container->horizontalPageIndex();
        // Brings the indicator in line after a swipe. The page is checked against the list because
        // pages can be dropped, and an equal index is left alone so that no needless change event
        // follows.
        if (page >= 0 && page < int(pictures.size()) && pages->selectedIndex() != page)
            pages->setSelectedIndex(page);
    });
    addChild(container);

    pages = std::make_shared<platform::PageIndicator>();
    pages->setNormalSymbol(kit::texture(hub, "icon-banner-select-off"));
    pages->setSelectedSymbol(kit::texture(hub, "icon-banner-select-on"));
    pages->setDirection(true);
    pages->setGap(4);
    pages->setY(heightBanner);
    pages->setVisible(false);
    pages->addEventListener(platform::Event::CHANGE, [this](platform::Event&) {
        container->scrollToPageIndex(pages->selectedIndex(), 0, 0.3);
        loadAround(pages->selectedIndex());
    });
    addChild(pages);
    doneInit = true;
}

// The clock is shared and outlives the popup, so the timer has to be cleared here as well.
PopupBanner::~PopupBanner() { stop(); }

void PopupBanner::addDataBanner(const QJsonArray& list)
{
    // Kept whole, because onTap later finds the tapped banner's action in it by key.
    dataBanner = list;
    for (const QJsonValue& v : list)
        addPage(v.toObject());
    if (pictures.empty()) {
        // Nothing to show: off the layer, on the next turn.
        platform::post(m_guard.wrap([this] { destroy(); }));
        return;
    }
    pages->setPageCount(int(pictures.size()));
    pages->setSelectedIndex(0);
    // The indicator must lay out its new symbols before groupWidth can be used to centre it.
    pages->validate();
    pages->setX((widthBanner - pages->groupWidth()) / 2);
    // Called directly, since index 0 may be selected already and then no change event would start
    // the loading.
    loadAround(0);
    run();
}

void PopupBanner::addPage(const QJsonObject& banner)
{
    auto picture = std::make_shared<ImageLoaderCache>(preloader);
    picture->setWidth(widthBanner);
    picture->setHeight(heightBanner);
    picture->setScaleContent(true);
    // The key may come as a number or as text; both become text here, and onTap converts it in the
    // same way before comparing.
    picture->setName(banner.value("k").toVariant().toString());
    // From the disk cache or downloaded, the picture counts as loaded; a
    // failed one drops its page.
    ImageLoaderCache* raw = picture.get();
    picture->hasCacheCallback = m_guard.wrap([this, raw](ImageLoaderCache&) { onPictureAnswered(raw, true); });
    picture->hasNoCacheCallback = m_guard.wrap([this, raw](ImageLoaderCache&) { onPictureAnswered(raw, true); });
    picture->hasFailCallback =
        m_guard.wrap([this, raw](ImageLoaderCache&, const platform::Error&) { onPictureAnswered(raw, false); });
    const QString name = picture->name();
    // A swipe to the next page is the container's: its claim cancels the press.
    ButtonUtils::addTap(picture, [this, name] { onTap(name); });
    container->addContent(picture);
    pictures.push_back(picture);
    m_states.push_back(PageState::Idle);
    m_addresses.push_back(banner.value("i").toString());
}

// Keeps pictures only for the given page and its two neighbours, and releases the others to limit
// memory. A released page goes back to Idle, so it is loaded again when it comes near.
void PopupBanner::loadAround(int page)
{
    const int n = int(pictures.size());
    if (n == 0)
        return;
    page = std::clamp(page, 0, n - 1);
    for (int i = 0; i < n; ++i) {
        // Distance around a ring, because the automatic paging wraps from the last page to the
        // first. With 5 pages and page 0 shown, page 4 is min(4, 1) = 1 away and gets loaded,
        // while page 2 is min(2, 3) = 2 away and gets released.
        const int distance = std::min((i - page + n) % n, (page - i + n) % n);
        PageState& state = m_states[size_t(i)];
        if (distance <= 1) {
            if (state == PageState::Idle) {
                // Set before the call, so that an answer arriving during loadImageURL is not
                // overwritten with Loading.
                state = PageState::Loading;
                pictures[size_t(i)]->loadImageURL(m_addresses[size_t(i)], ImageLoaderCache::BANNER);
            }
        } else if (state != PageState::Idle) {
            state = PageState::Idle;
            pictures[size_t(i)]->release();
        }
    }
}

void PopupBanner::onPictureAnswered(const ImageLoaderCache* view, bool loaded)
{
    // Looked up by pointer, since an index remembered when the page was added would be wrong after
    // an earlier page was dropped.
    const auto it = std::find_if(pictures.begin(), pictures.end(), [view](const auto& p) { return p.get() == view; });
    if (it == pictures.end())
        return;
    const auto index = std::size_t(it - pictures.begin());
    if (!loaded) {
        // Posted: the failing picture is still dispatching its own event.
        platform::post(m_guard.wrap([this, view] {
            // Searched again, because other pages may have been dropped before this posted call
            // runs.
            const auto at = std::find_if(pictures.begin(), pictures.end(), [view](const auto& p) { return p.get() == view; });
            if (at != pictures.end())
                dropPage(std::size_t(at - pictures.begin()));
        }));
        return;
    }
    m_states[index] = PageState::Loaded;
    ++_countLoaded;
    presentWhenReady();
}

void PopupBanner::dropPage(std::size_t index)
{
    const int shown = pages->selectedIndex();
    pictures[index]->removeFromParent(true);
    pictures.erase(pictures.begin() + std::ptrdiff_t(index));
    m_states.erase(m_states.begin() + std::ptrdiff_t(index));
    m_addresses.erase(m_addresses.begin() + std::ptrdiff_t(index));
    if (pictures.empty()) {
        stop();
        // A popup already on show is closed through the manager; one that was not presented yet
        // just removes itself.
        if (m_presented) {
            if (popupManager)
                popupManager->hidePopup();
        } else {
            destroy();
        }
        return;
    }
    const int n = int(pictures.size());
    // Keeps the same picture in view where possible. With 5 pages and page 3 shown, dropping page
    // 1 moves the selection to 2, which is the same picture; dropping page 3 keeps 3, now the
    // following picture. Dropping the last page while it is shown steps back by one.
    const int next = std::min(int(index) < shown ? shown - 1 : shown, n - 1);
    pages->setPageCount(n);
    pages->validate();
    pages->setX((widthBanner - pages->groupWidth()) / 2);
    if (pages->selectedIndex() != next)
        pages->setSelectedIndex(next);
    container->validate();
    // Jumps without animation, because the contents have shifted even when the selected index
    // stayed the same.
    container->scrollToPageIndex(next, 0, 0);
    if (n <= 1)
        stop();
    loadAround(next);
    // The page just dropped may have been the one the presentation was waiting for.
    presentWhenReady();
}

void PopupBanner::presentWhenReady()
{
    const int n = int(pictures.size());
    if (m_presented || n == 0 || !cbBannerAfterLoad)
        return;
    const int page = pages->selectedIndex();
    // The added n keeps the index from going negative: page 0 of 4 with d = -1 gives (-1 + 4) % 4
    // = 3. With one or two pages some of the three checks fall on the same page, which does no
    // harm.
    for (int d : {0, 1, -1})
        if (m_states[size_t(((page + d) % n + n) % n)] != PageState::Loaded)
            return;
    // Set before the callback, so that an answer arriving during it cannot present the popup
    // twice.
    m_presented = true;
    cbBannerAfterLoad();
}

void PopupBanner::run()
{
    // An id of 0 means that no timer runs, so repeated calls do not start a second one. A single
    // page has nowhere to turn to.
    if (pictures.size() <= 1 || _intervalId != 0 || stoppedByDrag || isDestroyed())
        return;
    _intervalId = platform::Clock::instance().setInterval(_intervalTime, m_guard.wrap([this] {
        const int next = pages->selectedIndex() + 1;
        pages->setSelectedIndex(next >= pages->pageCount() ? 0 : next);
    }));
}

void PopupBanner::stop()
{
    if (_intervalId != 0)
        platform::Clock::instance().clear(_intervalId);
    _intervalId = 0;
}

int PopupBanner::indexPages() const { return container ? container->horizontalPageIndex() : 0; }

void PopupBanner::onTap(const QString& key)
{
    // The first banner with the key decides, and the search ends there even if its action does
    // nothing.
    for (const QJsonValue& v : dataBanner) {
        const QJsonObject banner = v.toObject();
        if (banner.value("k").toVariant().toString() != key)
            continue;
        // A banner without a whole action number does nothing.
        const int at = ReplyValue::int32(banner.value("at")).value_or(-1);
        const QString path = banner.value("d").toVariant().toString();
        if (at == OPEN_IAP) {
            // This action needs no path, unlike the article range from 100 to 999 below.
            if (popupManager)
                popupManager->showPopupBuyIAP();
        } else if (at >= 100 && at <= 999 && !path.isEmpty() && preloader) {
            // Host and path are joined without a separator, and the link rule is applied to the
            // joined address, so an empty or malformed host setting opens nothing.
            const QString url = preloader->getConfigData().value("OUT_LINK").toObject().value("ArticleHost").toString() + path;
            if (kit::isOpenableLink(url))
                if (IPopupWeb* web = preloader->popupWeb())
                    web->show(url);
        }
        return;
    }
}

// The page symbols stay hidden until the popup has finished appearing.
void PopupBanner::cbShowComplete() { pages->setVisible(true); }

void PopupBanner::cbHideStart() { stop(); }

void PopupBanner::teardown()
{
    stop();
    cbBannerAfterLoad = nullptr;
    for (auto& p : pictures) {
        // The callbacks are cleared before the release, so that neither the release nor a late
        // answer can reach a popup being taken down.
        p->hasCacheCallback = nullptr;
        p->hasNoCacheCallback = nullptr;
        p->hasFailCallback = nullptr;
        p->release();
    }
    pictures.clear();
    m_states.clear();
    m_addresses.clear();
}

} // namespace mirvo::lobby
