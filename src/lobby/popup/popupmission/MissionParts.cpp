/*
 * Builds the parts of the mission popup: the column of tabs, the list of missions with their claim
 * buttons, and the celebration of an award. The tab column and the mission list rebuild their rows
 * from server records in updateData, and tab taps leave through callbacks. A mission row reads the
 * current tab from the popup's dataTitleMission, so that record has to be set before the rows are
 * filled. A claim goes from ItemMission::onReceive to the server, and its reply updates the
 * balance, then the popup's status, then starts the celebration. Callbacks that may outlive a part
 * go through its guard or hold weak pointers.
 */
#include "lobby/popup/popupmission/MissionParts.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/data/TextureCache.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/popupmission/PopupMission.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Juggler.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

// Hides the rows that lie wholly outside the container, with bounds taken in the container's own
// space. For a row 100 high, a top of -101 hides it, while -100, just touching the edge, still
// counts as inside. The rows stay in place, and a later call shows them again.
void cullRows(platform::ScrollContainer& container, const std::vector<platform::DisplayObjectPtr>& rows)
{
    const double cw = container.width(), ch = container.height();
    for (const auto& row : rows) {
        const QRectF r = row->getBounds(&container);
        const bool outside = r.top() < -r.height() || r.top() > ch || r.left() < -r.width() || r.left() > cw;
        row->setVisible(!outside);
    }
}

// --- tab rows ----------------------------------------------------------------------

ItemTabMission::ItemTabMission(IPreloader* hub, PopupMission*) : m_hub(hub)
{
    platform::TexturePtr highlight = kit::texture(hub, QStringLiteral("tab-highlight"));
    // Without the highlight picture the tab still gets a size, which the column needs to stack its
    // rows.
    m_w = highlight ? highlight->width() : 240;
    m_h = highlight ? highlight->height() : 88;
    m_skin = std::make_shared<platform::Image>(highlight);
    m_skin->setTouchable(false);
    addChild(m_skin);
    // The not-selected skin: an invisible quad that still takes the touch.
    auto hit = std::make_shared<platform::Quad>(m_w, m_h, Qt::black);
    // The skin and the title take no touch, so this quad, placed below them, is what receives the
    // tap on the whole area of the tab.
    hit->setAlpha(0);
    addChildAt(hit, 0);
    title = std::make_shared<platform::TextField>(m_w, m_h, QString(), kit::format(QStringLiteral("UTM Swiss Condensed"), 24));
    title->setWordWrap(true);
    title->setTouchable(false);
    addChild(title);
    // The pivot is the middle, so the column has to position a tab by its centre.
    setPivot(m_w / 2, m_h / 2);
    setEnabled(false);
    // A vertical drag past the limit is the column's (its claim cancels the press).
    ButtonUtils::addTap(this, [this] {
        if (cbOnTouch)
            cbOnTouch(this);
    });
}

// The name is put in capitals before the font is chosen, because the choice is given the same text
// that is shown.
void ItemTabMission::updateData(const QJsonObject& record)
{
    data = record;
    const QString name = record.value("tn").toString().toUpper();
    title->setText(name);
    const auto en = kit::format(QStringLiteral("UTM Swiss Condensed"), 24);
    if (kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM())
        title->setFormat(en);
    else
        Localize::fixLocalizeLabelByNickName(*title, name, en, kit::format(Localize::FONT_KM, 22),
                                             kit::format(Localize::FONT_MY, 24));
}

// Enabled means selected here. A selected tab shows the highlight and takes no touch, so tapping
// it again does not load it again.
void ItemTabMission::setEnabled(bool selected)
{
    m_enabled = selected;
    m_skin->setVisible(selected);
    setTouchable(!selected);
}

// --- tab column ---------------------------------------------------------------------

PanelListTabMission::PanelListTabMission(IPreloader* hub, PopupMission* popup) : m_hub(hub), m_popup(popup)
{
    auto bg = kit::image(hub, QStringLiteral("bg-tab-left"));
    m_w = bg->width();
    m_h = AppInfo::getInstance().getPointPositionToScreen(0, bg->height()).y();
    bg->setHeight(m_h);
    addChild(bg);
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(m_w, m_h);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    // Up to the limit a drag is still a row's tap.
    scroll->setMinimumDragDistance(ItemTabMission::DRAG_LIMIT + 0.5);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        // The braces build a vector of base class pointers from the typed rows, as cullRows
        // expects.
        cullRows(*scroll, {rows.begin(), rows.end()});
    });
    addChild(scroll);
}

// Rebuilds the whole column and selects the first tab. That selection only changes the look:
// cbOnTouchItem is not called for it.
void PanelListTabMission::updateData(const QJsonArray& list)
{
    for (auto& row : rows)
        row->removeFromParent(true);
    rows.clear();
    for (int i = 0; i < list.size(); ++i) {
        auto row = std::make_shared<ItemTabMission>(m_hub, m_popup);
        row->updateData(list.at(i).toObject());
        // The x sum comes to half the column width, since the pivot is the tab's centre. With tabs
        // 88 high the centres lie at 44, 132, 220 and so on.
        row->setPosition(row->rowWidth() / 2 + (m_w - row->rowWidth()) / 2, i * row->rowHeight() + row->rowHeight() / 2);
        row->cbOnTouch = [this](ItemTabMission* r) {
            if (cbOnTouchItem)
                cbOnTouchItem(r);
        };
        scroll->addContent(row);
        rows.push_back(row);
    }
    updateStatusItem();
}

// Without an argument it selects the first tab and leaves the others as they are, which suits
// freshly built rows, as these start unselected. With one, exactly the given tab is selected; a
// pointer that is not among the rows unselects them all.
void PanelListTabMission::updateStatusItem(ItemTabMission* selected)
{
    if (!selected) {
        if (!rows.empty())
            rows.front()->setEnabled(true);
        return;
    }
    for (auto& row : rows)
        row->setEnabled(row.get() == selected);
}

void PanelListTabMission::dispose()
{
    for (auto& row : rows)
        row->removeFromParent(true);
    rows.clear();
    removeChildren(0, -1, true);
}

// --- mission rows ---------------------------------------------------------------------

ItemMission::ItemMission(IPreloader* hub, PopupMission* popup, double width) : m_hub(hub), m_popup(popup), m_w(width)
{
    auto bg = kit::image(hub, QStringLiteral("popup-mission/bg-item-mission"));
    m_h = bg->height();
    bg->setWidth(m_w);
    addChild(bg);

    title = kit::languageField(m_w - 192 - 240, 40, QString(), QStringLiteral("UTM Swiss Condensed"), 24, 20, 24, Qt::white,
                          QStringLiteral("left"));
    title->setPosition(192, 26 - 20);
    addChild(title);

    btnGet = std::make_shared<platform::Sprite>();
    m_btnSkin = kit::image(hub, QStringLiteral("popup-mission/btn-gray"));
    btnGet->addChild(m_btnSkin);
    btnLabel = kit::languageField(m_btnSkin->width(), m_btnSkin->height(), QString(), QStringLiteral("UTM Swiss CondensedBold"), 24,
                             20, 24);
    btnGet->addChild(btnLabel);
    // Centred pivot; the position below then leaves 28 units between the button and the right edge
    // of the row.
    btnGet->setPivot(m_btnSkin->width() / 2, m_btnSkin->height() / 2);
    btnGet->setPosition(m_w - 28 - m_btnSkin->width() / 2, m_h / 2);
    btnGet->setName(QStringLiteral("btnGet"));
    ButtonUtils::addTouchEffect(btnGet, m_guard.wrap([this](platform::TouchEvent&) { onReceive(); }));
    addChild(btnGet);
}

// Stops the wrapped touch and loader callbacks, which hold a plain pointer to this row.
ItemMission::~ItemMission() { m_guard.invalidate(); }

// Fills a new row: title, tab icon, awards, then the button state. PanelListMission::updateData
// makes a row for each record and calls this on it before adding it to the scroll container.
void ItemMission::updateData(const QJsonObject& record)
{
    data = record;
    title->setText(record.value("tln").toString());
    // The tab's icon, from the shared cache when it holds it.
    const QString url = m_popup ? m_popup->dataTitleMission.value("tic").toString() : QString();
    icon = std::make_shared<platform::ImageLoader>();
    icon->setTouchable(false);
    // The pivot depends on the picture's size, so this runs at once for a cached texture but only
    // after loading for a URL.
    auto place = [this] {
        icon->setPivot(icon->width() / 2, icon->height() / 2);
        icon->setPosition(38 + icon->width() / 2, m_h / 2);
    };
    if (platform::TexturePtr cached = url.isEmpty() ? nullptr : AppData::textureCache().get(url)) {
        icon->setSource(cached);
        place();
    } else if (!url.isEmpty()) {
        // The listeners are attached before the source is set, so that a load which ends at once
        // is not missed. The loaded texture goes into the shared cache, where rows built later
        // with the same URL find it.
        icon->addEventListener(platform::Event::COMPLETE, m_guard.wrap([this, place, url](platform::Event&) {
            if (icon->texture())
                AppData::textureCache().add(url, icon->texture());
            place();
        }));
        icon->addEventListener(platform::ImageLoader::IO_ERROR, m_guard.wrap([this](platform::Event&) {
            icon->setSource(platform::TexturePtr());
        }));
        icon->setSource(url);
    }
    addChild(icon);

    listAward.clear();
    for (const QJsonValue& v : record.value("caw").toArray()) {
        const QJsonObject a = v.toObject();
        // An award of no known kind is -1; one without a value gives nothing.
        listAward.emplace_back(ReplyValue::int32(a.value("at")).value_or(-1), ReplyValue::number(a.value("av")).value_or(0));
        // Other awards stay in listAward for the celebration but add nothing to the row.
        if (listAward.back().type != MissionAwardType::Coin)
            continue; // only coins have a picture
        // The coin picture and the amount field are made on first need and reused, so several coin
        // awards do not stack copies on each other.
        if (!coinIcon) {
            coinIcon = kit::image(m_hub, QStringLiteral("spine-coin_00"));
            coinIcon->setWidth(37);
            coinIcon->setHeight(37);
            coinIcon->setPosition(192, 63 - 37.0 / 2);
            coinIcon->setTouchable(false);
            addChild(coinIcon);
        }
        // A coin award of 0 gets the picture but no number.
        if (listAward.back().value > 0) {
            if (!amount) {
                amount = std::make_shared<platform::TextField>(300, 40, QString(), kit::format(QStringLiteral("UTM Helve"), 32, Qt::white,
                                                                                             QStringLiteral("left")));
                amount->setPosition(192 + 37 + 20, 59 - 20);
                amount->setTouchable(false);
                addChild(amount);
            }
            amount->setText(StringUtils::formatCoin(listAward.back().value));
        }
    }
    const int sta = statusOf(record);
    // A status that is absent or not known falls through to Disabled: grey, with the same label as
    // a claimable row, and no touch.
    setState(sta == MissionStatus::AllowGet   ? ButtonState::Enabled
             : sta == MissionStatus::Received ? ButtonState::Received
             : sta == MissionStatus::Expired  ? ButtonState::Expired
                                              : ButtonState::Disabled);
}

// Keeps look and touch in step: only Enabled is green and can be tapped. Received and Expired
// differ from Disabled only in their label.
void ItemMission::setState(ButtonState state)
{
    m_state = state;
    const bool live = state == ButtonState::Enabled;
    m_btnSkin->setTexture(kit::texture(m_hub, live ? QStringLiteral("btnGreen") : QStringLiteral("popup-mission/btn-gray")));
    const char* key = state == ButtonState::Received ? "txtHasGet" : state == ButtonState::Expired ? "txtExpire" : "txtGet";
    btnLabel->setText(kit::text(m_hub, QString::fromLatin1(key)));
    kit::applyStyles(*btnLabel, kit::styles(24, 20, 24, live ? QColor(0xFFFFFF) : QColor(0xCDCDCD), QStringLiteral("center"),
                                         QStringLiteral("UTM Swiss CondensedBold")));
    btnGet->setTouchable(live);
}

void ItemMission::onReceive()
{
    // Together with the setState call below, this lets one row send at most one claim per Enabled
    // state: a second tap finds Received and stops.
    if (m_state != ButtonState::Enabled)
        return;
    setState(ButtonState::Received); // whatever the reply
    IWebService* ws = m_hub ? m_hub->webService() : nullptr;
    if (!ws || !m_popup)
        return;
    // The tab id comes from the popup's current tab at the moment of the tap, and both ids are
    // copied, so the reply still names the right mission after a change of tab.
    const auto tab = ReplyValue::int32(m_popup->dataTitleMission.value("taid"));
    const auto mission = ReplyValue::int32(data.value("tli"));
    if (!tab || !mission)
        return; // no ids to claim it by
    const int taid = *tab, tli = *mission;
    IPreloader* hub = m_hub;
    // shared_from_this needs the row and the popup to be owned by a shared_ptr, as rows made by
    // PanelListMission are.
    std::weak_ptr<ItemMission> row = std::static_pointer_cast<ItemMission>(shared_from_this());
    std::weak_ptr<PopupMission> popup = std::static_pointer_cast<PopupMission>(m_popup->shared_from_this());
    // The callback does not capture this and is not wrapped in the guard: the balance has to be
    // updated even when the row has been disposed of.
    ws->call({QJsonObject{{"an", "ft"}}, QJsonObject{{"taid", taid}}, QJsonObject{{"tli", tli}}},
             [hub, row, popup, taid, tli](const WebReply& reply) {
                 std::shared_ptr<PopupMission> owner = popup.lock();
                 if (!reply.received()) {
                     // Holding the popup is not enough, since something may keep the object alive
                     // after its teardown; isDestroyed tells the two apart.
                     if (!owner || owner->isDestroyed() || !owner->getPopupManger())
                         return;
                     owner->getPopupManger()->hideWaiting();
                     owner->getPopupManger()->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                     return;
                 }
                 // The server refused the claim: the notice is shown if the popup is still there,
                 // and the balance is left alone.
                 if (!reply.ok()) {
                     if (owner && owner->getPopupManger() && !owner->isDestroyed())
                         owner->getPopupManger()->showNotifyByErrorCode(reply.noticeCode());
                     return;
                 }
                 // The server paid the award: the balance it gives, even when the row or
                 // the popup has gone meanwhile; a reply without one asks for it.
                 if (const auto balance = reply.fields().number(K::A_COIN_CURRENT_COIN)) {
                     if (UserInfo* user = hub ? hub->userInfo() : nullptr)
                         user->setBalance(*balance);
                 } else {
                     LoginApi::refreshBalance();
                 }
                 // Locking the row keeps it alive, with its listAward, until the celebration has
                 // been given the awards, even if the status update drops it from the list.
                 auto item = row.lock();
                 if (!owner || owner->isDestroyed() || !item)
                     return;
                 owner->updateStatusAfterRecieve(taid, tli);
                 owner->showPopupAward(item->listAward);
             });
}

// Used for both the button state and the sort order, so the two cannot disagree about a record.
int ItemMission::statusOf(const QJsonObject& record)
{
    return ReplyValue::int32(record.value("sta")).value_or(-1); // absent: not yet allowed
}

void ItemMission::dispose()
{
    // First, so that a picture that finishes loading during or after this no longer reaches the
    // row.
    m_guard.invalidate();
    if (icon)
        icon->dispose();
    removeChildren(0, -1, true);
}

// --- mission list -----------------------------------------------------------------------

PanelListMission::PanelListMission(IPreloader* hub, PopupMission* popup) : m_hub(hub), m_popup(popup)
{
    // Reads the popup's _sizePopup, so the popup must have set its size before it builds this
    // list.
    m_w = popup->_sizePopup.width() - 263;
    m_h = AppInfo::getInstance().getPointPositionToScreen(0, 622).y();
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(m_w, m_h);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        cullRows(*scroll, {rows.begin(), rows.end()});
    });
    addChild(scroll);
}

// Orders the missions as claimable, not yet allowed, then the rest, such as received and expired.
// Within a group the server's order stays: received, claimable A, not allowed, claimable B becomes
// claimable A, claimable B, not allowed, received. The three tests exclude each other and cover
// every status, so each record comes out exactly once.
QJsonArray PanelListMission::sortData(const QJsonArray& list)
{
    QJsonArray out;
    auto pass = [&](const std::function<bool(int)>& take) {
        for (const QJsonValue& v : list)
            if (take(ItemMission::statusOf(v.toObject())))
                out.append(v);
    };
    pass([](int s) { return s == MissionStatus::AllowGet; });
    // A status of -1 is one that statusOf could not read; it is sorted with the missions not yet
    // allowed.
    pass([](int s) { return s == MissionStatus::UnAllowGet || s == -1; });
    pass([](int s) { return s != MissionStatus::AllowGet && s != MissionStatus::UnAllowGet && s != -1; });
    return out;
}

void PanelListMission::updateData(const QJsonArray& list)
{
    clearData();
    const QJsonArray sorted = sortData(list);
    for (int i = 0; i < sorted.size(); ++i) {
        auto row = std::make_shared<ItemMission>(m_hub, m_popup, m_w);
        row->updateData(sorted.at(i).toObject());
        // Rows have their pivot at the top left, unlike the tabs, and a gap of 10: with rows 100
        // high they start at 0, 110 and 220.
        row->setPosition(0, i * (row->rowHeight() + 10));
        scroll->addContent(row);
        rows.push_back(row);
    }
}

// Each row is disposed of before the list lets go of it, so its loader and callbacks stop first.
// The scroll goes back to the top, or a shorter new list could open at the old offset.
void PanelListMission::clearData()
{
    for (auto& row : rows) {
        row->dispose();
        row->removeFromParent(true);
    }
    rows.clear();
    scroll->setVerticalScrollPosition(0);
}

void PanelListMission::dispose()
{
    // Before the children go, because clearData still works on the scroll container.
    clearData();
    removeChildren(0, -1, true);
}

// --- award celebration -------------------------------------------------------------------

PanelMissionAward::PanelMissionAward(IPreloader* hub, PopupMission* popup) : m_hub(hub), m_popup(popup)
{
    const QSizeF size = popup->_sizePopup;
    auto dim = std::make_shared<platform::Quad>(size.width(), size.height(), Qt::black);
    dim->setAlpha(0.5);
    addChild(dim);
    anim = kit::spine(hub, QStringLiteral("AwardMission"));
    if (anim) {
        QString skin = kit::language();
        // Vietnamese and an empty language use the "en" skin; any other language code is taken as
        // the skin's name.
        if (skin == AppInfo::getInstance().LANG_CODE_VIETNAM() || skin.isEmpty())
            skin = QStringLiteral("en");
        anim->skeleton().setSkin(skin);
        // In Spine a new skin shows fully only after the slots are set back to the setup pose, so
        // this follows setSkin.
        anim->skeleton().setToSetupPose();
        anim->setPosition(size.width() / 2, size.height() / 2);
        anim->setTouchable(false);
        addChild(anim);
    }
    txtAmount = std::make_shared<platform::TextField>(600, 60, QStringLiteral("0"), kit::format(QStringLiteral("font-my-coin"), 46));
    // Half of 600 by 60, so the number grows from its middle.
    txtAmount->setPivot(300, 30);
    txtAmount->setPosition(size.width() / 2, size.height() / 2 + 180);
    txtAmount->setTouchable(false);
    addChild(txtAmount);
    setVisible(false);
    addEventListener(platform::TouchEvent::TOUCH, m_guard.wrap([this](platform::Event& e) {
        if (static_cast<platform::TouchEvent&>(e).getTouch(this, platform::TouchPhase::Began))
            hide();
    }));
}

PanelMissionAward::~PanelMissionAward() { m_guard.invalidate(); }

// _isBusy is shared with hide(): it is set during the opening animation and during the coin
// flight, and a call to either method in that time is ignored.
void PanelMissionAward::show(const std::vector<MissionAwardModel>& list)
{
    if (_isBusy)
        return;
    setVisible(true);
    _isBusy = true;
    m_list = list;
    auto& juggler = platform::Juggler::main();
    for (const MissionAwardModel& a : list) {
        if (a.type != MissionAwardType::Coin)
            continue;
        txtAmount->setText(StringUtils::formatCoin(a.value));
        // With several coin awards the earlier tween is taken off the juggler first, so that a
        // single one drives the scale.
        if (m_grow)
            juggler.remove(m_grow.get());
        txtAmount->setScale(0);
        m_grow = std::make_shared<platform::Tween>(txtAmount, 0.5);
        m_grow->scaleTo(1);
        juggler.add(m_grow);
    }
    kit::playOnce(anim, QStringLiteral("start"), m_guard.wrap([this] {
        _isBusy = false;
        if (anim) {
            // Spine reports a completion at the end of every turn of a looping track, so the
            // handler comes off before the loop starts.
            anim->state().onComplete = nullptr;
            anim->state().setAnimation(0, QStringLiteral("loop"), true);
        }
    }));
    // A touch may close the panel earlier; hide() returns at once when the panel is busy or no
    // longer visible.
    juggler.delayCall(m_guard.wrap([this] { hide(); }), HIDE_AFTER, this);
}

void PanelMissionAward::hide()
{
    if (_isBusy || !visible())
        return;
    _isBusy = true;
    AppInfo& app = AppInfo::getInstance();
    const QPointF from = app.getPointPositionToScreen(640, 415);
    Lobby* lobby = Lobby::getInstance();
    // Without a lobby or a header there is no coin to fly to, and the target is the point 0, 0.
    const QPointF to = lobby && lobby->header ? lobby->header->getGlobalPointSpineCoin() : QPointF();
    // Only the inner part is wrapped in the guard. The outer one runs in any case, and when the
    // panel is gone just the steps on the panel are skipped.
    auto landed = [hub = m_hub, done = m_guard.wrap([this] {
                       _isBusy = false;
                       setVisible(false);
                       // Called last, when the panel is hidden and no longer busy, so the handler
                       // may call show() again.
                       if (cbHide)
                           cbHide();
                   })]() mutable {
        // The header shows the new balance even when the popup has gone meanwhile.
        if (Lobby* l = Lobby::getInstance(); l && l->header)
            l->header->initUserData();
        done();
    };
    if (lobby && lobby->effectManager)
        lobby->effectManager->playCoinFly(from.x(), from.y(), to.x(), to.y(), landed);
    else
        landed();
}

void PanelMissionAward::dispose()
{
    m_guard.invalidate();
    auto& juggler = platform::Juggler::main();
    // Takes off the delayed hide, which was registered with this as its target. The growing number
    // has txtAmount as its target and has to be removed separately.
    juggler.removeTweens(this);
    if (m_grow)
        juggler.remove(m_grow.get());
    anim.reset();
    removeChildren(0, -1, true);
}

} // namespace mirvo::lobby
