/*
 * Shows banner pictures as equally wide pages in a snapping scroll view and moves them on with a
 * repeating timer. Lists come in through updateData, which builds pages the first time and later
 * applies differences, finding a page by its name, the picture address. The timer's step only
 * starts a scroll; currentIndex changes when the view comes to rest, so drags and automatic moves
 * are counted the same way. Callbacks go through m_guard, and dispose() clears the view, which
 * most methods check for first.
 */
#include "lobby/components/Banner.h"

#include "general/contract/IPNGCacheLoader.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "lobby/components/ImageLoaderCache.h"
#include "lobby/data/AppData.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {

// The paged view: its content is as wide as its pages side by side, also
// while pages outside the view are hidden.
class PagerView : public platform::ScrollContainer {
protected:
    // Three pages in a view 300 wide give a content width of 900. The width comes from the number
    // of children, not from their bounds.
    QSizeF measureContent(QSizeF view) override
    {
        return {double(content()->numChildren()) * view.width(), view.height()};
    }
};

// Ids start at 1 and are shared by the banners, so they stay apart from the -1 that means no
// timer.
int nextIntervalId()
{
    static int id = 0;
    return ++id;
}

} // namespace

Banner::Banner(IPreloader* preloader, double intervalTime)
    : _preloader(preloader), _assetManager(preloader ? preloader->assetManager() : nullptr), _intervalTime(intervalTime)
{
    _layerBase = std::make_shared<platform::Sprite>();
    addChild(_layerBase);
    scrollContainer = std::make_shared<PagerView>();
    scrollContainer->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scrollContainer->setHasElasticEdges(false);
    scrollContainer->setElasticity(0);
    scrollContainer->setSnapToPages(true);
    scrollContainer->setScrollBarDisplayMode(platform::ScrollContainer::ScrollBarDisplayMode::None);
    _layerBase->addChild(scrollContainer);
    scrollContainer->addEventListener(platform::ScrollContainer::SCROLL, m_guard.wrap([this](platform::Event&) { onScroll(); }));
    scrollContainer->addEventListener(platform::ScrollContainer::SCROLL_END,
                                      m_guard.wrap([this](platform::Event&) { onScrollRest(); }));
}

Banner::~Banner() { m_guard.invalidate(); }

// The view is resized first, then closeUp gives the pages the new size and places.
void Banner::setSize(double width, double height)
{
    LayoutGroup::setSize(width, height);
    if (scrollContainer) {
        scrollContainer->setSize(width, height);
        closeUp();
    }
}

int Banner::pageCount() const { return scrollContainer ? scrollContainer->content()->numChildren() : 0; }

// Returns a new vector, so a caller may remove pages from the view while it walks the result.
std::vector<std::shared_ptr<platform::ImageLoader>> Banner::pages() const
{
    std::vector<std::shared_ptr<platform::ImageLoader>> out;
    if (!scrollContainer)
        return out;
    for (const auto& child : scrollContainer->content()->children())
        if (auto page = std::dynamic_pointer_cast<platform::ImageLoader>(child))
            out.push_back(page);
    return out;
}

std::shared_ptr<platform::ImageLoader> Banner::pageFor(const QString& url) const
{
    for (const auto& page : pages())
        if (page->name() == url)
            return page;
    return nullptr;
}

void Banner::updateData(const QJsonArray& data, const QJsonValue& diffArr)
{
    if (!scrollContainer)
        return;
    // The first list is taken whole, even when it is empty; from then on only the difference
    // counts.
    if (!_hasList) {
        removeAllPages();
        currentIndex = 0;
        _data = data;
        _hasList = true;
        for (const QJsonValue& entry : data)
            addBanner(entry.toObject().value("tb").toString());
        return;
    }
    // A value that is not an array turns into an empty one here, so a call without a difference
    // ends at the next check.
    const QJsonArray diff = diffArr.toArray();
    if (diff.size() < 2)
        return;
    // Removals come before additions: an entry in both parts loses its old page and gets a new
    // one. The other way round, pageFor would find the old page, skip the addition, and the
    // removal would then leave none.
    for (const QJsonValue& removed : diff.at(1).toArray()) {
        const QString tb = removed.toObject().value("tb").toString();
        // Runs from the end, because removeAt shifts the later entries down and a forward loop
        // would skip one.
        for (int i = _data.size() - 1; i >= 0; --i)
            if (_data.at(i).toObject().value("tb").toString() == tb)
                _data.removeAt(i);
        if (auto page = pageFor(tb))
            removePage(page);
    }
    for (const QJsonValue& added : diff.at(0).toArray()) {
        const QString tb = added.toObject().value("tb").toString();
        if (!pageFor(tb))
            addBanner(tb);
    }
    // Removed pages leave gaps. With a width of 300, taking out the second of three pages moves
    // the third from 600 to 300.
    closeUp();
}

void Banner::addBanner(const QString& url)
{
    if (!scrollContainer)
        return;
    auto page = std::make_shared<ImageLoaderCache>(_preloader);
    page->setMaintainAspectRatio(false);
    // pageFor looks pages up by this name, so it has to be the same address that the lists carry
    // in "tb".
    page->setName(url);
    const double w = groupWidth(), h = groupHeight();
    // The page is not in the view yet, so the count is its own index: the third page lands at
    // twice the width.
    page->setX(w * pageCount());
    page->setWidth(w);
    page->setHeight(h);
    // Pictures come from the disk cache or the web, kept as banners; an
    // address that is not a web address stays an empty page.
    if (platform::Network::isAllowedAddress(url))
        page->loadImageURL(url, ImageLoaderCache::BANNER);
    scrollContainer->addContent(page);
}

void Banner::removePage(const std::shared_ptr<platform::ImageLoader>& page)
{
    page->removeFromParent(true);
}

void Banner::removeAllPages()
{
    for (const auto& page : pages())
        removePage(page);
}

void Banner::closeUp()
{
    const double w = groupWidth(), h = groupHeight();
    int i = 0;
    for (const auto& page : pages()) {
        page->setX(w * i++);
        page->setWidth(w);
        page->setHeight(h);
    }
    if (scrollContainer)
        scrollContainer->validate();
}

void Banner::show()
{
    setVisible(true);
    if (intervalId() == -1)
        run();
}

// The timer keeps running while the banner is hidden, so show() starts one only when there is
// none.
void Banner::hide() { setVisible(false); }

void Banner::run()
{
    // The old timer goes first; otherwise two of them would move the pages.
    if (_interval)
        platform::Juggler::main().remove(_interval.get());
    _interval = platform::Juggler::main().repeatCall(m_guard.wrap([this] { step(); }), _intervalTime, 0);
    _intervalId = nextIntervalId();
}

void Banner::step()
{
    if (!scrollContainer)
        return;
    const int count = pageCount();
    if (count < 2) {
        scrollContainer->scrollToPosition(0, 0, REWIND_SECONDS);
        return;
    }
    // A drag or an earlier move is still under way, so this turn is skipped and the next one tries
    // again.
    if (scrollContainer->isScrolling())
        return;
    // With three pages, 0 leads to 1, 1 to 2, and 2 back to 0 (2 - 2). The starting value -1 leads
    // to 0.
    const int target = currentIndex < count - 1 ? currentIndex + 1 : currentIndex - (count - 1);
    scrollContainer->scrollToPosition(target * groupWidth(), 0, ADVANCE_SECONDS);
}

void Banner::onScrollRest()
{
    // The view sends its scroll end only once it is at rest.
    if (!scrollContainer)
        return;
    currentIndex = scrollContainer->horizontalPageIndex();
    // The timer may have been stopped by onUpdateLanguage; a scroll that comes to rest starts it
    // again.
    if (intervalId() == -1)
        run();
}

void Banner::onScroll()
{
    if (!scrollContainer)
        return;
    const double vw = scrollContainer->groupWidth(), vh = scrollContainer->groupHeight();
    for (const auto& page : pages()) {
        const QRectF b = page->getBounds(scrollContainer.get());
        // The comparisons are strict: in a view 300 wide, a page of that width is hidden at 301 or
        // -301 but stays visible at exactly 300, where it only touches the edge.
        const bool outside = b.top() < -b.height() || b.top() > vh || b.left() < -b.width() || b.left() > vw;
        page->setVisible(!outside);
    }
}

void Banner::onUpdateLanguage()
{
    if (_interval)
        platform::Juggler::main().remove(_interval.get());
    _interval.reset();
    // With the id at -1 and no timer held, the show() after the reply starts a new one.
    _intervalId = -1;
    removeAllPages();
    AppData::deleteBannerCache();
    AppData::setListBanner(QJsonArray(), true);
    IWebService* ws = _preloader ? _preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gbn"}}, QJsonObject{{"btn", 6}}}, m_guard.wrap([this](const WebReply& reply) {
                 // No answer at all hides the banner; an answer without a usable list leaves its
                 // visibility as it is.
                 if (!reply.received()) {
                     hide();
                     return;
                 }
                 const auto list = reply.handled() ? reply.dataList() : std::nullopt;
                 if (!list)
                     return;
                 // The stored list was emptied above, and this call gives the difference that
                 // updateData needs when a first list has already been taken.
                 const QJsonValue diff = AppData::setListBanner(*list, true);
                 updateData(*list, diff);
                 show();
             }));
}

void Banner::dispose()
{
    // Must come first: stopping the scroll could otherwise reach onScrollRest, which might start a
    // new timer on a banner that is going away.
    m_guard.invalidate();
    if (scrollContainer)
        scrollContainer->stopScrolling();
    if (_interval)
        platform::Juggler::main().remove(_interval.get());
    _interval.reset();
    _intervalId = -1;
    _data = QJsonArray();
    _preloader = nullptr;
    _assetManager = nullptr;
    scrollContainer.reset();
    _layerBase.reset();
    removeChildren(0, -1, true);
    LayoutGroup::dispose();
}

} // namespace mirvo::lobby
