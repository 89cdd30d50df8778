#pragma once

#include "lobby/components/broadcast/LobbyBroadCast.h"
#include "platform/display/Image.h"
#include "platform/runtime/Async.h"

#include <QJsonArray>

namespace mirvo {
class WebReply;
}

namespace mirvo::lobby {

// The news ticker below the Lobby's header: a framed strip with a speaker
// icon around the moving text. It fetches the server's messages ("gbc") as
// its feed and takes winner messages from other screens.
class PanelBroadCast : public platform::Sprite {
public:
    static constexpr double FRAME_WIDTH = 700;
    static constexpr double MIN_FRAME_WIDTH = 300;

    explicit PanelBroadCast(IPreloader* preloader);
    ~PanelBroadCast() override;

    void requestGetTopRank();
    void showBroadCast(const QString& title, const QString& displayName, const QString& coin, const QString& currency);
    // The message runs once; the count is accepted for callers that pass one.
    // The award broadcast asked for last: title, name, coins, currency, repeat.
    QStringList lastRepeat() const { return m_lastRepeat; }
    void showBroadCastRepeat(const QString& title, const QString& displayName, const QString& coin,
                             const QString& currency, int repeat = 1);
    void destroy();
    // Ends the strip at `right` (its own x) when that is short of its full
    // width, so that it stops before what stands to its right (the grid's
    // filter bar); the moving text's window ends with the frame.
    void fitRightEdge(double right);
    double frameWidth() const;

    LobbyBroadCast* broadcast() const { return _broadcast.get(); }
    const QList<BroadCastModel>& feed() const { return _listData; }
    // No feed reply with messages has come and none is awaited.
    bool needsFeed() const { return !m_asking && _listBroadCast.isEmpty(); }

private:
    void onFeed(const WebReply& reply);
    void loadBroadCast(QList<BroadCastModel>& queue) const;

    IPreloader* _preloader = nullptr;
    std::shared_ptr<platform::Image> _frame;
    std::shared_ptr<platform::Image> _iconSpeaker;
    std::shared_ptr<LobbyBroadCast> _broadcast;
    QJsonArray _listBroadCast;
    QStringList m_lastRepeat;
    bool m_asking = false;
    QList<BroadCastModel> _listData;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
