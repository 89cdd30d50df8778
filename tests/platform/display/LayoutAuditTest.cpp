// The layout audit of the test support, on small screens built to fail it.
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "support/LayoutAudit.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::LayoutAudit;

namespace {

TexturePtr plate(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(40, 120, 60));
    return Texture::fromImage(img);
}

LabelPtr label(const QString& text, const QString& font = QStringLiteral("UTM Neo Sans Intel"), double size = 24)
{
    auto l = std::make_shared<Label>(text);
    TextFormat f;
    f.font = font;
    f.size = size;
    f.color = Qt::white;
    f.horizontalAlign = QStringLiteral("left");
    f.verticalAlign = QStringLiteral("top");
    l->setFormat(f);
    return l;
}

QString all(const std::vector<LayoutAudit::Finding>& findings)
{
    return LayoutAudit::report(QStringLiteral("audit"), QStringLiteral("en"), findings);
}

class LayoutAuditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_shared<Sprite>();
        root->addChild(std::make_shared<Quad>(1280, 720, Qt::black));
        audit.setScreen(QRectF(0, 0, 1280, 720));
        panel = std::make_shared<LayoutGroup>();
        panel->setSize(300, 120);
        panel->setBackgroundSkin(std::make_shared<Image>(plate(30, 30)));
        panel->setPosition(100, 100);
        root->addChild(panel);
    }
    std::shared_ptr<Sprite> root;
    std::shared_ptr<LayoutGroup> panel;
    LayoutAudit audit;
};

TEST_F(LayoutAuditTest, ATextPushedOutOfItsPanelIsReportedWithItsTextAndEdge)
{
    auto title = label(QStringLiteral("Beginner's quest"));
    title->setPosition(10, 10);
    panel->addChild(title);
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();

    // Pushed past the right edge of the panel: still on the screen, so only
    // the panel tells.
    title->setX(300 - title->labelWidth() / 2);
    const auto findings = audit.run(*root);
    ASSERT_EQ(findings.size(), 1u) << all(findings).toStdString();
    const QString line = all(findings);
    EXPECT_TRUE(line.contains("Beginner's quest")) << line.toStdString();
    EXPECT_TRUE(line.contains("leaves panel")) << line.toStdString();
    EXPECT_TRUE(line.contains("right by")) << line.toStdString();
    EXPECT_TRUE(line.startsWith("audit [en]")) << line.toStdString();

    // Pushed above it.
    title->setPosition(10, -30);
    EXPECT_TRUE(all(audit.run(*root)).contains("top by"));
}

TEST_F(LayoutAuditTest, TheInkCountsNotTheLineBox)
{
    // Khmer faces have a line box far taller than their glyphs: a label
    // whose box pokes out above the panel but whose glyphs stay inside is
    // fine, and one whose glyphs reach into the panel's border is not.
    auto km = label(QString::fromUtf8("បេសកកម្ម"), QStringLiteral("KhmerOS"), 24);
    panel->addChild(km);
    const QRectF ink = km->inkBounds();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.top(), LayoutAudit::BORDER + 2); // room above the glyphs inside the box
    km->setPosition(10, LayoutAudit::BORDER + 1 - ink.top());
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();
    EXPECT_LT(km->y(), 0); // the box starts above the panel
    km->setY(-ink.top());
    EXPECT_TRUE(all(audit.run(*root)).contains("top by"));
}

TEST_F(LayoutAuditTest, AButtonPlateIsTheLabelsPanelAndAPictureElsewhereIsNot)
{
    auto button = std::make_shared<Sprite>();
    button->addChild(std::make_shared<Image>(plate(120, 50)));
    auto caption = label(QStringLiteral("TRY AGAIN LATER"), QStringLiteral("UTM Neo Sans IntelBold"), 24);
    caption->setPosition(4, 10);
    button->addChild(caption);
    button->setPosition(600, 400);
    root->addChild(button);
    const QString found = all(audit.run(*root));
    EXPECT_TRUE(found.contains("TRY AGAIN LATER")) << found.toStdString();
    EXPECT_TRUE(found.contains("right by")) << found.toStdString();

    // A small picture first in a layer that the text does not sit on is not
    // the text's panel: the screen is, and the text is on it.
    auto layer = std::make_shared<Sprite>();
    auto icon = std::make_shared<Image>(plate(20, 20));
    layer->addChild(icon);
    auto note = label(QStringLiteral("Kill 10 any fish"));
    note->setPosition(200, 0);
    layer->addChild(note);
    layer->setPosition(100, 500);
    root->addChild(layer);
    EXPECT_FALSE(all(audit.run(*root)).contains("Kill 10")) << all(audit.run(*root)).toStdString();
    // Off the screen's right edge it is reported against the screen.
    layer->setX(1200);
    EXPECT_TRUE(all(audit.run(*root)).contains("leaves the screen"));
}

TEST_F(LayoutAuditTest, ClipsOverlapsHiddenTextsAndExemptions)
{
    auto clip = std::make_shared<Sprite>();
    clip->setClipRect(QRectF(0, 0, 80, 40));
    clip->setPosition(700, 100);
    auto clipped = label(QStringLiteral("Connection timed out"));
    clip->addChild(clipped);
    root->addChild(clip);
    EXPECT_TRUE(all(audit.run(*root)).contains("leaves clip")) << all(audit.run(*root)).toStdString();
    clip->setClipRect(std::nullopt);

    auto a = label(QStringLiteral("Accept"));
    auto b = label(QStringLiteral("Cancel"));
    a->setPosition(20, 20);
    b->setPosition(40, 24);
    panel->addChild(a);
    panel->addChild(b);
    const QString overlap = all(audit.run(*root));
    EXPECT_TRUE(overlap.contains("\"Accept\": overlaps \"Cancel\"")) << overlap.toStdString();

    // A hidden or transparent text is not on the screen.
    b->setAlpha(0);
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();
    b->setAlpha(1);
    b->setVisible(false);
    EXPECT_TRUE(audit.run(*root).empty());
    b->setVisible(true);

    // An exemption leaves one text out, and only with a reason.
    audit.exempt(b.get(), QStringLiteral("drawn over the accept text on purpose in this test"));
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();
    LayoutAudit strict;
    EXPECT_NONFATAL_FAILURE(strict.exempt(a.get(), QString()), "needs its reason");
}

// Layers: a lower layer's text hidden by an upper layer's picture fails; a
// see-through dimmer does not hide it; texts of two layers that overlap fail,
// unless a picture drawn between them hides the lower one there; a text cut
// by its clip by design is checked for the part the clip shows.
TEST_F(LayoutAuditTest, TextsOfDifferentLayersAgainstEachOther)
{
    auto grid = std::make_shared<Sprite>();
    auto filter = label(QStringLiteral("All | ARCADE"));
    filter->setPosition(900, 100);
    grid->addChild(filter);
    root->addChild(grid);
    auto ticker = std::make_shared<Sprite>();
    auto strip = std::make_shared<Image>(plate(400, 40));
    strip->setPosition(480, 96);
    ticker->addChild(strip);
    root->addChild(ticker);
    audit.setLayers(root.get());
    // The strip ends before the filter's first letter: apart.
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();
    // The strip reaches over it.
    strip->setX(600);
    const QString hidden = all(audit.run(*root));
    EXPECT_TRUE(hidden.contains("\"All | ARCADE\": is hidden by")) << hidden.toStdString();
    // Without layers named the audit cannot tell layers apart.
    LayoutAudit flat;
    flat.setScreen(QRectF(0, 0, 1280, 720));
    EXPECT_TRUE(flat.run(*root).empty()) << all(flat.run(*root)).toStdString();
    // A dimmer over it dims and does not hide.
    strip->setX(480);
    auto dimmer = std::make_shared<Quad>(1280, 720, QColor(0, 0, 0, 150));
    auto popups = std::make_shared<Sprite>();
    popups->addChild(dimmer);
    root->addChild(popups);
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();

    // A ticker row of the upper layer over the filter text: both seen, they overlap.
    auto window = std::make_shared<Sprite>();
    window->setClipRect(QRectF(0, 0, 380, 40));
    window->setPosition(560, 96);
    auto row = label(QStringLiteral("Double coins on every top-up today"));
    row->setPosition(300, 4);
    window->addChild(row);
    ticker->addChild(window);
    audit.allowCut(row.get(), QStringLiteral("a ticker row entering its window"));
    const QString overlap = all(audit.run(*root));
    EXPECT_TRUE(overlap.contains("overlaps")) << overlap.toStdString();
    EXPECT_TRUE(overlap.contains("All | ARCADE")) << overlap.toStdString();
    EXPECT_FALSE(overlap.contains("leaves clip")) << overlap.toStdString(); // cut by design
    // The window ending before the filter cuts the row there: apart again.
    window->setClipRect(QRectF(0, 0, 330, 40));
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();
    // A plate drawn between two overlapping texts hides the lower one there.
    window->setClipRect(QRectF(0, 0, 380, 40));
    auto cover = std::make_shared<Image>(plate(300, 60));
    cover->setPosition(880, 90);
    auto cap = std::make_shared<Sprite>();
    cap->addChild(cover);
    grid->addChild(cap);
    grid->setChildIndex(cap.get(), 0);
    root->swapChildren(grid.get(), ticker.get());
    EXPECT_FALSE(all(audit.run(*root)).contains("overlaps")) << all(audit.run(*root)).toStdString();
}

// The popup under test: nothing may be drawn over it, a dimmer included; a
// popup that is not shown fails; the texts beneath it may be hidden by it.
TEST_F(LayoutAuditTest, ThePopupUnderTestMustBeTheTopOfTheScreen)
{
    auto header = std::make_shared<Sprite>();
    auto name = label(QStringLiteral("Nova"));
    name->setPosition(640, 300);
    header->addChild(name);
    root->addChild(header);
    auto layer = std::make_shared<Sprite>();
    layer->addChild(std::make_shared<Quad>(1280, 720, QColor(0, 0, 0, 170)));
    auto popup = std::make_shared<LayoutGroup>();
    popup->setSize(500, 300);
    popup->setBackgroundSkin(std::make_shared<Image>(plate(30, 30)));
    popup->setPosition(390, 210);
    auto title = label(QStringLiteral("SETTINGS"));
    title->setPosition(20, 20);
    popup->addChild(title);
    layer->addChild(popup);
    root->addChild(layer);
    audit.setLayers(root.get());
    audit.setPopupUnderTest(popup.get(), QStringLiteral("settings"));
    // The header's name under the popup is its dimmed background.
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();

    // Another layer's empty dimmed frame over it (a carousel whose pictures never came).
    auto banners = std::make_shared<Sprite>();
    banners->addChild(std::make_shared<Quad>(1280, 720, QColor(0, 0, 0, 150)));
    auto frame = std::make_shared<Image>(plate(904, 500));
    frame->setPosition(188, 110);
    banners->addChild(frame);
    root->addChild(banners);
    const QString covered = all(audit.run(*root));
    EXPECT_TRUE(covered.contains("the popup under test (settings): is covered by")) << covered.toStdString();
    // The dimmer alone covers it too.
    frame->setVisible(false);
    EXPECT_TRUE(all(audit.run(*root)).contains("is covered by")) << all(audit.run(*root)).toStdString();
    banners->setVisible(false);
    EXPECT_TRUE(audit.run(*root).empty()) << all(audit.run(*root)).toStdString();

    // The popup the test names is not on the screen.
    popup->setVisible(false);
    EXPECT_TRUE(all(audit.run(*root)).contains("is not on the screen"));
    LayoutAudit none;
    none.setPopupUnderTest(nullptr, QStringLiteral("wheel"));
    EXPECT_TRUE(all(none.run(*root)).contains("the popup under test (wheel): is not on the screen"));
}

} // namespace
