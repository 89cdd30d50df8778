/*
 * Frames the moving text and supplies it with messages. requestGetTopRank asks the web service,
 * and onFeed stores the reply, shows the first message and leaves the rest in _listData, from
 * which loadBroadCast refills the text's queue whenever LobbyBroadCast asks. Messages from other
 * screens go straight to showDistance and are not added to the feed.
 */
#include "lobby/components/broadcast/PanelBroadCast.h"

#include "general/contract/ComponentGeneral.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/display/AssetManager.h"
#include "platform/runtime/Json.h"

#include <algorithm>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

PanelBroadCast::PanelBroadCast(IPreloader* preloader) : _preloader(preloader)
{
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    _frame = std::make_shared<platform::Image>(assets ? assets->getTexture("frame-broadcast") : nullptr);
    // Only the one-pixel centre cell stretches, so the frame's ends keep their shape when
    // fitRightEdge changes the width.
    _frame->setScale9Grid(QRectF(20, 18, 1, 1));
    _frame->setWidth(FRAME_WIDTH);
    _frame->setTouchable(false);
    addChild(_frame);

    _broadcast = std::make_shared<LobbyBroadCast>(preloader);
    _broadcast->setPosition(30, -5);
    // The frame's middle in the text's own coordinates: with y = -5, a frame 40 high gives 20 + 5
    // = 25.
    _broadcast->setRowCentre(_frame->height() / 2 - _broadcast->y());
    _broadcast->getNewData = [this](QList<BroadCastModel>& queue) { loadBroadCast(queue); };
    addChild(_broadcast);

    _iconSpeaker = std::make_shared<platform::Image>(assets ? assets->getTexture("icon-speaker") : nullptr);
    _iconSpeaker->alignPivot();
    _iconSpeaker->setPosition(30, 19);
    _iconSpeaker->setTouchable(false);
    addChild(_iconSpeaker);

    // The Lobby places the strip by its left edge and vertical centre.
    setPivot(0, _frame->height() / 2);

    addEventListener(ComponentGeneral::UPDATE_LANGUAGE, m_guard.wrap([this](platform::Event&) {
                         requestGetTopRank();
                         _broadcast->onUpdateLanguage();
                     }));
}

PanelBroadCast::~PanelBroadCast() { m_guard.invalidate(); }

void PanelBroadCast::requestGetTopRank()
{
    IWebService* ws = _preloader ? _preloader->webService() : nullptr;
    // Leaves before m_asking is set, so needsFeed does not report a call that was never made.
    if (!ws)
        return;
    // A failed call changes nothing: the strip goes on with what it has.
    m_asking = true;
    ws->call({QJsonObject{{"an", "gbc"}}}, m_guard.wrap([this](const WebReply& reply) {
                 // Cleared whatever the reply holds, so after a failed first call needsFeed is
                 // true again.
                 m_asking = false;
                 onFeed(reply);
             }));
}

// A reply without a list keeps the old feed, while an empty list clears the feed and the queue and
// starts nothing.
void PanelBroadCast::onFeed(const WebReply& reply)
{
    const auto list = reply.handled() ? reply.dataList() : std::nullopt;
    if (!list)
        return;
    _listData.clear();
    _listBroadCast = QJsonArray();
    _broadcast->clear();
    for (const QJsonValue& entry : *list) {
        // The raw entries are kept whole because needsFeed tests them: a feed of one message
        // leaves _listData empty after takeFirst, yet it has arrived.
        _listBroadCast.append(entry);
        _listData.append(BroadCastModel(ReplyFields::of(entry).text("msg").value_or(QString())));
    }
    if (_listData.isEmpty())
        return;
    // The first message runs now; the later cycles run the feed without it.
    const BroadCastModel first = _listData.takeFirst();
    showBroadCast(first.title, first.displayName, first.coin, first.currency);
}

// Copies the messages and leaves _listData as it is, so the same feed can fill the queue again in
// each cycle.
void PanelBroadCast::loadBroadCast(QList<BroadCastModel>& queue) const
{
    for (const BroadCastModel& m : _listData)
        queue.append(m);
}

void PanelBroadCast::showBroadCast(const QString& title, const QString& displayName, const QString& coin,
                                   const QString& currency)
{
    _broadcast->showDistance(title, displayName, coin, currency);
}

void PanelBroadCast::showBroadCastRepeat(const QString& title, const QString& displayName, const QString& coin,
                                         const QString& currency, int repeat)
{
    m_lastRepeat = {title, displayName, coin, currency, QString::number(repeat)};
    // Drops the waiting messages, so the welcome row follows this one and the feed is queued again
    // after it.
    _broadcast->clear();
    _broadcast->showDistance(title, displayName, coin, currency);
}

void PanelBroadCast::fitRightEdge(double right)
{
    if (!_frame || !_broadcast)
        return;
    // Never narrower than the speaker and a few words.
    const double width = std::clamp(right, MIN_FRAME_WIDTH, FRAME_WIDTH);
    // The text starts at x = 30, so its window is 30 narrower than the frame: right = 500 gives
    // 500 and 470, right = 100 gives 300 and 270.
    _frame->setWidth(width);
    _broadcast->setWindowWidth(width - _broadcast->x());
}

double PanelBroadCast::frameWidth() const { return _frame ? _frame->width() : 0; }

// Resets the child pointers, after which broadcast() returns null. The show methods use _broadcast
// directly and must not be called afterwards.
void PanelBroadCast::destroy()
{
    m_guard.invalidate();
    removeEventListeners();
    removeChildren(0, -1, true);
    _broadcast.reset();
    _frame.reset();
    _iconSpeaker.reset();
}

} // namespace mirvo::lobby
