#pragma once

#include "lobby/components/broadcast/BroadCastModel.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The moving text of the news ticker: a clipped window, a queue of messages
// and a pool of rows. One row runs at a time from the right edge to the
// left; a message that comes while the running row is still close to the
// right edge is dropped. When the queue runs empty the welcome message runs
// and the feed is queued again.
class LobbyBroadCast : public platform::Sprite {
public:
    static constexpr int WIDTH = 670;
    static constexpr int HEIGHT = 60;
    static constexpr int SPEED = 55;
    // Where a row starts: past the window's right edge.
    static constexpr int START_X = WIDTH + 100;
    // A row's labels share this height and are centred in it.
    static constexpr double ROW_HEIGHT = HEIGHT;

    explicit LobbyBroadCast(IPreloader* preloader);
    ~LobbyBroadCast() override;

    // Appends the feed's messages to the given queue; set by the strip.
    std::function<void(QList<BroadCastModel>&)> getNewData;
    // Set until the first message start has pulled the feed into the queue.
    bool newData = true;

    void showDistance(const QString& title, const QString& displayName, const QString& coin, const QString& currency);
    // Empties the queue; the running row keeps moving.
    void clear();
    void onUpdateLanguage();

    // The verb that follows a player's name, by language code.
    static QString verbFor(const QString& languageCode);

    // What the window holds (tests and the strip).
    const QList<BroadCastModel>& queue() const { return _listData; }
    platform::Sprite* currentRow() const { return _panelText.get(); }
    int poolSize() const { return int(_arrPanel.size()); }
    int busyRows() const;
    platform::Sprite* window() const { return _panelMask.get(); }
    // The window's width: WIDTH unless the strip is shortened. Rows keep
    // their run from START_X, so their timing does not change.
    void setWindowWidth(double width);
    double windowWidth() const;
    // The window's line that the rows' glyphs are centred on (the strip's
    // middle; the window's own until the strip says).
    void setRowCentre(double y);
    double rowCentre() const { return m_rowCentre; }

private:
    double m_rowCentre = HEIGHT / 2.0;
    struct Record {
        int id = 0;
        std::shared_ptr<platform::Sprite> panel;
        bool complete = true;
        platform::TweenPtr tween;
    };
    std::shared_ptr<platform::Sprite> buildRow(const BroadCastModel& m);
    Record& takeRecord();
    void onComplete(int id);
    void release(Record& r);
    BroadCastModel welcome() const;

    IPreloader* _preloader = nullptr;
    std::shared_ptr<platform::Sprite> _panelMask;
    QList<BroadCastModel> _listData;
    std::vector<Record> _arrPanel;
    int _curIdx = -1;
    std::shared_ptr<platform::Sprite> _panelText;
};

} // namespace mirvo::lobby
