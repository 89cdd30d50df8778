/*
 * Builds the loading screen once in the constructor, then changes it in place as progress reports
 * arrive. parserDataLoading names the game and, through setUpTutorial, starts slides for it when
 * the table in configData has an entry, either at once from the scene's asset manager or after
 * fetchGameAssets has gathered the game's own files. A clock interval cross-fades the slides until
 * endSlides, reached from destroy or from the next game's tutorial, takes them down. Late results
 * pass one of two guards: m_guard for the scene, m_tutorialGuard for the current game's files.
 */
#include "loadingscene/LoadingScene.h"

#include "general/delivery/HttpFetch.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/widgets/PlaceholderArt.h"
#include "loadingscene/localize/Localize.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"
#include "platform/ui/Label.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace mirvo {

namespace json = platform::json;

namespace {

// Bytes in one GiB (2^30), the unit of the memory test in buildScreen.
constexpr double GIB = 1073741824.0;

platform::TextFormat labelFormat(const QString& font, double size)
{
    platform::TextFormat f;
    f.font = font;
    f.size = size;
    f.color = Qt::white;
    f.horizontalAlign = QStringLiteral("left");
    f.verticalAlign = QStringLiteral("top");
    return f;
}

// Reads a slide text's format from its table entry. A missing font, a size that is not a positive
// number or an unreadable colour keeps the TextFormat default, so a faulty entry still gives a
// usable format.
platform::TextFormat formatFromTf(const QJsonObject& tf)
{
    platform::TextFormat f;
    f.font = json::textOr(tf, "font", f.font);
    if (tf.contains("size")) {
        const double size = json::toNumber(tf.value("size"));
        if (std::isfinite(size) && size > 0)
            f.size = size;
    }
    const QJsonValue color = tf.value("color");
    if (color.isString()) {
        QString t = color.toString().trimmed();
        bool ok = false;
        // Three spellings are accepted: "0xFF8800" and "#FF8800" are read as hex, "255" as decimal
        // and so as pure blue. The mask below keeps the low 24 bits, so "0x80FF0000" comes out as
        // plain red.
        const uint rgb = t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16)
                       : t.startsWith('#')                       ? t.mid(1).toUInt(&ok, 16)
                                                                 : t.toUInt(&ok, 10);
        if (ok)
            f.color = QColor::fromRgb(rgb & 0xFFFFFF);
    } else if (color.isDouble()) {
        f.color = QColor::fromRgb(uint(color.toDouble()) & 0xFFFFFF);
    }
    f.horizontalAlign = json::textOr(tf, "horizontalAlign", QStringLiteral("left"));
    f.verticalAlign = json::textOr(tf, "verticalAlign", QStringLiteral("top"));
    return f;
}

// The placeholder pictures the scene shows before any game's tutorial: the
// rest (tutorial backgrounds and slides) waits until a game asks for them.
QJsonObject firstFrameArt(const QJsonObject& art)
{
    QJsonArray textures;
    for (const QJsonValue& v : art.value("textures").toArray()) {
        const QString name = v.toObject().value("name").toString();
        if (name == QLatin1String("LoadingScene_BackGround") || name == QLatin1String("LoadingScene_SpineLogo_"))
            textures.append(v);
    }
    // A copy of the whole description with just its texture list narrowed; its other keys pass
    // through unchanged.
    QJsonObject first = art;
    first.insert("textures", textures);
    return first;
}

// The juggler is asked to drop tweens by raw object address, while tween() takes the shared
// pointer; this bridges the two.
const platform::DisplayObject* key(const platform::DisplayObjectPtr& o) { return o.get(); }

} // namespace

// The order matters: the placeholder art goes in before buildScreen looks up its textures, the
// stored table is read before the remote one is laid over it, and both text points are set before
// buildScreen places the labels on them. Scaling comes last because it needs the finished
// children. Without a hub the scene still builds, with null textures and an empty root path.
LoadingScene::LoadingScene(IPreloader* hub, ModuleOptionsPtr options) : ModuleGame(hub, std::move(options))
{
    AppInfo& app = AppInfo::getInstance();
    assetManager = preloader ? preloader->assetManager() : nullptr;
    const QString rootPath = preloader ? json::textOr(preloader->getConfigData(), "rootPath") : QString();
    configPath = rootPath + "tutorial/tutorial.json";
    resourcePath = rootPath + "tutorial/";
    if (assetManager) {
        const QJsonValue art = assetManager->getObject("LoadingSceneArt");
        if (art.isObject())
            PlaceholderArt::install(*assetManager, ART_STORE, firstFrameArt(art.toObject()));
    }

    loadConfigData();
    loadConfig();

    pointTxtPhase = app.getPointPositionToScreen(640, 590);
    pointTxtPercent = app.getPointPositionToScreen(640, 640);
    buildScreen();
    app.scaleToScreen(*this);
    app.setFillScale(*_bgLoading);
}

LoadingScene::~LoadingScene()
{
    stopSlideTimer();
    for (auto& f : m_fetches)
        f->abort();
}

void LoadingScene::enter(ModuleOptionsPtr) {}

void LoadingScene::installTutorialArt()
{
    // The child store under this name doubles as the mark that the work is done, so later
    // tutorials return here.
    if (!assetManager || assetManager->getChildManager(TUTORIAL_ART_STORE))
        return;
    const QJsonValue art = assetManager->getObject("LoadingSceneArt");
    // What the first frame drew already is found in the store and skipped.
    if (art.isObject())
        PlaceholderArt::install(*assetManager, TUTORIAL_ART_STORE, art.toObject());
}

// --- screen -------------------------------------------------------------------

void LoadingScene::buildScreen()
{
    AppInfo& app = AppInfo::getInstance();
    if (preloader) {
        if (auto report = preloader->memoryInfo()) {
            const double total = json::toNumber(report->value("totalMemory"));
            // An unknown or zero total leaves the flag at its default of true. Otherwise
            // 3221225472 bytes give exactly 3 and pass, while 2147483648 give 2 and turn off the
            // logo and slide animations.
            if (std::isfinite(total) && total != 0)
                isPhoneRamHeight = total / GIB >= 3;
        }
    }

    _bgLoading = std::make_shared<platform::Image>(assetManager ? assetManager->getTexture("LoadingScene_BackGround") : nullptr);
    _bgLoading->alignPivot();
    const QPointF centre = app.getPointPositionToScreen(640, 360);
    _bgLoading->setPosition(centre.x(), centre.y());
    addChild(_bgLoading);

    std::vector<platform::TexturePtr> frames;
    if (assetManager)
        frames = assetManager->getTextures("LoadingScene_SpineLogo_");
    _spineLogo = std::make_shared<platform::MovieClip>(frames, 30);
    _spineLogo->alignPivot();
    const QPointF logo = app.getPointPositionToScreen(705, 450);
    _spineLogo->setPosition(logo.x(), logo.y());
    addChild(_spineLogo);
    startLogo();
    // Starts transparent so that the tween below fades the logo in.
    _spineLogo->setAlpha(0);
    platform::Juggler::main().tween(_spineLogo, 0.2, {{"alpha", 1}});

    phaseText = std::make_shared<platform::Label>();
    loadingSceneLocalize(phaseText, QStringLiteral("Aileron"), 28);
    loadingText = std::make_shared<platform::Label>();
    loadingSceneLocalize(loadingText, QStringLiteral("Aileron"), 34);
    _txtVersion = std::make_shared<platform::Label>();
    loadingSceneLocalize(_txtVersion, QStringLiteral("UTM Swiss Condensed"), 23);
    addChild(phaseText);
    addChild(loadingText);
    addChild(_txtVersion);
    // Both setters also place their labels, so they run here even though the phase text is still
    // empty.
    setPhase(QString());
    setPercent(QStringLiteral("0%"));
    const QPointF version = app.getPointPositionToScreen(60, 660);
    _txtVersion->setPosition(version.x(), version.y());
    _txtVersion->setText(app.infoUpdateVersion());
}

void LoadingScene::loadingSceneLocalize(const std::shared_ptr<platform::Label>& label, const QString& font, double size)
{
    // The same format is passed for all three scripts, so these labels keep the given font
    // whatever the language is.
    const platform::TextFormat f = labelFormat(font, size);
    loadingscene::Localize::fixFontLocalizeLabel(*label, f, f, f);
}

void LoadingScene::placeLabel(platform::Label& label, const QPointF& point, double offsetX)
{
    // The label's position is its middle: a new text is measured only when drawn.
    label.setCentred(true);
    // The offset shifts the middle to the right: a point at x 640 with offset 20 puts it at 660.
    // Centring is switched on at each call because keepLeftEdge may have switched it off.
    label.setPosition(point.x() + offsetX, point.y());
}

void LoadingScene::keepLeftEdge(platform::Label& label)
{
    // Measured while the label is still centred, and in the scene's coordinates, which are those
    // setX works in. A text 100 wide centred on 660 starts at 610, and 610 becomes the label's x.
    const double left = label.getBounds(this).left();
    label.setCentred(false);
    label.setX(left);
}

void LoadingScene::setPhase(const QString& text)
{
    phaseText->setText(text);
    placeLabel(*phaseText, pointTxtPhase, 20);
}

void LoadingScene::setPercent(const QString& text)
{
    loadingText->setText(text);
    placeLabel(*loadingText, pointTxtPercent, 15);
}

void LoadingScene::startLogo()
{
    // With low memory or no frames the logo never joins the juggler and stays a still picture.
    if (!isPhoneRamHeight || !_spineLogo || _spineLogo->numFrames() == 0)
        return;
    _spineLogo->setLoop(true);
    _spineLogo->play();
    platform::Juggler::main().add(_spineLogo->asAnimatable());
}

// --- operations -----------------------------------------------------------------

void LoadingScene::onPhaseText(const QString& text)
{
    // Just this exact text is swapped for the translated one; other texts, including a differently
    // written "Loading", are shown as they come.
    if (text == QLatin1String("Loading...") && preloader && preloader->languageManager())
        setPhase(preloader->languageManager()->textLoading("text_loading"));
    else
        setPhase(text);
}

void LoadingScene::onProcess(double percent)
{
    // Halves round upward; a value that is no number shows as 0.
    const double rounded = std::isfinite(percent) ? std::floor(percent + 0.5) : 0;
    setPercent(json::numberText(rounded) + "%");
    // A latch: the first report that rounds to 100 changes the phase text and clears the flag, so
    // later reports leave the phase alone until resetScene sets it again. 99.4 rounds to 99 and
    // does nothing; 99.5 rounds to 100 and triggers it.
    if (_isFullPercent && rounded > 99) {
        _isFullPercent = false;
        setPhase(preloader && preloader->languageManager() ? preloader->languageManager()->textLoading("text_starting_game")
                                                           : QStringLiteral("text_starting_game"));
    }
}

void LoadingScene::parserDataLoading(const QJsonObject& obj)
{
    _gameType = json::toInt(obj.value("gameType"));
    _gameId = json::toInt(obj.value("gameId"));
    // The texts start where the last ones did; the next report centres them.
    keepLeftEdge(*loadingText);
    keepLeftEdge(*phaseText);
    loadingText->setText(json::textOr(obj, "txtPercent", QStringLiteral("0%")));
    phaseText->setText(json::textOr(obj, "txtPhase"));
    // Uses the id just stored. It may finish before the slides exist, since a game with its own
    // files builds them when the last one has loaded.
    setUpTutorial(_gameId);

    if (!preloader)
        return;
    // Finds the module record whose type and id both match, to show its name and version behind
    // the app's own. The first match ends the search; with no match the label keeps its text.
    const QJsonObject modules = preloader->getConfigData().value("modules").toObject();
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        const QJsonObject rec = it.value().toObject();
        if (json::toNumber(rec.value("gt")) != _gameType || json::toNumber(rec.value("gi")) != _gameId)
            continue;
        QString name = it.key();
        const qsizetype at = name.indexOf(QLatin1String("Cocos"));
        // Drops the first "Cocos" from the key: "CocosPoker" with version 12 adds ".Poker.12" to
        // the label.
        if (at >= 0)
            name.remove(at, 5);
        _txtVersion->setText(AppInfo::getInstance().infoUpdateVersion() + "." + name + "." + json::toText(rec.value("v")));
        break;
    }
}

void LoadingScene::returnToScene()
{
    _txtVersion->setText(AppInfo::getInstance().infoUpdateVersion());
    // Clears the latch, so a report of 100% after this call does not announce a starting game.
    _isFullPercent = false;
    setPercent(QStringLiteral("0%"));
    setPhase(QString());
    startLogo();
}

void LoadingScene::resetScene()
{
    // Sets the latch again for the next load. Slides, background and version label are left as
    // they are.
    _isFullPercent = true;
    setPercent(QStringLiteral("0%"));
    setPhase(QString());
}

// --- tutorial table ---------------------------------------------------------------

void LoadingScene::loadConfigData()
{
    // Text saved by onConfigLoaded in an earlier run is preferred; when it is empty or does not
    // parse, the built-in table is used.
    const QString stored = InfoStorageData::getData(KEY_CONFIG);
    std::optional<QJsonObject> parsed;
    if (!stored.isEmpty())
        parsed = json::parseObject(stored.toUtf8());
    configData = parsed ? *parsed : defaultTutorialTable();
}

void LoadingScene::loadConfig()
{
    if (!preloader)
        return;
    const JSONLoaderClass makeLoader = preloader->ClassJSONLoader();
    if (!makeLoader)
        return;
    try {
        auto loader = makeLoader();
        if (!loader)
            return;
        // The answer may come after a tutorial has begun. That one keeps the entry it copied, and
        // the new table counts from the next setUpTutorial.
        loader->load(configPath, m_guard.wrap([this](const QJsonObject& remote) { onConfigLoaded(remote); }), {}, false);
    } catch (...) {
        // The refresh is a courtesy; the table read at start stays in use.
    }
}

void LoadingScene::onConfigLoaded(const QJsonObject& remote)
{
    // Merges by game id, replacing whole entries: a remote table holding just "500" renews that
    // game and keeps the others. The merged table is what gets saved, so the next start reads it
    // back.
    for (auto it = remote.begin(); it != remote.end(); ++it)
        configData.insert(it.key(), it.value());
    (void)InfoStorageData::saveData(KEY_CONFIG, json::stringify(configData)); // a failed write is noted by the store
}

// --- slides -------------------------------------------------------------------------

void LoadingScene::setUpTutorial(int gameId)
{
    // Table keys are the ids written in decimal, so game 500 is looked up as "500".
    const QString id = QString::number(gameId);
    if (!configData.contains(id)) {
        startLogo();
        return;
    }
    // A game shown before without a hide in between (a script-engine game)
    // leaves its slides: they make way for this game's.
    if (!_arrayItem.empty() || _manager)
        endSlides();
    // Has to come before the texture lookups below, for the background and for the slides, since
    // the first-frame art holds neither.
    installTutorialArt();
    const QJsonObject entry = configData.value(id).toObject();
    QString background;
    if (gameId == 500)
        background = QStringLiteral("LoadingScene_BackGroundFishing");
    else if (gameId == 514)
        background = QStringLiteral("LoadingScene_BackGroundGame514");
    else
        startLogo(); // no background of its own: the default one stays
    if (!background.isEmpty() && assetManager) {
        // A picture that is not found leaves the present background in place.
        if (auto tex = assetManager->getTexture(background))
            _bgLoading->setTexture(tex);
    }
    // The slides take the logo's place; destroy shows it again.
    _spineLogo->setVisible(false);
    // An entry that lists no files of its own can be built right away from the scene's asset
    // manager; otherwise its files must be loaded first.
    _isLoadByLoading = entry.value("assets").toObject().isEmpty();
    if (_isLoadByLoading) {
        if (assetManager)
            buildSlides(entry, *assetManager);
    } else {
        fetchGameAssets(entry, gameId);
    }
}

void LoadingScene::fetchGameAssets(const QJsonObject& entry, int gameId)
{
    // Files are loaded into _gameAssets, while buildSlides looks them up through _manager, which
    // has it as a child. endSlides releases both.
    _gameAssets = std::make_shared<platform::AssetManager>();
    _manager = std::make_shared<platform::AssetManager>();
    _manager->addChildManager(QStringLiteral("gameAssets"), _gameAssets);
    // This game's files: gone with the scene or with the end of its slides.
    const platform::LifetimeGuard::Ticket ticket = m_tutorialGuard.ticket();
    // Becomes false once endSlides moves the guard on, so answers for an earlier game stop at this
    // check.
    auto current = [ticket] { return ticket.valid(); };
    // One count for every fetch still running, plus one held until all are started.
    auto pending = std::make_shared<int>(1);
    // Runs once per finished fetch and once after the loop; whichever call brings the count to
    // zero starts the load. With two remote files the count rises to 3, the call after the loop
    // makes it 2, and the two answers bring it to 0. With local files alone, the call after the
    // loop does it.
    auto oneDone = [this, current, pending, entry] {
        if (--*pending > 0 || !current())
            return;
        m_fetches.clear();
        // Held weakly so that a load still running does not keep the manager alive after endSlides
        // has let it go.
        std::weak_ptr<platform::AssetManager> weakManager = _manager;
        _gameAssets->loadQueue([this, current, weakManager, entry] {
            auto manager = weakManager.lock();
            if (current() && manager)
                buildSlides(entry, *manager);
        });
    };
    const QJsonObject assets = entry.value("assets").toObject();
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        const QString name = it.key();
        const QString file = json::toText(it.value());
        // For game 500 a file "a.png" becomes the root path plus "tutorial/500/a.png". The table's
        // key, not the file name, is the name under which slides find the picture.
        const QString path = resourcePath + QString::number(gameId) + "/" + file;
        if (path.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
            ++*pending;
            // Raw bytes carry no file name, so the type is passed along in lower case: "bg.PNG"
            // gives "png".
            const QString extension = QFileInfo(file).suffix().toLower();
            m_fetches.push_back(HttpFetch::get(path, {}, [this, current, oneDone, name, extension](const platform::Result<QByteArray>& bytes) {
                if (!current())
                    return;
                if (bytes && _gameAssets)
                    _gameAssets->enqueueData(name, *bytes, extension);
                oneDone(); // a file that failed is skipped
            }));
        } else {
            // A relative root: the file comes from storage or the application folder.
            QString local = platform::AppFolders::storagePath(path);
            // A copy in storage wins over the one in the application folder. A file found in
            // neither is left out, and its picture is then skipped in buildSlides.
            if (local.isEmpty() || !QFile::exists(local))
                local = platform::AppFolders::applicationPath(path);
            if (!local.isEmpty() && QFile::exists(local))
                _gameAssets->enqueueWithName(local, name);
        }
    }
    oneDone();
}

// Turns each tutorial record into one layer holding pictures, then texts, then animations, so
// later kinds lie over earlier ones. Within a kind the order follows the JSON keys, which
// QJsonObject keeps sorted.
void LoadingScene::buildSlides(const QJsonObject& entry, platform::AssetManager& textures)
{
    AppInfo& app = AppInfo::getInstance();
    const QString lang = app.getKeyLanguage();
    _arrayItem.clear();
    const QJsonArray slides = entry.value("tutorial").toArray();
    for (const QJsonValue& sv : slides) {
        const QJsonObject slide = sv.toObject();
        auto layer = std::make_shared<platform::Sprite>();
        const QJsonObject images = slide.value("bg").toObject();
        for (const QJsonValue& v : images) {
            const QJsonObject o = v.toObject();
            auto tex = textures.getTexture(json::toText(o.value("img")));
            if (!tex)
                continue; // a missing picture shows nothing
            auto image = std::make_shared<platform::Image>(tex);
            // The pivot sits at the left edge, half way down, so x in the table is where the
            // picture begins and y is its vertical middle. Animations further down are placed by
            // alignPivot instead.
            image->setPivot(0, image->imageHeight() / 2);
            const QPointF p = app.getPointPositionToScreen(json::toNumber(o.value("x")), json::toNumber(o.value("y")));
            image->setPosition(p.x(), p.y());
            layer->addChild(image);
        }
        // Texts are stored per language code; a slide without the current language shows its
        // pictures alone.
        const QJsonObject texts = slide.value("text").toObject().value(lang).toObject();
        for (const QJsonValue& v : texts) {
            const QJsonObject o = v.toObject();
            auto label = std::make_shared<platform::Label>(json::toText(o.value("content")));
            const platform::TextFormat f = formatFromTf(o.value("tf").toObject());
            loadingscene::Localize::fixFontLocalizeLabel(*label, f, f, f);
            const QPointF p = app.getPointPositionToScreen(json::toNumber(o.value("x")), json::toNumber(o.value("y")));
            label->setPosition(p.x(), p.y());
            layer->addChild(label);
        }
        const QJsonObject animations = slide.value("fbf").toObject();
        for (const QJsonValue& v : animations) {
            const QJsonObject o = v.toObject();
            auto frames = textures.getTextures(json::toText(o.value("img")));
            if (frames.empty())
                continue;
            const double fps = json::toNumber(o.value("fps"));
            // A missing, zero, negative or non-finite rate falls back to 12 frames.
            auto clip = std::make_shared<platform::MovieClip>(frames, std::isfinite(fps) && fps > 0 ? fps : 12);
            clip->alignPivot();
            const QPointF p = app.getPointPositionToScreen(json::toNumber(o.value("x")), json::toNumber(o.value("y")));
            clip->setPosition(p.x(), p.y());
            // With low memory the clip is still shown but never joins the juggler, so it does not
            // play.
            if (isPhoneRamHeight) {
                clip->setCurrentFrame(0);
                clip->setLoop(json::isTruthy(o.value("loop")));
                platform::Juggler::main().add(clip->asAnimatable());
            }
            layer->addChild(clip);
        }
        addChild(layer);
        // Has to be tested before the push below: the list is empty just for the first layer,
        // which makes slide 0 the visible one and matches _currentIndex at 0.
        layer->setVisible(_arrayItem.empty());
        _arrayItem.push_back(layer);
    }
    // The fraction is dropped, so 4000.7 becomes 4000 and 0.5 becomes 0, which starts no timer.
    const double showTime = std::trunc(json::toNumber(entry.value("showTime")));
    // Without a positive interval the first slide simply stays.
    if (_arrayItem.size() > 1 && std::isfinite(showTime) && showTime > 0) {
        // Clears an earlier interval first, so that two never advance the slides together.
        stopSlideTimer();
        _timeOutId = platform::Clock::instance().setInterval(showTime, m_guard.wrap([this] { onSlideTimer(); }));
    }
}

void LoadingScene::onSlideTimer()
{
    if (_arrayItem.empty())
        return;
    _previousIndex = _currentIndex;
    // Wraps after the last slide: with three slides the index runs 0, 1, 2, 0.
    _currentIndex = _currentIndex + 1 >= _arrayItem.size() ? 0 : _currentIndex + 1;
    auto& juggler = platform::Juggler::main();
    const platform::SpritePtr previous = _arrayItem[_previousIndex];
    const platform::SpritePtr current = _arrayItem[_currentIndex];
    // Ends a fade-in that may still be running on this slide, which would otherwise pull its alpha
    // against the fade-out.
    juggler.removeTweens(key(previous));
    std::weak_ptr<platform::Sprite> weakPrevious = previous;
    auto out = juggler.tween(previous, 0.4, {{"alpha", 0}}, platform::Transitions::EASE_OUT);
    // endSlides may release the slide before the fade is over, so the callback holds it weakly.
    out->onComplete = [weakPrevious] {
        if (auto p = weakPrevious.lock())
            p->setVisible(false);
    };
    // When slides change faster than a fade lasts, this one may still be fading out, and that
    // tween's onComplete would hide it just after it is shown.
    juggler.removeTweens(key(current));
    current->setVisible(true);
    current->setAlpha(0);
    juggler.tween(current, 0.4, {{"alpha", 1}}, platform::Transitions::EASE_OUT);
}

void LoadingScene::stopSlideTimer()
{
    // Id 0 means no timer, so a second call in a row does nothing.
    if (_timeOutId != 0)
        platform::Clock::instance().clear(_timeOutId);
    _timeOutId = 0;
}

void LoadingScene::endSlides()
{
    // Moved on before the aborts, so a callback that still arrives finds its ticket invalid and
    // builds nothing.
    m_tutorialGuard.nextStep();
    for (auto& f : m_fetches)
        f->abort();
    m_fetches.clear();
    stopSlideTimer();
    auto& juggler = platform::Juggler::main();
    for (const platform::SpritePtr& slide : _arrayItem) {
        // The juggler has the fades and the playing clips registered. They are taken out while the
        // slide still has its children, because afterwards the clips could not be found through
        // it.
        juggler.removeTweens(key(slide));
        for (const auto& child : slide->children()) {
            if (auto clip = std::dynamic_pointer_cast<platform::MovieClip>(child))
                juggler.remove(clip->asAnimatable().get());
        }
        slide->removeChildren(0, -1, true);
        slide->removeFromParent(true);
    }
    _arrayItem.clear();
    // Purged after the layers are gone, since their pictures draw with these textures.
    if (_gameAssets)
        _gameAssets->purge();
    if (_manager)
        _manager->purge();
    _gameAssets.reset();
    _manager.reset();
    // The next game's first slide is the visible one, so the indices must start from 0 again.
    _currentIndex = _previousIndex = 0;
}

// Returns the scene to its state without a tutorial rather than ending it: default background,
// visible logo, no slides, no game ids. The labels and the tutorial table stay, so the same object
// can serve the next game.
void LoadingScene::destroy()
{
    if (assetManager) {
        if (auto tex = assetManager->getTexture("LoadingScene_BackGround"))
            _bgLoading->setTexture(tex);
    }
    _spineLogo->setVisible(true);
    endSlides();
    _gameType = _gameId = 0;
    _isLoadByLoading = false;
}

} // namespace mirvo
