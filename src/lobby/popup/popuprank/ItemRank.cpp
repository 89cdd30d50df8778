#include "lobby/popup/popuprank/ItemRank.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/utils/Utilities.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"

#include <set>

namespace mirvo::lobby {

namespace {
const QStringList FLAG_CODES{"vi", "en", "km", "my", "ph"};
} // namespace

std::optional<int> ItemRank::wholeNumber(const QJsonValue& v)
{
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    return ReplyValue::int32(v);
}

ItemRank::ItemRank(IPreloader* hub, int itemIndex) : index(itemIndex), m_hub(hub)
{
    setSize(WIDTH, HEIGHT);
    bg = kit::image(hub, "popup-ranking/bg-item");
    bg->setWidth(WIDTH);
    bg->setHeight(HEIGHT);
    bg->setVisible(false);
    addChild(bg);
    icon = kit::image(hub, "popup-ranking/icon-top-1");
    icon->setVisible(false);
    addChild(icon);
    number = kit::field(80, HEIGHT, "-", kit::format("UTM Swiss CondensedBold", 30));
    number->setPosition(55 - 40, 0);
    number->setVisible(false);
    addChild(number);

    avatarGIF = AvatarGIF::create(hub, QString(), kit::texture(hub, "avatar-default-lobby"), 50, 50, true);
    avatarGIF->setPosition(145 - 25, (HEIGHT - 50) / 2);
    addChild(avatarGIF);
    frame = kit::image(hub, "popup-ranking/frame-out-top");
    frame->setScale(0.8);
    frame->alignPivot();
    frame->setPosition(145, HEIGHT / 2);
    frame->setTouchable(false);
    addChild(frame);
    badge = kit::image(hub, "vip11");
    badge->setScale(0.3);
    badge->alignPivot();
    badge->setPosition(145 + 20, HEIGHT / 2 + 16);
    addChild(badge);

    name = kit::field(300, HEIGHT, QString(), kit::format("UTM Swiss Condensed", 20, QColor(0xFF, 0xD0, 0x2D), "left"));
    name->setPosition(215, 0);
    addChild(name);
    auto coinBox = kit::image(hub, "popup-ranking/bg-item-coin");
    coinBox->alignPivot();
    coinBox->setPosition(720, HEIGHT / 2);
    addChild(coinBox);
    auto coin = kit::image(hub, "spine-coin_00");
    coin->setScale(0.45);
    coin->alignPivot();
    coin->setPosition(720 - coinBox->width() / 2 + 18, HEIGHT / 2);
    addChild(coin);
    amount = kit::field(std::max(coinBox->width() - 50, 10.0), HEIGHT, "0", kit::format("UTM Swiss Condensed", 24));
    amount->setPosition(720 - coinBox->width() / 2 + 38, 0);
    addChild(amount);
}

ItemRank::~ItemRank() { AvatarGIF::removeFromLoadQueue(avatarGIF.get()); }

void ItemRank::setRank(int id)
{
    if (id >= 1 && id <= 3) {
        icon->setTexture(kit::texture(m_hub, QStringLiteral("popup-ranking/icon-top-%1").arg(id)));
        icon->readjustSize();
        icon->alignPivot();
        icon->setPosition(55, HEIGHT / 2);
        icon->setVisible(true);
        number->setVisible(false);
    } else {
        number->setText(id == -1 ? QStringLiteral("-") : QString::number(id));
        number->setVisible(true);
        icon->setVisible(false);
    }
}

void ItemRank::setBadge(int level)
{
    badge->setTexture(kit::texture(m_hub, QStringLiteral("vip%1").arg(std::clamp(level, 0, 11))));
    badge->readjustSize();
    badge->alignPivot();
}

void ItemRank::setFlag(const QString& raw)
{
    QString code = raw.isEmpty() ? AppInfo::getInstance().LANG_CODE_VIETNAM() : raw;
    if (!FLAG_CODES.contains(code))
        code = "vi";
    flagCode = code;
    if (flag) {
        platform::Juggler::main().remove(flag->asAnimatable().get());
        flag->removeFromParent(true);
    }
    std::vector<platform::TexturePtr> frames;
    if (platform::AssetManager* assets = m_hub ? m_hub->assetManager() : nullptr)
        frames = assets->getTextures(code + "_");
    flag = std::make_shared<platform::MovieClip>(frames, 30);
    flag->setLoop(true);
    flag->setTouchable(false);
    flag->setPosition(badge->x() - flag->width() / 2, 2);
    addChild(flag);
    flag->play();
    platform::Juggler::main().add(flag->asAnimatable());
}

void ItemRank::setAvatarOrPicture(const QString& url, bool queued)
{
    if (url.isEmpty() || url.contains("defaultavatar")) {
        // A picture of the assets, chosen at random; it takes no place in the queue.
        AvatarGIF::removeFromLoadQueue(avatarGIF.get());
        std::vector<platform::TexturePtr> pictures;
        if (platform::AssetManager* assets = m_hub ? m_hub->assetManager() : nullptr)
            pictures = assets->getTextures("img/avatar_image_");
        platform::TexturePtr t = pictures.empty()
                                     ? kit::texture(m_hub, "avatar-default-lobby")
                                     : pictures.at(size_t(Utilities::randomRange(0, double(pictures.size() - 1))));
        avatarGIF->setUrl(QString());
        avatarGIF->defaultAvatar->setSource(t);
        avatarGIF->isLoaded = true;
        return;
    }
    const QString mapped = AppInfo::getInstance().getMappedAvatar(url);
    if (avatarGIF->url() != mapped) {
        avatarGIF->isLoaded = false;
        avatarGIF->setUrl(mapped);
    }
    if (!queued)
        avatarGIF->load(mapped);
}

void ItemRank::updateData(const QJsonObject& e)
{
    const int id = wholeNumber(e.value("id")).value_or(0); // no place: no rank shown
    bg->setTexture(kit::texture(m_hub, id == 1 ? "popup-ranking/bg-item" : "popup-ranking/bg-item-other"));
    bg->setVisible(true);
    setRank(id);
    setBadge(wholeNumber(e.value("vlv")).value_or(0));
    const QColor gold(0xFF, 0xD0, 0x2D);
    const QString dn = e.value("dn").toVariant().toString();
    Localize::fixLocalizeLabelByNickName(*name, dn, kit::format("UTM Swiss Condensed", 20, gold, "left"),
                                         kit::format("KhmerOS", 18, gold, "left"),
                                         kit::format("Padauk", 20, gold, "left"));
    name->setText(dn);
    userId = wholeNumber(e.value("ui")).value_or(0);
    setAvatarOrPicture(e.value("au").toString(), true);
    amount->setText(StringUtils::formatCoin(ReplyValue::number(e.value("ec")).value_or(0)));
    setFlag(e.value("ctry").toString());
}

void ItemRank::updateMyRankInfo(const QJsonObject& e)
{
    bg->setVisible(false);
    setAvatarOrPicture(e.value("au").toString(), false);
    setRank(wholeNumber(e.value("id")).value_or(0));
    setBadge(wholeNumber(e.value("vlv")).value_or(0));
    QString dn = e.value("dn").toVariant().toString();
    if (dn.isEmpty())
        if (UserInfo* user = m_hub ? m_hub->userInfo() : nullptr)
            dn = user->DisplayName();
    Localize::fixLocalizeLabelByNickName(*name, dn, kit::format("UTM Swiss Condensed", 20, Qt::white, "left"),
                                         kit::format("KhmerOS", 18, Qt::white, "left"),
                                         kit::format("Padauk", 20, Qt::white, "left"));
    name->setText(dn);
    userId = wholeNumber(e.value("ui")).value_or(0);
    amount->setText(StringUtils::formatCoin(ReplyValue::number(e.value("uc")).value_or(0)));
    setFlag(e.value("ctry").toString());
}

void ItemRank::setShown(bool on)
{
    setVisible(on);
    if (on && !avatarGIF->url().isEmpty())
        AvatarGIF::addToLoadQueue(avatarGIF);
    else if (!on)
        AvatarGIF::removeFromLoadQueue(avatarGIF.get());
}

void ItemRank::destroy()
{
    AvatarGIF::removeFromLoadQueue(avatarGIF.get());
    if (flag)
        platform::Juggler::main().remove(flag->asAnimatable().get());
    removeChildren(0, -1, true);
}

// --- the list -------------------------------------------------------------------------

PanelListRanks::PanelListRanks(IPreloader* hub) : m_hub(hub)
{
    setSize(ItemRank::WIDTH, 40 + VIEW_HEIGHT);
    const QString lang = kit::language();
    QStringList texts{"Rank", "Infomation user", "Coin"};
    if (lang == "km")
        texts = {QStringLiteral("កន្លែង"), QStringLiteral("ព័ត៌មានអ្នកលេង"), "Coin"};
    else if (lang == "my")
        texts = {QStringLiteral("အဆင့်"), QStringLiteral("သတင်းအချက်အလက်"), "Coin"};
    else if (lang == "ph")
        texts = {"Ranggo", "Impormasyon", "Coin"};
    else if (lang == "vi")
        texts = {QStringLiteral("Hạng"), QStringLiteral("Thông tin người chơi"), "Xu"};
    const QColor c(0xFD, 0xFF, 0x5D);
    const double centres[] = {55, 200, 720};
    const double widths[] = {110, 260, 240};
    for (int i = 0; i < 3; ++i) {
        auto h = kit::field(widths[i], 30, texts.at(i), kit::format("UTM Swiss Condensed", 22, c));
        Localize::fixFontLocalizeLabel(*h, kit::format("UTM Swiss Condensed", 22, c), kit::format("KhmerOS", 22, c),
                                       kit::format("Padauk", 22, c));
        h->setX(centres[i] - widths[i] / 2);
        Localize::alignTextByLang(*h, 16 - 15, 16 - 15, 20 - 15);
        addChild(h);
        headings.push_back(h);
    }
    list = std::make_shared<platform::ScrollContainer>();
    list->setSize(ItemRank::WIDTH, VIEW_HEIGHT);
    list->setY(40);
    list->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    list->setClipContent(true);
    addChild(list);
}

void PanelListRanks::updateData(const QJsonArray& rows)
{
    if (noData)
        noData->setVisible(false);
    AvatarGIF::stopLoadingQueue();
    for (auto& row : shown)
        row->removeFromParent();
    shown.clear();
    // A row's view is its player's from an earlier tab; a row without a
    // player id, or whose id an earlier row of this list took, gets a view of
    // its place, so no two rows ever share one.
    std::set<int> taken;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QJsonObject e = rows.at(i).toObject();
        const std::optional<int> uid = ItemRank::wholeNumber(e.value("ui"));
        const bool own = uid && taken.insert(*uid).second;
        if (!own && placeViews.size() <= std::size_t(i))
            placeViews.resize(std::size_t(i) + 1);
        std::shared_ptr<ItemRank>& view = own ? views[*uid] : placeViews[std::size_t(i)];
        if (!view)
            view = std::make_shared<ItemRank>(m_hub, i);
        view->setPosition(0, i * ItemRank::HEIGHT);
        view->updateData(e);
        view->avatarGIF->forceLoadPNG = i >= 3;
        view->setVisible(true);
        if (i < 6 && !view->avatarGIF->url().isEmpty())
            AvatarGIF::addToLoadQueue(view->avatarGIF);
        list->addContent(view);
        shown.push_back(view);
    }
    list->setVerticalScrollPosition(0);
    AvatarGIF::startLoadingQueue();
    if (!m_handlers) {
        m_handlers = true;
        list->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { cull(); });
        list->addEventListener(platform::ScrollContainer::SCROLL_START, [](platform::Event&) { AvatarGIF::stopLoadingQueue(); });
        list->addEventListener(platform::ScrollContainer::SCROLL_END, [](platform::Event&) { AvatarGIF::startLoadingQueue(); });
    }
    cull();
}

void PanelListRanks::cull()
{
    const double top = list->verticalScrollPosition();
    for (auto& row : shown) {
        const double y = row->y() - top;
        row->setShown(!(y < -ItemRank::HEIGHT || y > VIEW_HEIGHT));
    }
}

void PanelListRanks::updateNoData()
{
    if (!noData) {
        noData = kit::field(600, 40, QString(), kit::format("UTM Swiss Condensed", 22));
        Localize::fixFontLocalizeLabel(*noData, kit::format("UTM Swiss Condensed", 22), kit::format("KhmerOS", 22),
                                       kit::format("Padauk", 22));
        addChild(noData);
    }
    AvatarGIF::stopLoadingQueue();
    for (auto& row : shown)
        row->removeFromParent();
    shown.clear();
    ILanguageManager* texts = m_hub ? m_hub->languageManager() : nullptr;
    noData->setText(texts ? texts->textGame("key_text_nodata") : QStringLiteral("key_text_nodata"));
    noData->setPosition(groupWidth() / 2 - 20 - 300, groupHeight() / 2 - 20);
    noData->setVisible(true);
}

void PanelListRanks::destroy()
{
    AvatarGIF::stopLoadingQueue();
    if (list)
        list->removeEventListeners();
    for (auto& [id, view] : views)
        view->destroy();
    views.clear();
    for (auto& view : placeViews)
        if (view)
            view->destroy();
    placeViews.clear();
    shown.clear();
    removeChildren(0, -1, true);
}

} // namespace mirvo::lobby
