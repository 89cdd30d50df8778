#include "lobby/popup/popupbanner/PopupBanner.h"

#include "general/contract/IPopupWeb.h"
#include "general/contract/IPreloader.h"
#include "lobby/keys/JsonKeys.h"
#include "general/contract/WebReply.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "general/widgets/ButtonUtils.h"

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
        if (page >= 0 && page < dataBanner.size() && pages->selectedIndex() != page)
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
    });
    addChild(pages);
    doneInit = true;
}

PopupBanner::~PopupBanner() { stop(); }

void PopupBanner::addDataBanner(const QJsonArray& list)
{
    dataBanner = list;
    if (list.isEmpty())
        return;
    pages->setPageCount(int(list.size()));
    for (const QJsonValue& v : list) {
        const QJsonObject banner = v.toObject();
        auto picture = std::make_shared<platform::ImageLoader>();
        picture->setWidth(widthBanner);
        picture->setHeight(heightBanner);
        picture->setScaleContent(true);
        picture->setName(banner.value("k").toVariant().toString());
        picture->addEventListener(platform::Event::COMPLETE, m_guard.wrap([this](platform::Event&) { onPictureAnswered(true); }));
        picture->addEventListener(platform::ImageLoader::IO_ERROR,
                                  m_guard.wrap([this](platform::Event&) { onPictureAnswered(false); }));
        const QString name = picture->name();
        // A swipe to the next page is the container's: its claim cancels the press.
        ButtonUtils::addTap(picture, [this, name] { onTap(name); });
        picture->setSource(banner.value("i").toString());
        container->addContent(picture);
        pictures.push_back(picture);
    }
    pages->setSelectedIndex(0);
    pages->validate();
    pages->setX((widthBanner - pages->groupWidth()) / 2);
    run();
}

void PopupBanner::onPictureAnswered(bool loaded)
{
    ++_countAnswered;
    if (loaded)
        ++_countLoaded;
    // Every picture has answered: a broken one does not hold the others back.
    if (_countAnswered >= dataBanner.size() && !m_presented && cbBannerAfterLoad) {
        m_presented = true;
        cbBannerAfterLoad();
    }
}

void PopupBanner::run()
{
    if (pictures.size() <= 1 || _intervalId != 0 || stoppedByDrag)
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
    for (const QJsonValue& v : dataBanner) {
        const QJsonObject banner = v.toObject();
        if (banner.value("k").toVariant().toString() != key)
            continue;
        // A banner without a whole action number does nothing.
        const int at = ReplyValue::int32(banner.value("at")).value_or(-1);
        const QString path = banner.value("d").toVariant().toString();
        if (at == OPEN_IAP) {
            if (popupManager)
                popupManager->showPopupBuyIAP();
        } else if (at >= 100 && at <= 999 && !path.isEmpty() && preloader) {
            const QString url = preloader->getConfigData().value("OUT_LINK").toObject().value("ArticleHost").toString() + path;
            if (kit::isOpenableLink(url))
                if (IPopupWeb* web = preloader->popupWeb())
                    web->show(url);
        }
        return;
    }
}

void PopupBanner::cbShowComplete() { pages->setVisible(true); }

void PopupBanner::cbHideStart() { stop(); }

void PopupBanner::teardown()
{
    stop();
    cbBannerAfterLoad = nullptr;
    for (auto& p : pictures)
        p->removeEventListeners();
    pictures.clear();
}

} // namespace mirvo::lobby
