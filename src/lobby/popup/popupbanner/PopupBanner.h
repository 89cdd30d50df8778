#pragma once

#include "lobby/components/ImageLoaderCache.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>

#include <memory>
#include <vector>

namespace mirvo::lobby {

// The promotional banners after sign-in: pictures of 904 x 500, kept in the
// disk cache as banners, that page by themselves every 5 s until the player
// drags them. Only the page on show
// and its two neighbours hold or fetch a picture, whatever the list's
// length. A page whose picture fails is dropped, so the carousel shows the
// pictures that loaded: it is shown once the pictures around its first page
// have answered with at least one loaded, and never when none loads (it
// then takes itself off its layer).
class PopupBanner : public ContentGeneral {
public:
    static constexpr double widthBanner = 904, heightBanner = 500;
    static constexpr int OPEN_IAP = 1000;
    static constexpr double _intervalTime = 5000;

    PopupBanner(IPreloader* hub, PopupManager* manager);
    ~PopupBanner() override;
    void addDataBanner(const QJsonArray& list);
    // Run once the pictures around the first page have loaded (the layer
    // shows the popup then).
    std::function<void()> cbBannerAfterLoad;
    void run();
    void stop();
    int indexPages() const;
    void cbShowComplete() override;
    void cbHideStart() override;

    std::shared_ptr<platform::PageIndicator> pages;
    std::shared_ptr<platform::ScrollContainer> container;
    // The pages still in the carousel, in order (failed ones are dropped).
    std::vector<std::shared_ptr<ImageLoaderCache>> pictures;
    QJsonArray dataBanner;
    // Pictures that finished loading so far (a page loaded again counts again).
    int _countLoaded = 0;
    platform::TimerId _intervalId = 0;
    bool stoppedByDrag = false;

protected:
    void teardown() override;

private:
    enum class PageState { Idle, Loading, Loaded };
    void addPage(const QJsonObject& banner);
    // Fetches the pictures of `page` and its neighbours; every other page lets its picture go.
    void loadAround(int page);
    void onPictureAnswered(const ImageLoaderCache* view, bool loaded);
    void dropPage(std::size_t index);
    void presentWhenReady();
    void onTap(const QString& key);
    std::vector<PageState> m_states;
    std::vector<QString> m_addresses;
    bool m_presented = false;
};

} // namespace mirvo::lobby
