/*
 * Puts small files into a temporary folder, queues them in an AssetManager and checks what can be
 * looked up after the load. Results arrive through callbacks while the event loop is spun, so most
 * tests pass a Result to load(), which waits for the completion. The other tests call loadQueue()
 * themselves to overlap, purge or abandon a load, or add textures directly to try child managers
 * and deferred makers.
 */
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextureAtlas.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>

using namespace platform;

class AssetManagerTest : public testsupport::TempFoldersTest {
protected:
    // Encodes a real PNG in memory, so the manager's decoding is exercised too. The path returned
    // is the full one, ready for enqueue().
    QString writePng(const QString& rel, int w, int h, QColor c)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        const QString path = appDir() + "/" + rel;
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        writeFile(path, bytes);
        return path;
    }
    // The callbacks write into this by reference, so it must outlive the load.
    struct Result {
        bool done = false;
        int completes = 0;
        QStringList errors;
        std::vector<double> progress;
    };
    // A failed assert in here leaves only this helper, not the calling test. The extra spin after
    // completion gives a wrongly repeated callback the chance to be counted.
    void load(AssetManager& m, Result& r)
    {
        m.loadQueue([&] { r.done = true; ++r.completes; }, [&](const QString& e) { r.errors << e; },
                    [&](double p) { r.progress.push_back(p); });
        ASSERT_TRUE(testsupport::spinUntil([&] { return r.done; }));
        testsupport::spinEvents();
    }
};

TEST_F(AssetManagerTest, LoadsAFolderNamingItemsByBaseName)
{
    writePng("mod/ui/btn_ok.png", 20, 10, Qt::red);
    writePng("mod/ui/icon_b.png", 4, 4, Qt::blue);
    writePng("mod/icon_a.png", 4, 4, Qt::green);
    writeFile(appDir() + "/mod/config/Lobby.json", R"({"TimeWaitReturnToLobby": 3})");
    writeFile(appDir() + "/mod/skel/footer_btn.atlas", "page text");
    AssetManager m;
    m.enqueue(appDir() + "/mod");
    // Queueing a folder takes in its subfolders at once: three pictures, one JSON file and one
    // .atlas file are counted before any loading starts.
    EXPECT_EQ(m.numQueuedAssets(), 5);
    Result r;
    load(m, r);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("; ").toStdString();
    EXPECT_EQ(r.completes, 1);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    ASSERT_TRUE(m.getTexture("btn_ok"));
    EXPECT_EQ(m.getTexture("btn_ok")->width(), 20);
    EXPECT_EQ(m.getObject("Lobby").toObject().value("TimeWaitReturnToLobby").toInt(), 3);
    // The .atlas file is kept as raw bytes under its base name, while the JSON file above became
    // an object.
    EXPECT_EQ(m.getByteArray("footer_btn"), QByteArray("page text"));
    EXPECT_EQ(m.getTextureNames("icon_"), QStringList({"icon_a", "icon_b"}));
    EXPECT_TRUE(m.getObject("missing").isUndefined());
}

TEST_F(AssetManagerTest, BadItemsAreReportedAndSkippedAndCompletionComesOnce)
{
    writeFile(appDir() + "/bad.png", "not a png");
    writeFile(appDir() + "/bad.json", "{ broken");
    writePng("good.png", 2, 2, Qt::white);
    AssetManager m;
    m.enqueue(appDir() + "/bad.png");
    m.enqueue(appDir() + "/missing.png");
    m.enqueue(appDir() + "/bad.json");
    m.enqueue(appDir() + "/good.png");
    Result r;
    load(m, r);
    // One error each for the undecodable picture, the missing file and the broken JSON; the good
    // picture queued after them still loads.
    EXPECT_EQ(r.errors.size(), 3);
    EXPECT_EQ(r.completes, 1);
    EXPECT_TRUE(m.getTexture("good"));
    EXPECT_FALSE(m.getTexture("bad"));

    // A second load while one runs gets an error, not a second completion.
    m.enqueue(appDir() + "/good.png");
    Result first, second;
    m.loadQueue([&] { first.done = true; ++first.completes; });
    // The refused load reports through its error callback, so that callback sets done; waiting for
    // its completion would never end.
    m.loadQueue([&] { ++second.completes; }, [&](const QString& e) { second.errors << e; second.done = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return first.done && second.done; }));
    EXPECT_EQ(first.completes, 1);
    EXPECT_EQ(second.completes, 0);
    EXPECT_EQ(second.errors.size(), 1);
}

TEST_F(AssetManagerTest, ChildManagersAreSearchedAndPurgingIsSafeForHolders)
{
    auto shared = std::make_shared<AssetManager>();
    auto lobby = std::make_shared<AssetManager>();
    shared->addTexture("popup_bg", Texture::fromColor(8, 8, Qt::gray));
    lobby->addTexture("lobby_bg", Texture::fromColor(8, 8, Qt::red));
    lobby->addTexture("EffectTouch_02", Texture::fromColor(2, 2, Qt::red));
    shared->addTexture("EffectTouch_01", Texture::fromColor(2, 2, Qt::red));
    shared->addChildManager("LobbyAssetManager", lobby);
    EXPECT_EQ(shared->getChildManager("LobbyAssetManager"), lobby);
    EXPECT_TRUE(shared->getTexture("lobby_bg"));
    // Names from the parent and its child are merged into one sorted list.
    EXPECT_EQ(shared->getTextureNames("EffectTouch_"), QStringList({"EffectTouch_01", "EffectTouch_02"}));

    auto image = std::make_shared<Image>(shared->getTexture("lobby_bg"));
    // Removing the child also purges it: lobby is still held here, yet its own list of names is
    // empty afterwards.
    shared->removeChildManager("LobbyAssetManager");
    EXPECT_FALSE(shared->getTexture("lobby_bg"));
    EXPECT_TRUE(lobby->getTextureNames().isEmpty());
    // The image still holds its texture handle; it is empty, not freed memory.
    ASSERT_TRUE(image->texture());
    EXPECT_TRUE(image->texture()->isDisposed());
}

TEST_F(AssetManagerTest, DestroyedManagerDoesNotCallBack)
{
    writePng("a.png", 2, 2, Qt::white);
    bool called = false;
    {
        // The inner scope destroys the manager while its load is pending; the flag lives outside,
        // so a late callback would still be seen.
        AssetManager m;
        m.enqueue(appDir() + "/a.png");
        m.loadQueue([&] { called = true; });
    }
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_FALSE(called);
}

TEST_F(AssetManagerTest, PurgedQueueStopsButARefusedLoadStillHearsWhy)
{
    for (const char* name : {"a", "b", "c"})
        writePng(QString(name) + ".png", 2, 2, Qt::white);
    AssetManager m;
    for (const char* name : {"a", "b", "c"})
        m.enqueue(appDir() + "/" + name + ".png");
    int completes = 0, progress = 0;
    QStringList refused;
    // The first progress report empties the queue, so there is exactly one report and no
    // completion for this load.
    m.loadQueue([&] { ++completes; }, {}, [&](double) {
        ++progress;
        m.purgeQueue(); // from inside the load's own callback
    });
    // Refused because the first load is still running. Its error must arrive although the purge
    // happens in between.
    m.loadQueue([&] { ++completes; }, [&](const QString& e) { refused << e; });
    // No completion will come to wait for, so the loop is spun a fixed number of times.
    for (int i = 0; i < 5; ++i)
        testsupport::spinEvents();
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_FALSE(m.isLoading());

    // The manager loads again afterwards.
    m.enqueue(appDir() + "/c.png");
    Result r;
    load(m, r);
    EXPECT_EQ(r.completes, 1);
    EXPECT_TRUE(m.getTexture("c"));
}

TEST_F(AssetManagerTest, JsonAtlasBecomesNamedRegions)
{
    writePng("ui.png", 64, 32, Qt::red);
    writeFile(appDir() + "/ui.json", R"({"textureAtlas": {"image": "ui.png", "regions": [
        {"name": "btn_a", "x": 0, "y": 0, "width": 32, "height": 32},
        {"name": "btn_b", "x": 32, "y": 0, "width": 30, "height": 30,
         "frameX": -1, "frameY": -1, "frameWidth": 32, "frameHeight": 32}]}})");
    AssetManager m;
    m.enqueue(appDir() + "/ui.json"); // the description may come before its picture
    m.enqueue(appDir() + "/ui.png");
    Result r;
    load(m, r);
    EXPECT_TRUE(r.errors.isEmpty());
    ASSERT_TRUE(m.getTextureAtlas("ui"));
    ASSERT_TRUE(m.getTexture("btn_b"));
    // The 30 x 30 region sits in a 32 x 32 frame: width() gives the frame's 32, while region()
    // gives the part of the picture actually used.
    EXPECT_EQ(m.getTexture("btn_b")->width(), 32);
    EXPECT_EQ(m.getTexture("btn_b")->region(), QRectF(32, 0, 30, 30));
    EXPECT_EQ(m.getTextureNames("btn_"), QStringList({"btn_a", "btn_b"}));
    // The JSON was used up as an atlas description and isn't kept as a plain object too.
    EXPECT_FALSE(m.hasObject("ui"));
}

TEST_F(AssetManagerTest, ADeferredTextureIsMadeOnceOnFirstUseAndListedBefore)
{
    platform::AssetManager shared;
    auto child = std::make_shared<platform::AssetManager>();
    int made = 0;
    child->addTextureDeferred("art-b", [&] {
        ++made;
        return platform::Texture::fromColor(4, 4, Qt::red);
    });
    child->addTextureDeferred("art-a", [&] {
        ++made;
        return platform::Texture::fromColor(2, 2, Qt::blue);
    });
    child->addTextureDeferred("gone", [&] {
        ++made;
        return platform::Texture::fromColor(1, 1, Qt::green);
    });
    shared.addChildManager("art", child);
    // Listed by name without calling a maker, and sorted, though art-b was added first.
    EXPECT_EQ(shared.getTextureNames("art-"), (QStringList{"art-a", "art-b"}));
    EXPECT_EQ(made, 0); // listing names draws nothing
    auto b = shared.getTexture("art-b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width(), 4);
    EXPECT_EQ(shared.getTexture("art-b"), b); // made once, then kept
    EXPECT_EQ(made, 1);
    // Fetching all textures with the prefix makes art-a and reuses art-b, so the count rises by
    // just one.
    EXPECT_EQ(shared.getTextures("art-").size(), 2u);
    EXPECT_EQ(made, 2);
    // Removed or replaced before first use: the maker never runs.
    child->removeTexture("gone");
    EXPECT_FALSE(shared.getTexture("gone"));
    child->addTextureDeferred("art-a", [&] { return platform::Texture::fromColor(9, 9, Qt::black); });
    // The later maker doesn't count its calls, so the width tells the two apart: 2 from the first
    // maker, 9 from the later one.
    EXPECT_EQ(shared.getTexture("art-a")->width(), 2); // a made texture is not replaced by a later maker
    EXPECT_EQ(made, 2);
}
