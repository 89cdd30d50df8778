#pragma once

#include "platform/display/DelayedCall.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonValue>

namespace mirvo {
class IPreloader;
}

namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

// The footer's banner pager: one picture per page, side by side in a view
// that snaps to whole pages; it moves on by itself every few seconds and the
// player may drag it. Pages wholly outside the view are hidden while it
// scrolls. A tap on a page does nothing.
class Banner : public platform::LayoutGroup {
public:
    static constexpr double ADVANCE_SECONDS = 0.5;
    static constexpr double REWIND_SECONDS = 0.25;

    explicit Banner(IPreloader* preloader, double intervalTime = 3);
    ~Banner() override;

    void setSize(double width, double height);
    // The first list builds the pages; later ones apply only their
    // difference ([new or changed, removed]); without one they change nothing.
    void updateData(const QJsonArray& data, const QJsonValue& diffArr = QJsonValue());
    void addBanner(const QString& url);
    void show();
    void hide();
    void run();
    void onUpdateLanguage();
    void dispose() override;

    std::shared_ptr<platform::ScrollContainer> scrollContainer;
    int currentIndex = -1;
    // -1 while no auto-advance runs.
    int intervalId() const { return _interval ? _intervalId : -1; }
    double intervalTime() const { return _intervalTime; }
    int pageCount() const;
    // The pages in order (their names are the picture addresses).
    std::vector<std::shared_ptr<platform::ImageLoader>> pages() const;
    const QJsonArray& heldList() const { return _data; }

private:
    void step();
    void onScroll();
    void onScrollRest();
    void removePage(const std::shared_ptr<platform::ImageLoader>& page);
    void removeAllPages();
    void closeUp();
    std::shared_ptr<platform::ImageLoader> pageFor(const QString& url) const;

    IPreloader* _preloader = nullptr;
    platform::AssetManager* _assetManager = nullptr;
    double _intervalTime = 3;
    int _intervalId = -1;
    platform::DelayedCallPtr _interval;
    std::shared_ptr<platform::Sprite> _layerBase;
    QJsonArray _data;
    bool _hasList = false;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
