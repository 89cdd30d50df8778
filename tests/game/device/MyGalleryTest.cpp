/*
 * Checks how MyGallery lets the user pick a photo or a GIF, and how it searches folders for
 * pictures. A pick goes from open, through a permission request if one is needed, to the photo
 * library or the file browser, and its answer comes back as a complete or an error event.
 * MyGallery keeps its listeners in static state, so one pick is live at a time and the fixture
 * resets that state around each test. Most answers arrive on the event loop, so the tests spin
 * until something has been collected. Photos come back as scaled PNG data, GIFs as the unchanged
 * bytes of the file.
 */
#include "game/device/DeviceInfo.h"
#include "game/device/MyGallery.h"
#include "platform/extensions/FileBrowser.h"
#include "platform/extensions/PhotoLibrary.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// Gives a picture of one colour as file bytes. The format names the Qt image writer to use, such
// as png, jpg or bmp.
QByteArray encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Decodes the whole picture instead of reading only its header, so damaged data shows. A failed
// read gives a null image of size 0 x 0, which matches none of the expected sizes.
QSize pngSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read().size();
}

// A BMP header that announces a picture of width x height and carries no
// pixels.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray h(54, '\0');
    // Writes a number lowest byte first, as BMP stores it: 20000 is 0x4e20 and becomes 20 4e 00
    // 00.
    auto put32 = [&](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char((v >> (8 * i)) & 0xff);
    };
    h[0] = 'B';
    h[1] = 'M';
    // File size and pixel offset are both 54, so the pixel data would start exactly where these
    // bytes end.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    h[26] = 1;
    h[28] = 24;
    return h;
}

class MyGalleryTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // The reset comes before the installs, so a pick left by an earlier test cannot meet the
        // new extensions.
        MyGallery::resetForTests();
        platform::PhotoLibrary::install(library);
        platform::FileBrowser::install(browser);
    }
    void TearDown() override
    {
        MyGallery::resetForTests();
        platform::PhotoLibrary::install(nullptr);
        platform::FileBrowser::install(nullptr);
        TempFoldersTest::TearDown();
    }

    // Starts a pick whose answers land in completed / errors.
    void open(qint64 limit, bool isGIF)
    {
        // Both listeners capture the fixture and can outlast this call, since a cancelled pick
        // keeps them. The fixture therefore has to outlive the pick.
        MyGallery::open([this](platform::Event& e) { completed << e.data().toMap(); },
                        [this](platform::Event& e) { errors << e.data().toMap().value("message").toString(); }, limit,
                        isGIF);
    }
    // Does not tell a new answer from an old one: a test that makes several picks has to clear the
    // lists in between, or its wait ends at once.
    bool answered() const { return !completed.isEmpty() || !errors.isEmpty(); }

    std::shared_ptr<platform::ScriptedPhotoLibrary> library = std::make_shared<platform::ScriptedPhotoLibrary>();
    std::shared_ptr<platform::ScriptedFileBrowser> browser = std::make_shared<platform::ScriptedFileBrowser>();
    QList<QVariantMap> completed;
    QStringList errors;
};

} // namespace

TEST_F(MyGalleryTest, PhotoIsScaledSoItsShorterSideIs196AndReencodedAsPng)
{
    struct Case {
        QSize photo;
        const char* format;
        QSize expected;
    };
    // The factor is 196 / shorter side and both results are cut, not rounded. For 300 x 500 it is
    // 0.6533, so the height 326.67 becomes 326; for 400 x 300 the width 261.33 becomes 261.
    const QList<Case> cases{
        {{400, 300}, "png", {261, 196}},
        {{4000, 3000}, "jpg", {261, 195}}, // 3000 * (196 / 3000) falls just below 196
        {{100, 100}, "png", {196, 196}},   // a smaller photo is enlarged
        {{300, 500}, "bmp", {196, 326}},
    };
    for (const Case& c : cases) {
        completed.clear();
        open(500000, false);
        // The library counts over all rounds, so the expected count is the position of the case
        // plus one: the third case expects 3. This needs c to be a reference into the list, as a
        // copy would have an unrelated address.
        ASSERT_EQ(library->browseCalls, int(&c - cases.data()) + 1);
        EXPECT_EQ(library->lastArea, QRect(0, 0, 196, 196));
        library->pick(encoded(c.photo.width(), c.photo.height(), c.format));
        ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(",").toStdString();
        const QByteArray png = completed.value(0).value("byteArray").toByteArray();
        // The hex escape ends before the P, which is no hex digit, so the text is the byte 0x89
        // followed by PNG.
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        EXPECT_EQ(pngSize(png), c.expected) << c.photo.width() << "x" << c.photo.height();
        // A picked photo comes as bytes alone, so its name and path stay empty. Only a GIF pick
        // fills them.
        EXPECT_EQ(completed.value(0).value("fileName").toString(), "");
        EXPECT_EQ(completed.value(0).value("filePath").toString(), "");
    }
}

TEST_F(MyGalleryTest, PhotoThatIsNoAcceptedPictureGivesTheNoPermissionText)
{
    // The first 60 bytes of the PNG still hold its signature and size header (8 + 25 bytes), so
    // only the picture data is damaged. The BMP announces 20000 * 20000 * 3 bytes, about 1.2 GB,
    // which must not be allocated before the refusal.
    const QList<QByteArray> photos{
        QByteArray("this is no picture"),
        encoded(40, 30, "png").left(60),  // cut short
        bmpHeader(20000, 20000),          // refused from its header alone
        QByteArray(),
    };
    for (const QByteArray& photo : photos) {
        errors.clear();
        open(500000, false);
        library->pick(photo);
        ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
        EXPECT_TRUE(completed.isEmpty());
        EXPECT_EQ(errors, QStringList{"up_avatar_no_permission"});
    }
}

TEST_F(MyGalleryTest, DeviceWithoutPhotoLibraryFailsBeforeOpenReturns)
{
    library->browsable = false;
    open(500000, false);
    // No events are spun before this check, so the error is delivered inside open.
    EXPECT_EQ(errors, QStringList{"up_avatar_no_permission"});
    EXPECT_EQ(library->browseCalls, 0);
    EXPECT_FALSE(MyGallery::isSupport());
}

TEST_F(MyGalleryTest, PermissionIsAskedOnceAndAGrantOpensThePickerWithoutASecondTap)
{
    library->status = platform::PhotoLibrary::Permission::NotDetermined;
    open(500000, false);
    EXPECT_EQ(library->permissionRequests, 1);
    // The request goes out inside open, but its answer comes through the event loop, so the picker
    // is not open yet. Once the grant arrives, the same pick goes on without another call to open.
    EXPECT_EQ(library->browseCalls, 0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return library->browseCalls == 1; }));
    library->pick(encoded(400, 300, "png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
    EXPECT_EQ(completed.size(), 1);
}

TEST_F(MyGalleryTest, RefusedPermissionAndCancelCallNothing)
{
    library->status = platform::PhotoLibrary::Permission::Denied;
    library->grantOnRequest = false;
    open(500000, false);
    // There is no event to wait for when nothing should happen, so two rounds of the loop give a
    // wrong answer the chance to arrive.
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_EQ(library->browseCalls, 0);
    EXPECT_FALSE(answered());

    library->status = platform::PhotoLibrary::Permission::Granted;
    open(500000, false);
    library->cancel();
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_FALSE(answered());
    // The cancelled pick's listeners stay until the next open replaces them.
    EXPECT_TRUE(MyGallery::hasEventListener(MyGallery::COMPLETE_LOAD_EVENT));
}

TEST_F(MyGalleryTest, OnlyTheLatestPickIsAnswered)
{
    QStringList calls;
    MyGallery::open([&](platform::Event&) { calls << "first"; }, [&](platform::Event&) { calls << "first-error"; });
    // The second open replaces the listeners of the first, so one photo gives exactly one call, to
    // the second complete listener.
    MyGallery::open([&](platform::Event&) { calls << "second"; }, [&](platform::Event&) { calls << "second-error"; });
    library->pick(encoded(100, 100, "png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList{"second"});
    // The pick has ended: its listeners are gone.
    EXPECT_FALSE(MyGallery::hasEventListener(MyGallery::COMPLETE_LOAD_EVENT));
    EXPECT_FALSE(MyGallery::hasEventListener(MyGallery::ERROR_LOAD_EVENT));

    // A GIF pick started while a photo picker is still open: a late photo
    // does not answer it.
    calls.clear();
    MyGallery::open([&](platform::Event&) { calls << "photo"; }, {});
    MyGallery::open([&](platform::Event&) { calls << "gif"; }, {}, 500000, true);
    // The photo belongs to the pick that was replaced. It must reach neither the old listener,
    // which is gone, nor the GIF listener, which waits for a file.
    library->pick(encoded(100, 100, "png"));
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MyGalleryTest, GifAtTheLimitPassesAndOneByteMoreIsRefused)
{
    const qint64 limit = 500000;
    // Builds a file of exactly the given size: the 6 bytes of the GIF signature and size - 6 bytes
    // of filler. The filler is no picture data, so a file that passes was not accepted for being
    // decodable.
    auto gifOfSize = [&](const QString& name, qint64 size) {
        QByteArray bytes("GIF89a");
        bytes.append(QByteArray(size - bytes.size(), '\x2c'));
        const QString path = storageDir() + "/" + name;
        writeFile(path, bytes);
        return path;
    };
    const QString atLimit = gifOfSize("at-limit.gif", limit);
    const QString over = gifOfSize("over.gif", limit + 1);

    open(limit, true);
    EXPECT_EQ(browser->browseCalls, 1);
    EXPECT_EQ(browser->lastDescription, "GIF Files");
    EXPECT_EQ(browser->lastPattern, "*.gif;");
    EXPECT_EQ(library->browseCalls, 0);
    browser->pick(atLimit);
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].value("byteArray").toByteArray(), readFile(atLimit));
    EXPECT_EQ(completed[0].value("fileName").toString(), "at-limit.gif");
    EXPECT_EQ(completed[0].value("fileSize").toLongLong(), limit);
    // The path is given as a file URL, not as a plain path.
    EXPECT_EQ(completed[0].value("filePath").toString(), QUrl::fromLocalFile(atLimit).toString());

    // Without this the wait below would end at once on the answer of the first pick.
    completed.clear();
    open(limit, true);
    browser->pick(over);
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
    EXPECT_TRUE(completed.isEmpty());
    // 500001 bytes against a limit of 500000. The size is compared with the limit passed to open,
    // whatever size the text key mentions.
    EXPECT_EQ(errors, QStringList{"key_file_exceed_1mb"});

    // A file named .gif that is no GIF is not taken.
    errors.clear();
    // PNG bytes under a .gif name: the content decides, not the file name.
    const QString fake = storageDir() + "/fake.gif";
    writeFile(fake, encoded(10, 10, "png"));
    open(limit, true);
    browser->pick(fake);
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered(); }));
    EXPECT_EQ(errors, QStringList{"up_avatar_no_permission"});
}

TEST_F(MyGalleryTest, GifPickAsksForTheFilePermissionFirst)
{
    browser->status = platform::FileBrowser::Permission::NotDetermined;
    open(500000, true);
    EXPECT_EQ(browser->permissionRequests, 1);
    // As with photos, the browser opens only after the permission's answer has come through the
    // event loop.
    EXPECT_EQ(browser->browseCalls, 0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return browser->browseCalls == 1; }));
    browser->cancel();
    testsupport::spinEvents();
    EXPECT_FALSE(answered());
}

TEST_F(MyGalleryTest, DeviceInfoPassesPicksThrough)
{
    DeviceInfo info(QJsonObject{});
    QVariantMap done;
    // The error callback is left empty, which is allowed for a pick that succeeds. The complete
    // callback gets the event's data as a plain map.
    info.openMyGallery([&](const QVariantMap& data) { done = data; }, {}, 500000, false);
    library->pick(encoded(400, 300, "png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !done.isEmpty(); }));
    EXPECT_EQ(pngSize(done.value("byteArray").toByteArray()), QSize(261, 196));
    // The last six bits of these three bytes are all set, value 63. The standard alphabet writes
    // that as a slash, the URL alphabet as an underscore, so this input tells the two apart.
    EXPECT_EQ(info.getBase64FromByteArray("hi?"), "aGk/");
}

TEST_F(MyGalleryTest, SearchStaysInsideItsFolderBoundsItsDepthAndFollowsNoLinks)
{
    const QString root = storageDir() + "/Pictures";
    const QString outside = appDir() + "/outside";
    writeFile(root + "/a.gif", "GIF89a");
    writeFile(root + "/b.png", "x");
    writeFile(root + "/c.GIF", "x"); // letter case counts
    writeFile(root + "/sub/d.gif", "GIF89a");
    writeFile(root + "/sub/e.jpg", "x");
    writeFile(root + "/z.gif", "GIF89a");
    writeFile(outside + "/secret.gif", "GIF89a");
    // Nests SEARCH_DEPTH folders below the root. A file in the last of them is still found, one a
    // folder further down is not.
    QString deep = root;
    for (int i = 0; i < MyGallery::SEARCH_DEPTH; ++i)
        deep += "/d" + QString::number(i);
    writeFile(deep + "/deepest-taken.gif", "GIF89a");
    writeFile(deep + "/d8/too-deep.gif", "GIF89a");
    // The first two links lead out of the root, one by folder and one by file, and secret.gif may
    // turn up through neither. The third points back to the root and would make a search that
    // follows links go round in circles.
    ASSERT_TRUE(QFile::link(outside, root + "/link-to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/secret.gif", root + "/link.gif"));
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));

    auto names = [](const QFileInfoList& files) {
        QStringList out;
        for (const QFileInfo& f : files)
            out << f.fileName();
        return out;
    };
    const QFileInfoList gifs = MyGallery::searchFileIMG({"gif"}, root);
    // Depth first, each folder's findings where the folder stands.
    EXPECT_EQ(names(gifs), (QStringList{"a.gif", "deepest-taken.gif", "d.gif", "z.gif"}));
    EXPECT_EQ(names(MyGallery::searchFileIMG({"png", "jpg"}, root)), (QStringList{"b.png", "e.jpg"}));
    EXPECT_TRUE(MyGallery::searchFileIMG({}, root).isEmpty());
    EXPECT_TRUE(MyGallery::searchFileIMG({"gif"}, root + "/missing").isEmpty());

    // The device's search starts from the user's pictures folder.
    MyGallery::setUserFolder(root);
    DeviceInfo info(QJsonObject{});
    EXPECT_EQ(names(info.searchImageFiles({"gif"})), names(gifs));
    EXPECT_EQ(info.getBytesFromFile(gifs[0]), QByteArray("GIF89a"));
    EXPECT_TRUE(info.getBytesFromFile(QFileInfo(root + "/sub")).isEmpty());
}
