/*
 * Builds a full-screen popup with a header, four column titles and a scrolling list of users,
 * placing the columns by design coordinates that AppInfo maps to the screen. The constructor makes
 * the fixed parts. Each cbShowStart rebuilds the rows from AppData::listUserOnline and then
 * empties that shared array, so it has to be filled again before the next showing. If it is empty
 * and a player is signed in, that player becomes the single row. Scrolling runs cullRows.
 */
#include "lobby/popup/popupuseronline/PopupUserOnline.h"

#include "general/contract/IPreloader.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/AvatarGIF.h"
#include "lobby/button/ButtonUI.h"
#include "lobby/data/AppData.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Texture.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>

#include <algorithm>

namespace mirvo::lobby {

namespace json = platform::json;

QStringList PopupUserOnline::columnTitles(const QString& lang)
{
    if (lang == QLatin1String("km"))
        return {QStringLiteral("លេខលំដាប់"), QStringLiteral("អ្នក\u200bប្រើ"), QStringLiteral("Vip"),
                QStringLiteral("ទ្រព្យសកម្មដែលមានស្រាប់")};
    if (lang == QLatin1String("my"))
        return {QStringLiteral("အညွှန်း"), QStringLiteral("အသုံးပြုသူကို"), QStringLiteral("Vip"),
                QStringLiteral("ရှိပြီးသားပိုင်ဆိုင်မှုများ")};
    if (lang == QLatin1String("ph"))
        return {"Numero", "Gumagamit", "Vip", "Umiiral na mga ari-arian"};
    if (lang == QLatin1String("vi"))
        return {QStringLiteral("Số thứ tự"), QStringLiteral("Người chơi"), "Vip", QStringLiteral("Tài sản hiện có")};
    return {"Index", "User", "Vip", "Existing wealth"};
}

namespace {
// Design x of the four columns, each title centred over its column.
const double COLUMN_X[] = {88, 250, 820, 1000};
// Widths are used unmapped, while the x positions above go through getPointPositionToScreen.
const double TITLE_W[] = {160, 300, 160, 260};
} // namespace

PopupUserOnline::PopupUserOnline(IPreloader* preloader, PopupManager* manager) : ContentGeneral(preloader, manager)
{
    id = JsonKeys::ID_POPUP_USERONLINE;
    isShowTitle = false;
    // The popup sits 10 higher than its layer; the background is made 10 taller so that it still
    // reaches the bottom edge.
    setY(-10);
    AppInfo& app = AppInfo::getInstance();
    const QPointF screen = app.getPointPositionToScreen(1280, 720);
    // Kept for the row plates, which are made later in _initContent.
    m_width = screen.x();
    auto bg = kit::image(assetManager, "bg-popup-fullscreen");
    bg->setWidth(screen.x());
    bg->setHeight(screen.y() + 10);
    addChild(bg);
    auto header = kit::image(assetManager, "lobby-bg-header");
    header->setWidth(screen.x());
    header->setHeight(90);
    addChild(header);
    auto titleImage = kit::image(assetManager, "localize-title-useronline");
    titleImage->alignPivot();
    titleImage->setPosition(screen.x() / 2, 48);
    addChild(titleImage);
    btnBack = std::make_shared<ButtonUI>(assetManager ? assetManager->getTexture("btn-back") : nullptr, nullptr, nullptr,
                                         nullptr, [this] {
                                             if (popupManager)
                                                 popupManager->hidePopup();
                                         });
    btnBack->setPosition(60, 50);
    addChild(btnBack);
    auto strip = std::make_shared<platform::Sprite>();
    auto stripBack = kit::image(assetManager, "popup-useronline/bg-title-top");
    stripBack->setScale9Grid(QRectF(20, 10, 20, 20));
    stripBack->setWidth(screen.x());
    stripBack->setHeight(65);
    strip->addChild(stripBack);
    strip->setY(90);
    for (int i = 0; i < 4; ++i) {
        auto t = kit::fitText(TITLE_W[i], 55);
        const double x = app.getPointPositionToScreen(COLUMN_X[i], 0).x();
        // Title 1 starts at its column's x because the names below it are left-aligned; the others
        // are centred. On an unscaled screen title 0 starts at 88 - 160 / 2 = 8.
        t->setPosition(i == 1 ? x : x - TITLE_W[i] / 2, 5);
        strip->addChild(t);
        titles.push_back(t);
    }
    addChild(strip);
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(screen.x(), 555);
    scroll->setY(155);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { cullRows(); });
    addChild(scroll);
    // The titles were created without text, so this first call fills them in. The event is not
    // used, which makes nullptr fine here.
    onUpdateLanguage(nullptr);
    doneInit = true;
}

void PopupUserOnline::onUpdateLanguage(platform::Event*)
{
    const QStringList texts = columnTitles(AppInfo::getInstance().getKeyLanguage());
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    const QColor yellow(0xFD, 0xFF, 0x5D);
    // Only the titles change here. Rows already built keep the VIP label art of the language they
    // were made in.
    for (int i = 0; i < int(titles.size()); ++i) {
        titles[size_t(i)]->setText(texts.value(i));
        const QString font = lang == QLatin1String("km") ? kit::KHMER : lang == QLatin1String("my") ? kit::MYANMAR : kit::LATIN;
        titles[size_t(i)]->setFormat(*kit::format(font, font == kit::LATIN ? 26 : 22, yellow, i == 1 ? "left" : "center"));
    }
}

void PopupUserOnline::cbShowStart()
{
    _initContent();
}

void PopupUserOnline::_initContent()
{
    AppInfo& app = AppInfo::getInstance();
    UserInfo* me = preloader ? preloader->userInfo() : nullptr;
    if (AppData::listUserOnline.isEmpty() && app.hasLogin() && me)
        AppData::listUserOnline.append(QJsonObject{{"Index", 1},
                                                   {"DisplayName", me->DisplayName()},
                                                   {"TotalXu", me->Coin()},
                                                   {"VipLevel", me->VipLevel()},
                                                   {"Avatar", me->rawAvatar()},
                                                   {"userId", me->UserID()}});
    for (auto& r : rows)
        r->removeFromParent(true);
    rows.clear();
    const bool vi = app.getKeyLanguage() == app.LANG_CODE_VIETNAM();
    int p = 0;
    for (const QJsonValue& v : AppData::listUserOnline) {
        const QJsonObject u = v.toObject();
        auto row = std::make_shared<platform::Sprite>();
        row->setTouchGroup(true);
        // Plates are 4 shorter than the row step, which leaves a gap between neighbours.
        auto plate = kit::panel(assetManager, "popup-useronline/bg-row", m_width, ROW_HEIGHT - 4, QRectF(20, 20, 20, 36));
        row->addChild(plate);
        // An Index that does not read as an integer leaves the place blank instead of showing 0.
        auto place = kit::fitText(120, 60, ReplyValue::integer(u.value("Index")) ? QString::number(*ReplyValue::integer(u.value("Index"))) : QString());
        place->setFormat(*kit::format(kit::LATIN, 22));
        place->setPosition(app.getPointPositionToScreen(88, 0).x() - 60, 8);
        row->addChild(place);
        const double avatarX = app.getPointPositionToScreen(250, 0).x();
        auto avatar = std::make_shared<AvatarGIF>(preloader, QString(),
                                                  assetManager ? assetManager->getTexture("avatar-default-lobby") : nullptr,
                                                  60, 60, true);
        avatar->forceLoadPNG = true;
        avatar->setPosition(avatarX, 8);
        row->addChild(avatar);
        avatar->load(u.value("Avatar").toString());
        auto frame = kit::image(assetManager, "popup-ranking/frame-out-top");
        frame->setWidth(70);
        frame->setHeight(70);
        // The frame is 10 larger than the 60 x 60 avatar and starts 5 to the left and 5 above it,
        // giving an even border.
        frame->setPosition(avatarX - 5, 3);
        frame->setTouchable(false);
        row->addChild(frame);
        const QString name = u.value("DisplayName").toString();
        auto nameText = kit::fitText(380, 60, name);
        kit::styleByScript(*nameText, name, kit::styles(22, 22, 22, QColor(0xFF, 0xD0, 0x2D), "left"));
        nameText->setPosition(avatarX + 80, 8);
        row->addChild(nameText);
        // The level becomes part of a texture name, so it is held to 0..11: 15 is drawn as 11, and
        // a missing or unreadable level as 0.
        const int level = std::clamp(ReplyValue::int32(u.value("VipLevel")).value_or(0), 0, 11);
        auto badge = kit::image(assetManager, "vip" + QString::number(level));
        badge->setScale(0.5);
        const double vipX = app.getPointPositionToScreen(820, 0).x();
        // The drawn height is the texture's height times the 0.5 scale. A badge texture 100 high
        // gives 50 and is placed at (80 - 50) / 2 = 15; without a texture the height counts as 0.
        const double badgeH = badge->texture() ? badge->texture()->height() * 0.5 : 0;
        badge->setPosition(vipX - 70, (ROW_HEIGHT - badgeH) / 2);
        row->addChild(badge);
        auto levelText = kit::image(assetManager, (vi ? "localize-text-vip-vi" : "localize-text-vip") + QString::number(level));
        levelText->setPosition(vipX - 10, (ROW_HEIGHT - levelText->height()) / 2);
        row->addChild(levelText);
        const double coinX = app.getPointPositionToScreen(1000, 0).x();
        auto coin = kit::image(assetManager, "spine-coin_00");
        coin->setScale(0.45);
        const double coinH = coin->texture() ? coin->texture()->height() * 0.45 : 0;
        coin->setPosition(coinX - 90, (ROW_HEIGHT - coinH) / 2);
        row->addChild(coin);
        auto coins = kit::fitText(220, 60, StringUtils::formatCoin(ReplyValue::number(u.value("TotalXu")).value_or(0)));
        coins->setFormat(*kit::format(kit::LATIN, 22, Qt::white, "left"));
        coins->setPosition(coinX - 40, 8);
        row->addChild(coins);
        // p counts the rows placed so far, so they stand at 0, 80, 160 and so on.
        row->setY(ROW_HEIGHT * p++);
        scroll->addContent(row);
        rows.push_back(row);
    }
    // Each filling of the list is shown once.
    AppData::listUserOnline = QJsonArray();
}

void PopupUserOnline::cullRows()
{
    // The height must stay equal to the one given to scroll in the constructor. At a scroll
    // position of 200 the row at 80 lands at -120 and is hidden, the one at 160 lands at -40 and
    // stays partly in view, and the one at 800 lands at 600 and is hidden.
    const double top = scroll->verticalScrollPosition(), height = 555;
    for (auto& r : rows) {
        const double y = r->y() - top;
        r->setVisible(!(y < -ROW_HEIGHT || y > height));
    }
}

void PopupUserOnline::teardown()
{
    // The button's handler captures this popup, so the button is destroyed along with it.
    if (btnBack)
        btnBack->destroy();
    rows.clear();
}

} // namespace mirvo::lobby
