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

} // namespace
