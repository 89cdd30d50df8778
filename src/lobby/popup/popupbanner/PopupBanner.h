#pragma once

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

// The promotional banners after sign-in: pictures of 904 x 500 that page by
// themselves every 5 s until the player drags them. Shown once every picture
// has answered, loaded or failed, so one broken picture cannot hold it back.
class PopupBanner : public ContentGeneral {
public:
    static constexpr double widthBanner = 904, heightBanner = 500;
    static constexpr int OPEN_IAP = 1000;
    static constexpr double _intervalTime = 5000;

    PopupBanner(IPreloader* hub, PopupManager* manager);
    ~PopupBanner() override;
    void addDataBanner(const QJsonArray& list);
    // Run once every picture has answered (the layer shows the popup then).
    std::function<void()> cbBannerAfterLoad;
    void run();
    void stop();
    int indexPages() const;
    void cbShowComplete() override;
    void cbHideStart() override;

    std::shared_ptr<platform::PageIndicator> pages;
    std::shared_ptr<platform::ScrollContainer> container;
    std::vector<std::shared_ptr<platform::ImageLoader>> pictures;
    QJsonArray dataBanner;
    int _countLoaded = 0;
    int _countAnswered = 0;
    platform::TimerId _intervalId = 0;
    bool stoppedByDrag = false;

protected:
    void teardown() override;

private:
    void onPictureAnswered(bool loaded);
    void onTap(const QString& key);
    bool m_presented = false;
};

} // namespace mirvo::lobby
