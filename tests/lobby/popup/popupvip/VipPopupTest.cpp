// The VIP club against the test portal: the server's table sorted and
// without level 0, the built-in table when the reply fails, the summary's
// progress, the highlighted column, the tooltip, and the screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupvip/PopupVip.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// vip() asks the layer afresh on every call, so it is null while the club isn't shown. The pointer
// it gives owns nothing: the layer holds the popup, and a pointer kept across hidePopup() must not
// be used again.
class VipPopup : public InfoTest {
protected:
    PopupVip* vip() const { return layer->content(PopupManager::contentPopupVipClub).get(); }
    // Waits for the header cells, since the popup exists before the reply has filled its table,
    // then runs 30 more frames. A timeout only records a failure here and null may come back, so
    // callers assert the result before they use it.
    PopupVip* open()
    {
        layer->showPopupVipClub();
        EXPECT_TRUE(runUntil([&] { return vip() && !vip()->panelTable->headerCells.empty(); }));
        frames(30);
        return vip();
    }
    // Writes the header as one list with the active column in brackets, as in "1", "2", "[3]",
    // "4", so a single comparison checks the order, the set of levels and the highlight.
    static QStringList levels(const PopupVip& p)
    {
        QStringList out;
        for (auto& c : p.panelTable->headerCells)
            out << (c->isActive ? "[" + c->value + "]" : c->value);
        return out;
    }
};

TEST_F(VipPopup, TheServersTableIsSortedWithoutLevelZero)
{
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    EXPECT_EQ(ws.calls("VipInfoUser").size(), 1);
    EXPECT_EQ(levels(*popup), (QStringList{"1", "2", "[3]", "4"})); // nova is at level 3
    EXPECT_EQ(popup->panelTable->titleCells.size(), 6u);
    EXPECT_EQ(popup->panelSumary->value->text(), "1,200,000/5,000,000");
    // 1,200,000 of 5,000,000 is 0.24; the second number is the threshold of level 4, the next one
    // up.
    EXPECT_DOUBLE_EQ(popup->panelSumary->fraction, 0.24);
    // Values show as plain numbers; the player's column is highlighted.
    EXPECT_EQ(popup->panelTable->valueCells.at(6 * 2 + 1)->text->text(), "0.0015");
    // Value cells are stored column by column with six rows each: 6 * 2 + 1 = 13 is the second row
    // of the third column, level 3, and 6 * 1 + 1 = 7 is the same row for level 2.
    EXPECT_TRUE(popup->panelTable->valueCells.at(6 * 2 + 1)->isActive);
    EXPECT_FALSE(popup->panelTable->valueCells.at(6 * 1 + 1)->isActive);
    EXPECT_FALSE(layer->getPopupMain()->btnClose->visible());
    expectCleanCalls();

    layer->hidePopup();
    frames(2);
    EXPECT_EQ(layer->content(PopupManager::contentPopupVipClub), nullptr);
    ASSERT_TRUE(open());
    EXPECT_EQ(ws.calls("VipInfoUser").size(), 2); // nothing kept between shows
}

TEST_F(VipPopup, AFailedReplyShowsTheBuiltInTable)
{
    // Three ways to fail: a refusal with a code, a success whose data is null, and a 502 with an
    // empty body. All must end in the same table and the same notice.
    for (const Answer& failure : {Answer::refused(0, 3), Answer::ok(QJsonValue()), Answer::raw("", 502)}) {
        ws.script("VipInfoUser", failure);
        // Emptied in each round so that last() below can't pick up the notice of the round before.
        hub.notify.shown.clear();
        PopupVip* popup = open();
        ASSERT_TRUE(popup);
        // Eight levels instead of the portal's four show that the built-in table is in use.
        EXPECT_EQ(levels(*popup), (QStringList{"1", "2", "[3]", "4", "5", "6", "7", "8"}));
        ASSERT_EQ(popup->panelTable->titleCells.size(), 6u);
        EXPECT_EQ(popup->panelTable->valueCells.back()->text->text(), "0.02");
        // 6 * 7 = 42 is the first row of the eighth column, the points needed for level 8; back()
        // above is the last row of that column.
        EXPECT_EQ(popup->panelTable->valueCells.at(6 * 7)->text->text(), "5000000000");
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(popup->panelTable->titleCells.at(r)->background->visible(), r % 2 == 1);
        EXPECT_EQ(popup->panelSumary->value->text(), "0/5,000,000"); // level from the user record, 0 points
        ASSERT_FALSE(hub.notify.shown.isEmpty());
        EXPECT_TRUE(hub.notify.shown.last().endsWith("[6666]")) << hub.notify.shown.last().toStdString();
        EXPECT_TRUE(mirvo::AppInfo::getInstance().hasLogin()); // code 3 was never shown, so no sign-out
        // Without the hide, vip() would still find this round's filled table and open() could
        // return before the next failure was handled.
        layer->hidePopup();
        frames(2);
    }
}

TEST_F(VipPopup, ValuesOfOtherKindsShowSoundly)
{
    // Each value becomes one bonus row, and all rows carry the same name, so the checks below tell
    // them apart by position only.
    const auto level = [](int vip, const QJsonValue& point, const QJsonArray& values) {
        QJsonArray bonus;
        for (const QJsonValue& v : values)
            bonus << QJsonObject{{"Name", "key_text_total_bet_coin"}, {"Value", v}};
        return QJsonObject{{"Vip", vip}, {"VipPoint", point}, {"Bonus", bonus}};
    };
    const QJsonArray values{"x2 ", QJsonValue(), QJsonObject{{"a", 1}}, QString(5000, QChar('9')), 1e300, QJsonArray{}};
    ws.script("VipInfoUser",
              Answer::ok(QJsonObject{{"UserVipInfo", QJsonObject{{"VipLevel", 3}, {"VipPoint", 700}}},
                                     {"VipInfo", QJsonArray{level(3, 100, values), level(4, "5000", values)}}}));
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    // The next level's threshold is a text, so none: "/0", never NaN.
    EXPECT_EQ(popup->panelSumary->value->text(), "700/0");
    QStringList shown;
    for (int r = 0; r < 6; ++r)
        shown << popup->panelTable->valueCells.at(r)->text->text();
    // Level 3 is the first column, so cells 0 to 5 follow the order of the values: the text loses
    // its trailing space, null, object and array show as empty, and 5000 digits are cut to 16.
    EXPECT_EQ(shown, (QStringList{"x2", "", "", QString(16, QChar('9')), "1e+300", ""}));
    for (const auto& cell : popup->panelTable->valueCells)
        EXPECT_FALSE(cell->text->text().contains("NaN"));
}

TEST_F(VipPopup, ALevelZeroPlayerHasNoColumnOfItsOwn)
{
    signIn("kiri"); // level 0 with 1,200 points
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    // No brackets: the table starts at level 1, so no column is active and the grid stays scrolled
    // to its start.
    EXPECT_EQ(levels(*popup), (QStringList{"1", "2", "3", "4"}));
    EXPECT_DOUBLE_EQ(popup->panelTable->grid->horizontalScrollPosition(), 0);
    EXPECT_EQ(popup->panelSumary->value->text(), "1,200/3,000");
    EXPECT_DOUBLE_EQ(popup->panelSumary->fraction, 0.4);
}

TEST_F(VipPopup, TheSummaryCountsTowardsTheNextLevel)
{
    // The refusal brings in the built-in table, whose thresholds the cases below count on.
    ws.script("VipInfoUser", Answer::refused(0, 1));
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    struct Case {
        int level;
        double points;
        const char* text;
        double fraction;
        int shown;
    };
    // Level 0 counts towards level 1 at 3,000, and 4,000 points cap the fraction at 1. Level 8 has
    // no next level, so it and anything above, such as 12, are shown as level 7 on the way to 8.
    for (const Case& c : std::vector<Case>{{0, 1200, "1,200/3,000", 0.4, 0},
                                           {3, 1000000, "1,000,000/5,000,000", 0.2, 3},
                                           {0, 4000, "4,000/3,000", 1, 0},
                                           {7, 10, "10/5,000,000,000", 0.000000002, 7},
                                           {8, 10, "10/5,000,000,000", 0.000000002, 7},
                                           {12, 0, "0/5,000,000,000", 0, 7}}) {
        popup->panelSumary->updateVip(c.level, c.points);
        EXPECT_EQ(popup->panelSumary->value->text(), c.text) << c.level;
        // The tolerance must stay well under the smallest fraction, 10 / 5,000,000,000 =
        // 0.000000002, or a result of 0 would pass too.
        EXPECT_NEAR(popup->panelSumary->fraction, c.fraction, 1e-12);
        EXPECT_EQ(popup->panelSumary->shownLevel, c.shown);
    }
}

TEST_F(VipPopup, TheTooltipExplainsABenefit)
{
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    VipTooltip& tip = *popup->tooltip;
    tap(popup->panelTable->titleCells.at(0)->help.get());
    EXPECT_TRUE(tip.visible());
    EXPECT_TRUE(tip.busy);
    const QString text = tip.label->text();
    EXPECT_EQ(text, "Total coins you must bet to reach this VIP level.");
    popup->showTooltip(10, 10, "key_text_give_coin_on_event"); // ignored while fading in
    EXPECT_EQ(tip.label->text(), text);
    frames(15);
    EXPECT_FALSE(tip.busy);
    EXPECT_DOUBLE_EQ(tip.alpha(), 1);
    // A bubble that would leave the screen's bottom ends at it.
    tip.hideNow();
    popup->showTooltip(100, 700, "key_text_total_bet_coin");
    // Asked for at y = 700, the bubble is moved up until its lower edge meets the stage's bottom
    // at 720.
    EXPECT_NEAR(tip.bubble->getBounds(stage.get()).bottom(), 720, 1.5);
    frames(15);
    tap(popup->panelSumary.get()); // outside the bubble: hides at once
    EXPECT_FALSE(tip.visible());
}

// The three scrolling parts end in the frame's round outer corners: the
// title column's striped last row is cut round at its bottom-left corner
// (the frame shows there), and without its mask it would fill the corner.
TEST_F(VipPopup, TheTablesOuterCornersAreRound)
{
    PopupVip* popup = open();
    ASSERT_TRUE(popup);
    PanelTable& table = *popup->panelTable;
    for (auto* part : {table.header.get(), table.titles.get(), table.grid.get()})
        EXPECT_TRUE(part->mask()) << testsupport::nameOf(*part).toStdString();
    // The sample points are in the title column's own coordinates and must be mapped to the stage,
    // because the picture is taken of the whole stage.
    const QTransform toStage = table.titles->getTransformationMatrix(nullptr);
    const QPoint corner = toStage.map(QPointF(1, 270)).toPoint();
    const QPoint inside = toStage.map(QPointF(30, 250)).toPoint();
    const QImage masked = stage->drawToImage();
    auto mask = table.titles->mask();
    // Only the mask changes between the two pictures, so a differing pixel is the mask's doing. It
    // is kept in a local and put back before the checks.
    table.titles->setMask(nullptr);
    const QImage square = stage->drawToImage();
    table.titles->setMask(mask);
    EXPECT_EQ(masked.pixel(inside), square.pixel(inside));     // the row itself is drawn as before
    EXPECT_NE(masked.pixel(corner), square.pixel(corner));     // but not in the rounded corner
}

TEST_F(VipPopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        // Set before open(), so that the popup is built with this language's texts.
        setLanguage(lang);
        PopupVip* popup = open();
        ASSERT_TRUE(popup);
        tap(popup->panelTable->titleCells.at(1)->help.get());
        // Longer than the 15 frames after which the tooltip's fade has ended, so the picture shows
        // it fully opaque.
        frames(20);
        testsupport::LayoutAudit audit;
        audit.exempt(popup->tooltip->label.get(), "drawn on its opaque bubble above the table's values");
        shoot("vip_club", lang, audit);
        layer->hidePopup();
        frames(2);
    }
}

} // namespace
