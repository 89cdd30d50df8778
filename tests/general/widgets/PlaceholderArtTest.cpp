#include "general/widgets/PlaceholderArt.h"
#include "PackageKit.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Worker.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace mirvo;

namespace {
QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}
} // namespace

// The modules' placeholder captions in every language draw with a face
// that shapes their script: a normal run prints no shaping warning.
TEST(PlaceholderArtTest, CaptionsInEveryScriptDrawWithoutShapingWarnings)
{
    int captions = 0;
    const auto previous = qInstallMessageHandler(collect);
    for (const char* manifest : {"/assets/Plugin/res/PluginArt.json", "/assets/LoadingScene/res/LoadingSceneArt.json"}) {
        QFile f(QStringLiteral(MIRVO_SOURCE_DIR) + manifest);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << manifest;
        const QJsonValue root = QJsonDocument::fromJson(f.readAll()).object().value("textures");
        for (const QJsonValue& e : root.toArray()) {
            if (e.toObject().value("label").toString().isEmpty())
                continue;
            ++captions;
            EXPECT_FALSE(PlaceholderArt::drawTexture(e.toObject()).isNull());
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_GE(captions, 12);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

// Installing a manifest draws no texture (a sequence's frames are one picture
// unless the shape turns with the frame); its fonts are registered at once,
// and a font registered under the name already is kept.
TEST(PlaceholderArtTest, FramesAreOnePictureUnlessTheShapeTurnsAndRegisteredFontsAreKept)
{
    const QJsonObject manifest = QJsonDocument::fromJson(R"({
        "textures": [ { "name": "pulse", "width": 40, "height": 30, "shape": "circle", "label": "P", "frames": 3 },
                      { "name": "spin", "width": 40, "height": 40, "shape": "ring", "frames": 4 } ],
        "fonts": [ { "name": "ArtTestDigits", "size": 20, "chars": "0123" },
                   { "name": "ArtTestKept", "size": 20, "chars": "01" } ] })")
                                     .object();
    auto kept = platform::BitmapFont::fromText(platform::Texture::fromColor(8, 8, Qt::white),
                                               "info face=\"k\" size=8\nchar id=48 x=0 y=0 width=4 height=4 xadvance=4\n");
    ASSERT_TRUE(kept);
    platform::BitmapFont::registerFont(kept, "ArtTestKept");
    platform::AssetManager shared;
    const auto store = PlaceholderArt::install(shared, "ArtTest", manifest);
    ASSERT_TRUE(store);
    const auto digits = platform::BitmapFont::getFont("ArtTestDigits");
    ASSERT_TRUE(digits);
    EXPECT_TRUE(digits->getChar('3'));
    EXPECT_EQ(shared.getBitmapFont("ArtTestDigits"), digits);
    EXPECT_EQ(platform::BitmapFont::getFont("ArtTestKept"), kept);
    EXPECT_EQ(shared.getBitmapFont("ArtTestKept"), nullptr);

    // The frames of a circle are the same pixels; a ring's arc moves.
    const auto pulse = shared.getTextures("pulse");
    ASSERT_EQ(pulse.size(), 3u);
    EXPECT_EQ(pulse[0]->image().cacheKey(), pulse[2]->image().cacheKey());
    EXPECT_EQ(pulse[1]->image(), PlaceholderArt::drawTexture(manifest.value("textures")[0].toObject(), 1));
    const auto spin = shared.getTextures("spin");
    ASSERT_EQ(spin.size(), 4u);
    EXPECT_NE(spin[0]->image(), spin[1]->image());

    platform::BitmapFont::unregisterFont("ArtTestDigits");
    platform::BitmapFont::unregisterFont("ArtTestKept");
}

// With a folder to keep them in, a picture or glyph page drawn once is read
// back (same pixels) instead of drawn again; a damaged file is drawn again and
// pictures of another build of the drawing code are removed.
TEST(PlaceholderArtTest, KeptPicturesAreReadBackAndDamagedOnesDrawnAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/art_cache";
    QDir().mkpath(folder + "/0123456789abcdef");
    PlaceholderArt::keepDrawnArtIn(folder);
    const QJsonObject entry{{"name", "kept"}, {"width", 60}, {"height", 40}, {"shape", "circle"}, {"label", "K"}};
    const QImage drawn = PlaceholderArt::drawTexture(entry);
    const void* drawing = reinterpret_cast<const void*>(&PlaceholderArt::drawTexture);
    auto picture = [&] { return PlaceholderArt::keptPicture("test/kept", drawing, [&] { return PlaceholderArt::drawTexture(entry); }); };
    EXPECT_EQ(picture(), drawn);
    platform::Worker::waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(folder + "/0123456789abcdef")); // another build's
    const QStringList builds = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(builds.size(), 1);
    const QString build = folder + "/" + builds.first();
    QStringList files = QDir(build).entryList({"*.argb"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);

    // Read back: the file's pixels are what is answered.
    const QString file = build + "/" + files.first();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() - 4);
    f.write("\xff\x00\x00\xff", 4); // the last pixel, changed on disk
    f.close();
    const QImage kept = picture();
    EXPECT_EQ(kept.size(), drawn.size());
    EXPECT_NE(kept.pixel(59, 39), drawn.pixel(59, 39));
    EXPECT_EQ(kept.copy(0, 0, 60, 39), drawn.copy(0, 0, 60, 39));

    // Cut short: drawn again (and kept again whole).
    ASSERT_TRUE(f.resize(100));
    EXPECT_EQ(picture(), drawn);
    platform::Worker::waitForIdle();
    EXPECT_EQ(QFileInfo(file).size(), 12 + 60 * 40 * 4);

    // A glyph page too: a second run's font has the first one's pixels.
    const QJsonObject manifest{{"fonts", QJsonArray{QJsonObject{{"name", "ArtTestKeptFont"}, {"size", 18}, {"chars", "42"}}}}};
    platform::AssetManager first, second;
    PlaceholderArt::install(first, "Run1", manifest);
    const auto drawnFont = platform::BitmapFont::getFont("ArtTestKeptFont");
    ASSERT_TRUE(drawnFont);
    platform::Worker::waitForIdle();
    platform::BitmapFont::unregisterFont("ArtTestKeptFont");
    PlaceholderArt::install(second, "Run2", manifest);
    const auto keptFont = platform::BitmapFont::getFont("ArtTestKeptFont");
    ASSERT_TRUE(keptFont);
    EXPECT_NE(keptFont, drawnFont);
    EXPECT_EQ(keptFont->getChar('4')->texture->image(), drawnFont->getChar('4')->texture->image());
    EXPECT_EQ(keptFont->lineHeight(), drawnFont->lineHeight());
    platform::BitmapFont::unregisterFont("ArtTestKeptFont");

    // Other code's pictures: drawn once under their key.
    int draws = 0;
    auto draw = [&draws] {
        ++draws;
        QImage img(8, 6, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        return img;
    };
    const void* code = reinterpret_cast<const void*>(&PlaceholderArt::drawTexture);
    const QImage a = PlaceholderArt::keptPicture("test/red", code, draw);
    platform::Worker::waitForIdle();
    EXPECT_EQ(PlaceholderArt::keptPicture("test/red", code, draw), a);
    EXPECT_EQ(draws, 1);
    PlaceholderArt::keepDrawnArtIn({});
    EXPECT_EQ(PlaceholderArt::keptPicture("test/red", code, draw), a);
    EXPECT_EQ(draws, 2); // off: drawn every time
}

// Where pictures are kept (the shell), a store's glyph pages are drawn side
// by side, each on a thread of its own: each font gets the page and
// description this thread draws for it first, and a kept page is the same
// whatever this thread drew before.
TEST(PlaceholderArtTest, GlyphPagesDrawnSideBySideAreTheOnesDrawnHereFirst)
{
    const QJsonArray fonts{
        QJsonObject{{"name", "ArtTestDigits40"}, {"size", 40}, {"chars", "0123456789"}, {"color", "#ffffff"},
                    {"color2", "#ffd860"}},
        QJsonObject{{"name", "ArtTestCoins24"}, {"size", 24}, {"chars", "0123456789,./"}, {"color", "#ffd84a"},
                    {"color2", "#c08000"}},
        QJsonObject{{"name", "ArtTestSigns18"}, {"size", 18}, {"chars", "+:-,./%"}, {"color", "#ffffff"}},
    };
    const QStringList names{"ArtTestDigits40", "ArtTestCoins24", "ArtTestSigns18"};
    struct Page {
        QImage image;
        double lineHeight;
        double advance;
    };
    auto install = [&](const QString& folder, const QString& child) {
        PlaceholderArt::keepDrawnArtIn(folder);
        platform::AssetManager shared;
        PlaceholderArt::install(shared, child, QJsonObject{{"fonts", fonts}});
        std::vector<Page> pages;
        for (const QString& name : names) {
            const auto font = platform::BitmapFont::getFont(name);
            EXPECT_TRUE(font) << name.toStdString();
            if (!font)
                return pages;
            const QChar probe = name.endsWith("18") ? QChar('%') : QChar('4');
            pages.push_back({font->getChar(probe.unicode())->texture->image(), font->lineHeight(),
                             font->getChar(probe.unicode())->xAdvance});
            platform::BitmapFont::unregisterFont(name);
        }
        platform::Worker::waitForIdle();
        PlaceholderArt::keepDrawnArtIn({});
        return pages;
    };
    // Drawn here, nothing drawn before.
    const std::vector<Page> first = install({}, "FontsHere");
    ASSERT_EQ(first.size(), 3u);
    // Each font its own page: three sizes, three line heights.
    EXPECT_GT(first[0].lineHeight, first[1].lineHeight);
    EXPECT_GT(first[1].lineHeight, first[2].lineHeight);

    // Another store's pages drawn here first, among them pages of the same
    // size and other characters.
    QJsonArray before;
    for (const int size : {18, 38, 36, 24, 39, 40, 40, 20})
        before.append(QJsonObject{{"name", QString("ArtTestBefore%1").arg(before.size())},
                                  {"size", size},
                                  {"chars", "0123456789,.KMB%+-"},
                                  {"color", before.size() % 2 ? "#ffd23c" : "#ffffff"}});
    platform::AssetManager other;
    PlaceholderArt::install(other, "KeptFontsBefore", QJsonObject{{"fonts", before}});
    for (int i = 0; i < before.size(); ++i) {
        ASSERT_TRUE(platform::BitmapFont::getFont(QString("ArtTestBefore%1").arg(i)));
        platform::BitmapFont::unregisterFont(QString("ArtTestBefore%1").arg(i));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* child : {"KeptFonts", "KeptFontsReadBack"}) {
        const std::vector<Page> kept = install(dir.path() + "/art_cache", child);
        ASSERT_EQ(kept.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(kept[i].image, first[i].image) << child << " " << names[int(i)].toStdString();
            EXPECT_EQ(kept[i].lineHeight, first[i].lineHeight) << child << " " << names[int(i)].toStdString();
            EXPECT_EQ(kept[i].advance, first[i].advance) << child << " " << names[int(i)].toStdString();
        }
    }
}

// Where pictures are kept (the shell), a store's pictures are made ahead by
// workers and kept together in one pack once all are made; a texture asked
// for is the picture the event loop's thread would have drawn, whether the
// worker or the asking thread made it. A later start maps the pack (its
// pixels are what is answered); a damaged pack, or one of other pictures, is
// not read: the pictures are drawn and packed again.
TEST(PlaceholderArtTest, PicturesMadeAheadOnWorkersAreTheOnesDrawnHere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/art_cache";
    QJsonArray textures;
    for (int i = 0; i < 12; ++i)
        textures.append(QJsonObject{{"name", QString("ahead%1").arg(i)},
                                    {"width", 90 + i},
                                    {"height", 50},
                                    {"shape", i % 2 ? "circle" : "panel"},
                                    {"border", "#102030"},
                                    {"label", QString("Ahead %1 ស្វាគមន៍").arg(i)}});
    textures.append(QJsonObject{{"name", "aheadSpin"}, {"width", 40}, {"height", 40}, {"shape", "ring"}, {"frames", 3}});
    const QJsonObject manifest{{"textures", textures}};
    PlaceholderArt::keepDrawnArtIn(folder);
    auto drawnHere = [&](const QString& name, int frame) {
        for (const QJsonValue& t : textures)
            if (name == t.toObject().value("name").toString())
                return PlaceholderArt::drawTexture(t.toObject(), frame);
        return QImage();
    };

    platform::AssetManager shared;
    auto store = PlaceholderArt::install(shared, "Ahead", manifest);
    // Asked for at once: made here or taken from the worker that got there first.
    EXPECT_EQ(store->getTexture("ahead0")->image(), drawnHere("ahead0", 0));
    platform::Worker::waitForIdle();
    const QString build = folder + "/" + QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    EXPECT_TRUE(QDir(build).entryList({"*.argb"}, QDir::Files).isEmpty());
    const QStringList packs = QDir(build).entryList({"*.pack"}, QDir::Files);
    ASSERT_EQ(packs.size(), 1);
    const QString pack = build + "/" + packs.first();
    for (int i = 1; i < 12; ++i) {
        const QString name = QString("ahead%1").arg(i);
        EXPECT_EQ(store->getTexture(name)->image(), drawnHere(name, 0)) << name.toStdString();
    }
    EXPECT_EQ(store->getTexture("aheadSpin02")->image(), drawnHere("aheadSpin", 2));

    // The pack's last pixel (the ring's last frame), changed on disk: a later
    // start answers what the pack holds.
    QFile f(pack);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size - 4));
    ASSERT_EQ(f.write("\xff\x00\x00\xff", 4), 4);
    f.close();
    auto installAgain = [&](const QString& child) {
        platform::AssetManager later;
        auto again = PlaceholderArt::install(later, child, manifest);
        for (int i = 0; i < 12; ++i) {
            const QString name = QString("ahead%1").arg(i);
            EXPECT_EQ(again->getTexture(name)->image(), drawnHere(name, 0)) << name.toStdString();
        }
        const QImage spin = again->getTexture("aheadSpin02")->image();
        platform::Worker::waitForIdle();
        return spin;
    };
    const QImage fromPack = installAgain("AheadAgain");
    EXPECT_NE(fromPack.pixel(39, 39), drawnHere("aheadSpin", 2).pixel(39, 39));
    EXPECT_EQ(fromPack.copy(0, 0, 40, 39), drawnHere("aheadSpin", 2).copy(0, 0, 40, 39));

    // Cut short, or holding another count of pictures: drawn and packed again.
    ASSERT_TRUE(QFile::resize(pack, size / 2));
    EXPECT_EQ(installAgain("AheadCut"), drawnHere("aheadSpin", 2));
    EXPECT_EQ(QFileInfo(pack).size(), size);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(4));
    ASSERT_EQ(f.write("\x03\x00\x00\x00", 4), 4);
    f.close();
    EXPECT_EQ(installAgain("AheadCount"), drawnHere("aheadSpin", 2));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(4));
    EXPECT_EQ(f.read(4), QByteArray("\x0f\x00\x00\x00", 4)); // 12 pictures and 3 frames
    f.close();

    // Other pictures (one entry changed) are another pack.
    QJsonArray changed = textures;
    QJsonObject first = changed[0].toObject();
    first.insert("label", "Changed");
    changed[0] = first;
    platform::AssetManager other;
    auto changedStore = PlaceholderArt::install(other, "AheadChanged", QJsonObject{{"textures", changed}});
    EXPECT_EQ(changedStore->getTexture("ahead0")->image(), PlaceholderArt::drawTexture(first));
    platform::Worker::waitForIdle();
    EXPECT_EQ(QDir(build).entryList({"*.pack"}, QDir::Files).size(), 2);
    PlaceholderArt::keepDrawnArtIn({});
}

// Where pictures are kept, a module's art begun as soon as its package is
// unpacked (the pictures and glyph pages of its res/*Art.json; a file that is
// no manifest is passed over) is what its install later answers: each
// texture the picture drawn here, a turning ring's frames in their places,
// the font the page drawn here, and a name the shared store has left to the
// shared store. The install takes it whether it is all made already or still
// being made, and keeps it (one pack, the glyph page) for the next start;
// forgotten before the install, it is drawn there as it would have been.
TEST(PlaceholderArtTest, ArtBegunWhenItsModuleIsUnpackedIsWhatItsInstallAnswers)
{
    QJsonArray textures;
    for (int i = 0; i < 8; ++i)
        textures.append(QJsonObject{{"name", QString("begun%1").arg(i)},
                                    {"width", 70 + 9 * i},
                                    {"height", 48},
                                    {"shape", i % 2 ? "circle" : "panel"},
                                    {"label", QString("Begun %1 မင်္ဂလာ").arg(i)}});
    textures.append(QJsonObject{{"name", "begunSpin"}, {"width", 44}, {"height", 44}, {"shape", "ring"}, {"frames", 3}});
    textures.append(QJsonObject{{"name", "begunShared"}, {"width", 30}, {"height", 30}});
    const QJsonObject font{{"name", "ArtTestBegun"}, {"size", 30}, {"chars", "0123456789+"}, {"color", "#ffd84a"}};
    const QJsonObject manifest{{"textures", textures}, {"fonts", QJsonArray{font}}};
    auto pageOf = [](const char* name) {
        const auto f = platform::BitmapFont::getFont(name);
        const QImage page = f && f->getChar('7') ? f->getChar('7')->texture->image() : QImage();
        platform::BitmapFont::unregisterFont(name);
        return page;
    };
    QImage pageHere;
    {
        platform::AssetManager plain;
        PlaceholderArt::install(plain, "BegunHere", QJsonObject{{"fonts", QJsonArray{font}}});
        pageHere = pageOf("ArtTestBegun");
    }
    ASSERT_FALSE(pageHere.isNull());
    const auto sharedPicture = platform::Texture::fromColor(30, 30, Qt::red);

    enum class Before { AllMade, Nothing, Forgotten };
    for (const Before before : {Before::AllMade, Before::Nothing, Before::Forgotten}) {
        SCOPED_TRACE(before == Before::AllMade   ? "all made before the install"
                     : before == Before::Nothing ? "installed while being made"
                                                 : "forgotten before the install");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString module = dir.path() + "/Begun";
        ASSERT_TRUE(QDir().mkpath(module + "/res"));
        QFile art(module + "/res/BegunArt.json");
        ASSERT_TRUE(art.open(QIODevice::WriteOnly));
        art.write(QJsonDocument(manifest).toJson());
        art.close();
        QFile broken(module + "/res/BrokenArt.json");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\"textures\": [");
        broken.close();

        const QString folder = dir.path() + "/art_cache";
        PlaceholderArt::keepDrawnArtIn(folder);
        PlaceholderArt::prepare(module);
        if (before != Before::Nothing)
            platform::Worker::waitForIdle();
        if (before == Before::Forgotten)
            PlaceholderArt::forgetPrepared();
        platform::AssetManager shared;
        shared.addTexture("begunShared", sharedPicture);
        const auto store = PlaceholderArt::install(shared, "Begun", manifest);
        ASSERT_TRUE(store);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(store->getTexture(QString("begun%1").arg(i))->image(),
                      PlaceholderArt::drawTexture(textures[i].toObject()))
                << i;
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(store->getTexture(QString("begunSpin0%1").arg(f))->image(),
                      PlaceholderArt::drawTexture(textures[8].toObject(), f))
                << f;
        EXPECT_FALSE(store->getTexture("begunShared"));
        EXPECT_EQ(shared.getTexture("begunShared"), sharedPicture);
        EXPECT_EQ(pageOf("ArtTestBegun"), pageHere);

        platform::Worker::waitForIdle();
        const QString build = folder + "/" + QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
        EXPECT_EQ(QDir(build).entryList({"*.pack"}, QDir::Files).size(), 1);
        EXPECT_EQ(QDir(build).entryList({"*.argb.fnt"}, QDir::Files).size(), 1);
        PlaceholderArt::keepDrawnArtIn({});
    }
}

// A packaged first copy's art is begun before the copy is unpacked, once the
// package verifies as the copy it is; its install then takes what was begun.
// A package that does not verify begins nothing.
TEST(PlaceholderArtTest, APackagedCopysArtIsBegunOnlyOnceThePackageVerifies)
{
    QJsonArray textures;
    for (int i = 0; i < 4; ++i)
        textures.append(QJsonObject{{"name", QString("packaged%1").arg(i)},
                                    {"width", 60 + 7 * i},
                                    {"height", 40},
                                    {"label", QString("P%1").arg(i)}});
    const QJsonObject font{{"name", "ArtTestPackaged"}, {"size", 24}, {"chars", "0123"}, {"color", "#ffffff"}};
    const QJsonObject manifest{{"textures", textures}, {"fonts", QJsonArray{font}}};
    const QByteArray zip = packagekit::makeZip({{"Mod.json", "{}"},
                                                {"res/ModArt.json", QJsonDocument(manifest).toJson()},
                                                {"res/deep/OtherArt.json", QJsonDocument(manifest).toJson()}});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/Mod_full_1.zip";
    auto save = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    save(file, zip);
    PlaceholderArt::keepDrawnArtIn(dir.path() + "/art_cache");
    struct Case {
        const char* what;
        QByteArray signature;
        int listed;
    };
    for (const Case& c : {Case{"signed as another version", packagekit::sign(PackageIdentity::full("Mod", 2), zip), 0},
                          Case{"no signature", {}, 0},
                          Case{"signed as the first copy", packagekit::sign(PackageIdentity::full("Mod", 1), zip), 5}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(file + ".sig");
        if (!c.signature.isEmpty())
            save(file + ".sig", c.signature);
        PlaceholderArt::preparePackaged(file, PackageIdentity::full("Mod", 1));
        platform::Worker::waitForIdle();
        // The four pictures and the glyph page of the manifest in res/ only.
        EXPECT_EQ(PlaceholderArt::preparedCount(), c.listed);
    }

    platform::AssetManager shared;
    const auto store = PlaceholderArt::install(shared, "Packaged", manifest);
    ASSERT_TRUE(store);
    EXPECT_EQ(PlaceholderArt::preparedCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store->getTexture(QString("packaged%1").arg(i))->image(),
                  PlaceholderArt::drawTexture(textures[i].toObject()))
            << i;
    EXPECT_TRUE(platform::BitmapFont::getFont("ArtTestPackaged"));
    platform::BitmapFont::unregisterFont("ArtTestPackaged");
    platform::Worker::waitForIdle();
    PlaceholderArt::keepDrawnArtIn({});
}
