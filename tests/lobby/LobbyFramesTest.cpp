// The signed-in Lobby in a window, its frames run by a display as the
// application runs them: the ticker and the animated tiles paint where they
// move, and once nothing moves, frames paint nothing.
#include "LobbyRoadFixture.h"

#include "platform/display/Display.h"
#include "platform/display/Juggler.h"

#include <QGuiApplication>
#include <QScreen>

namespace lobbytest {

class LobbyFrames : public LobbyRoad {
protected:
    // One frame of the application: the clock's timers and the network,
    // then the display's frame (tweens, ENTER_FRAME, the paint it asks for).
    void displayFrame()
    {
        testsupport::advance(1000.0 / 60, 1000.0 / 60);
        display->nextFrame();
        testsupport::spinEvents();
    }
    QImage window() const
    {
        platform::StageView* view = display->view();
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    std::unique_ptr<platform::Display> display;
};

TEST_F(LobbyFrames, TheStandingLobbyPaintsWhatMovesAndNothingOnceItRests)
{
    // No banner pages: the footer's pager turns on the clock of its own.
    for (int i = 0; i < 4; ++i)
        ws.script("gbn", testportal::WebServicePortal::Answer::json(QJsonObject{{"r", 1}, {"c", 0}, {"d", QJsonArray()}}));
    signedInLobby();
    display = std::make_unique<platform::Display>(nullptr, stage);
    display->showWindow();
    for (int i = 0; i < 120; ++i) // the signed-in Lobby settles, its pictures arrive
        displayFrame();

    // The ticker and the tiles move: frames paint, and the window shows
    // what the whole stage drawn afresh shows.
    const int moving = display->paintCount();
    for (int i = 0; i < 60; ++i)
        displayFrame();
    EXPECT_GT(display->paintCount(), moving);
    EXPECT_TRUE(window() == stage->drawToImage().convertToFormat(QImage::Format_RGB32));

    // Everything on the tween clock stops (the ticker's row, the tiles'
    // clips, every tween): ten seconds of frames paint nothing.
    platform::Juggler::main().purge();
    displayFrame();
    displayFrame();
    const int resting = display->paintCount();
    for (int i = 0; i < 600; ++i)
        displayFrame();
    EXPECT_EQ(display->paintCount(), resting);
    EXPECT_TRUE(window() == stage->drawToImage().convertToFormat(QImage::Format_RGB32));
    display.reset();
}

} // namespace lobbytest
