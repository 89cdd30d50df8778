// The guide articles popup against the test portal: numbered rows, titles
// cut by language, articles in the in-app web page only on a still tap,
// the kept popup after closing all, and the screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "lobby/popup/popupsetting/PopupSetting.h"
#include "lobby/popup/popuptutorial/PopupTutorial.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// Opens the guide popup over the settings and checks its rows, the taps on them and what remains
// after closing. open() always shows the settings first, because how the guide is closed decides
// its fate: hiding everything keeps it for the next show, while hiding it alone destroys it. Tests
// script the "ggi" answer before open(), which sends the request, and compare popup and row
// addresses to see what was kept.
class GuidePopup : public InfoTest {
protected:
    PopupTutorial* guide() const { return layer->content(PopupManager::contentTutorial).get(); }
    PopupTutorial* open()
    {
        layer->showPopupSetting();
        frames(30);
        // A kept popup is there from the start, so only a further request shows that this opening
        // got its own answer.
        const int before = ws.calls("ggi").size();
        layer->showPopupTutorial();
        EXPECT_TRUE(runUntil([&] { return int(ws.calls("ggi").size()) > before && guide() && !busyShown(); }));
        frames(30);
        return guide();
    }
    QJsonArray articles(int n, int titleLength = 10)
    {
        QJsonArray out;
        // The letter tells the articles apart and repeats after 26: article 0 is all "a", article
        // 27 all "b".
        for (int i = 0; i < n; ++i)
            out << QJsonObject{{"ti", QString(titleLength, QChar('a' + i % 26))}, {"li", QStringLiteral("guide/%1").arg(i)}};
        return out;
    }
};

TEST_F(GuidePopup, RowsAreNumberedAndAStillTapOpensTheArticle)
{
    PopupTutorial* popup = open();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->rows.size(), 3u);
    EXPECT_EQ(popup->rows.at(0)->number->text(), "1"); // RowNumber 0
    EXPECT_EQ(popup->rows.at(1)->number->text(), "2"); // none
    EXPECT_EQ(popup->rows.at(2)->number->text(), "7"); // its own
    EXPECT_EQ(popup->heading->number->text(), "No.");
    EXPECT_EQ(popup->heading->title->text(), "Title");

    // The middle of the row in stage coordinates, which processTouch expects.
    const QPointF p = popup->rows.at(0)->getBounds(stage.get()).center();
    stage->processTouch(4, platform::TouchPhase::Began, p);
    stage->processTouch(4, platform::TouchPhase::Moved, p + QPointF(1, 0));
    stage->processTouch(4, platform::TouchPhase::Ended, p + QPointF(1, 0));
    EXPECT_TRUE(web.shown.isEmpty()); // it moved by a pixel
    tap(popup->rows.at(0).get());
    EXPECT_EQ(web.shown, (QStringList{"https://articles.example.test/guide/fishing"}));
    expectCleanCalls();
}

TEST_F(GuidePopup, AtMostAHundredRowsWithTitlesCutByLanguage)
{
    QJsonArray list = articles(150);
    // One title exactly at the limit of 80 and one a character over, so only the second is cut.
    QJsonObject e80 = list.at(0).toObject(), e81 = list.at(1).toObject();
    e80.insert("ti", QString(80, 'x'));
    e81.insert("ti", QString(81, 'y'));
    list[0] = e80;
    list[1] = e81;
    ws.script("ggi", Answer::ok(list));
    PopupTutorial* popup = open();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->rows.size(), 100u);
    EXPECT_EQ(popup->rows.at(0)->title->text(), QString(80, 'x'));
    EXPECT_EQ(popup->rows.at(1)->title->text(), QString(80, 'y') + "...");
    EXPECT_EQ(popup->rows.at(99)->number->text(), "100");

    // Closed with the settings beneath it: kept, and refilled from its pool.
    ItemTutorial* firstRow = popup->rows.at(0).get();
    layer->hideAllPopup();
    frames(2);
    ASSERT_EQ(guide(), popup);
    setLanguage("km");
    // The limit depends on the language: in "km" a title of 50 is cut to 45 characters and the
    // dots, while it would fit in English.
    ws.script("ggi", Answer::ok(articles(2, 50)));
    ASSERT_EQ(open(), popup);
    ASSERT_EQ(popup->rows.size(), 2u);
    EXPECT_EQ(popup->rows.at(0).get(), firstRow); // the pool's oldest first
    EXPECT_EQ(popup->rows.at(0)->title->text(), QString(45, 'a') + "...");
    // An empty reply keeps the rows.
    ws.script("ggi", Answer::ok(QJsonArray()));
    layer->hideAllPopup();
    frames(2);
    ASSERT_EQ(open(), popup);
    EXPECT_EQ(popup->rows.size(), 2u);

    // Closed alone, it covered the settings: destroyed, the settings come back.
    layer->hidePopup();
    frames(2);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(layer->getPopupMain()->currentContent(), layer->content(PopupManager::contentPopupSetting));
}

TEST_F(GuidePopup, AFailureShowsItsCodeAndKeepsTheRows)
{
    PopupTutorial* popup = open();
    ASSERT_TRUE(popup);
    // Closed with the settings, so the popup and its three rows are still there when the refusal
    // arrives.
    layer->hideAllPopup();
    frames(2);
    ws.script("ggi", Answer::refused(0, 1003));
    ASSERT_EQ(open(), popup);
    ASSERT_FALSE(hub.notify.shown.isEmpty());
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1003]"));
    EXPECT_EQ(popup->rows.size(), 3u);
}

TEST_F(GuidePopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        ASSERT_TRUE(open());
        frames(20);
        shoot("guide", lang);
        // Takes the settings away as well, since open() shows them anew for the next language.
        layer->hideAllPopup();
        frames(2);
    }
}

} // namespace
