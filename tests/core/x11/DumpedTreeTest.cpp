// The application's layout dump and its rebuilding in the harness: the audit
// of a rebuilt tree finds what the audit of the live tree finds (texts out of
// clips, masks, group panels and plates, overlaps, at every transform), and
// the dump writes only where a test's own folder is.
#include "DumpedTree.h"

#include "core/LayoutDump.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

// A text as the Lobby's fields draw it, in a box wider than its line.
std::shared_ptr<TextField> label(const QString& text, double size = 24)
{
    return std::make_shared<TextField>(400, size * 1.6, text, leftTextFormat(QStringLiteral("UTM Neo Sans Intel"), size, Qt::white));
}

TexturePtr picture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(40, 120, 60));
    return Texture::fromImage(img);
}

QStringList described(const std::vector<testsupport::LayoutAudit::Finding>& findings)
{
    QStringList out;
    for (const auto& f : findings)
        out << f.describe();
    out.sort();
    return out;
}

TEST(LayoutDump, ARebuiltTreeFailsTheAuditWhereTheLiveTreeFailsIt)
{
    auto stage = std::make_shared<Sprite>();
    stage->addChild(std::make_shared<Quad>(1280, 720, Qt::black));
    // A group panel, moved and scaled, with a text pushed past its right edge.
    auto group = std::make_shared<LayoutGroup>();
    group->setSize(300, 120);
    group->setBackgroundSkin(std::make_shared<Image>(picture(30, 30)));
    group->setPosition(100, 100);
    group->setScale(1.25);
    auto out = label("Beginner's quest");
    out->setX(220);
    group->addChild(out);
    stage->addChild(group);
    // A plate (a picture with an offset frame, pivoted and turned a little)
    // whose text runs below it.
    auto card = std::make_shared<Sprite>();
    auto face = std::make_shared<Image>(picture(200, 60));
    face->setPosition(-10, -5);
    card->addChild(face);
    auto low = label("Collect", 30);
    low->setPosition(20, 28);
    card->addChild(low);
    card->setPivot(100, 30);
    card->setPosition(700, 200);
    card->setRotation(0.05);
    stage->addChild(card);
    // A clip and a mask that cut their rows, and two texts on one spot.
    auto clip = std::make_shared<Sprite>();
    clip->setClipRect(QRectF(0, 0, 120, 30));
    clip->setPosition(100, 500);
    auto row = label("A ticker row that is long");
    clip->addChild(row);
    stage->addChild(clip);
    auto masked = std::make_shared<Sprite>();
    masked->setMask(std::make_shared<Quad>(80, 40));
    masked->setPosition(600, 500);
    masked->addChild(label("Masked away"));
    stage->addChild(masked);
    auto one = label("First");
    one->setPosition(900, 600);
    auto two = label("Second");
    two->setPosition(910, 605);
    stage->addChild(one);
    stage->addChild(two);
    // Nothing of what is not drawn counts (a label, the other kind of text).
    auto hidden = std::make_shared<Label>("Hidden");
    hidden->setPosition(900, 600);
    hidden->setVisible(false);
    stage->addChild(hidden);

    testsupport::LayoutAudit live;
    live.setScreen(QRectF(0, 0, 1280, 720));
    const QStringList expected = described(live.run(*stage));
    ASSERT_EQ(expected.size(), 5) << expected.join('\n').toStdString();

    x11road::DumpedTree rebuilt = x11road::rebuild(
        QJsonObject{{"screen", QJsonArray{1280, 720}}, {"tree", mirvo::core::LayoutDump::describe(*stage)}});
    EXPECT_EQ(described(rebuilt.audit.run(*rebuilt.root)), expected);

    // Laid out again inside every panel, both audits are clean.
    out->setX(10);
    low->setY(5);
    row->setText("Row");
    masked->setMask(std::make_shared<Quad>(400, 40));
    two->setY(680);
    ASSERT_TRUE(live.run(*stage).empty()) << described(live.run(*stage)).join('\n').toStdString();
    rebuilt = x11road::rebuild(
        QJsonObject{{"screen", QJsonArray{1280, 720}}, {"tree", mirvo::core::LayoutDump::describe(*stage)}});
    EXPECT_EQ(described(rebuilt.audit.run(*rebuilt.root)), QStringList());
}

TEST(LayoutDump, TextsUnderAPopupsOverlayAreLeftToTheScreensWhereTheyShow)
{
    auto stage = std::make_shared<Sprite>();
    auto below = label("Lobby news ticker");
    below->setPosition(-40, 100); // off the screen's left edge, under the overlay
    stage->addChild(below);
    auto layer = std::make_shared<Sprite>();
    layer->addChild(std::make_shared<Quad>(1280, 720, QColor(0, 0, 0, 180))); // the dimming overlay
    auto over = label("Popup title");
    over->setPosition(110, 104);
    layer->addChild(over);
    auto out = label("Popup caption");
    out->setPosition(1270, 300); // off the screen's right edge
    layer->addChild(out);
    stage->addChild(layer);

    x11road::DumpedTree tree = x11road::rebuild(
        QJsonObject{{"screen", QJsonArray{1280, 720}}, {"tree", mirvo::core::LayoutDump::describe(*stage)}});
    const QStringList all = described(tree.audit.run(*tree.root));
    ASSERT_TRUE(all.join('\n').contains("Lobby news ticker")) << all.join('\n').toStdString();
    x11road::exemptTextsUnderFullScreenPlates(tree);
    const QStringList left = described(tree.audit.run(*tree.root));
    ASSERT_EQ(left.size(), 1) << left.join('\n').toStdString();
    EXPECT_TRUE(left[0].contains("Popup caption")) << left[0].toStdString();
}

// A button whose caption is a picture is found by its name where it shows:
// the topmost shown one, over its pictures only, at its transform.
TEST(LayoutDump, ANamedButtonIsFoundWhereItsPicturesShow)
{
    auto stage = std::make_shared<Sprite>();
    auto button = [&](QPointF at, bool shown) {
        auto b = std::make_shared<Sprite>();
        b->setName(QStringLiteral("btnCollect"));
        auto skin = std::make_shared<Image>(picture(200, 72));
        skin->setPivot(100, 36);
        b->addChild(skin);
        auto cover = std::make_shared<Image>(picture(200, 72)); // hidden, away from the skin
        cover->setPosition(300, 300);
        cover->setVisible(false);
        b->addChild(cover);
        b->setPosition(at.x(), at.y());
        b->setScale(0.5);
        b->setVisible(shown);
        stage->addChild(b);
        return b;
    };
    auto under = button({300, 600}, true);
    auto top = button({640, 400}, true);
    button({900, 100}, false); // a later one that is not shown

    const auto find = [&] {
        return x11road::rebuild(
                   QJsonObject{{"screen", QJsonArray{1280, 720}}, {"tree", mirvo::core::LayoutDump::describe(*stage)}})
            .named(QStringLiteral("btnCollect"));
    };
    EXPECT_EQ(find(), QRectF(590, 382, 100, 36));
    top->setVisible(false);
    EXPECT_EQ(find(), QRectF(250, 582, 100, 36));
    under->setVisible(false);
    EXPECT_TRUE(find().isEmpty());
}

TEST(LayoutDump, WritesOnlyIntoAnOwnerOnlyFolderUnderTheTemporaryFolder)
{
    QTemporaryDir mine; // 0700, under the temporary folder
    ASSERT_TRUE(mine.isValid());
    const QString open = mine.path() + "/open";
    QDir().mkpath(open);
    ::chmod(open.toLocal8Bit().constData(), 0777);
    QFile::link(mine.path() + "/elsewhere.json", mine.path() + "/link.json");
    QDir().mkpath(mine.path() + "/folder.json");
    const struct {
        QString path;
        bool allowed;
    } cases[] = {
        {mine.path() + "/dump.json", true},
        {"dump.json", false},                           // relative
        {mine.path() + "/dump.txt", false},             // not a dump
        {mine.path() + "/link.json", false},            // a link
        {mine.path() + "/folder.json", false},          // a folder
        {mine.path() + "/missing/dump.json", false},    // no such folder
        {open + "/dump.json", false},                   // others may write the folder
        {QDir::tempPath() + "/dump.json", false},       // the shared temporary folder itself
        {QDir::homePath() + "/.config/dump.json", false}, // outside it
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString why;
        const auto file = mirvo::core::LayoutDump::target(c.path, &why);
        EXPECT_EQ(file.has_value(), c.allowed) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.allowed);
    }
}

} // namespace
