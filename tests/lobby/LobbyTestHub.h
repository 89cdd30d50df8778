#pragma once

// A hub for the Lobby's tests: the shared test hub with the Lobby's own
// texts, manifest and placeholder art, the hub's message-box art, a device
// with a fingerprint id, the signed-in user record and the hub's real
// web-service client (against the test portal). A 1280 x 720 stage runs on
// the virtual clock; shootLobbyScreen saves what it shows.
#include "support/FakeHub.h"
#include "support/ScreenCheck.h"
#include "support/TestEnv.h"

#include "game/PNGCacheLoader.h"
#include "game/api/HubWebService.h"
#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"
#include "game/popups/NotifyArt.h"
#include "game/popups/PopupNotify.h"
#include "general/contract/IDeviceInfo.h"
#include "general/contract/IOneSignal.h"
#include "general/contract/IPopupWeb.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/PlaceholderArt.h"
#include "lobby/Lobby.h"
#include "lobby/components/Footer.h"
#include "lobby/components/Middle.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Juggler.h"
#include "platform/display/Screenshot.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Json.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

namespace lobbytest {

inline QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::json::parseObject(f.readAll()).value_or(QJsonObject{});
}

// A picture as PNG bytes, for the portal to serve.
inline QByteArray pngBytes(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A picture of one colour as PNG bytes.
inline QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return pngBytes(img);
}

inline QString lobbyAsset(const QString& rel) { return QStringLiteral(MIRVO_SOURCE_DIR "/assets/Lobby/") + rel; }

// The Lobby's table for the current language; a missing key answers the key.
class LobbyLanguage : public testhub::KeyLanguage {
public:
    QString textGame(const QString& key) override
    {
        const QString t =
            readJson(lobbyAsset("language/" + mirvo::AppInfo::getInstance().getKeyLanguage() + ".json")).value(key).toString();
        return t.isEmpty() ? key : t;
    }
    // The hub's general table.
    QString textGeneral(const QString& key) override
    {
        const QString t = readJson(QStringLiteral(MIRVO_SOURCE_DIR "/assets/Preloader/language/") +
                                   mirvo::AppInfo::getInstance().getKeyLanguage() + ".json")
                              .value(key)
                              .toString();
        return t.isEmpty() ? key : t;
    }
    // The reloads asked for (module names); the callback runs at once unless held.
    QStringList reloads;
    bool holdReload = false;
    std::function<void()> heldReload;
    void reloadAssetLanguage(std::function<void()> cb, const QString& moduleName) override
    {
        reloads << moduleName;
        if (holdReload)
            heldReload = std::move(cb);
        else if (cb)
            cb();
    }
};

class TestDevice : public mirvo::IDeviceInfo {
public:
    QString finger = QStringLiteral("finger-1");
    QString PlatformID() override { return "3"; }
    QString AppVersion() override { return "777"; }
    QString HardwareID() override { return "hw-lobby-test"; }
    QString BundleID() override { return "net.mirvo.test"; }
    QString ModelName() override { return "desk"; }
    QString ModelVersion() override { return "1"; }
    QString OSVersion() override { return "1"; }
    QString SimCountry() override { return ""; }
    QString getSimCountry() override { return ""; }
    QString FingerDeviceID() override { return finger; }
    QString FingerPrintID() override { return ""; }
    QString MacAddressID() override { return ""; }
    QString AirVersion() override { return "desk 1"; }
    int getKeyboardY() override { return 0; }
    int getKeyboardHeight() override { return 0; }
    // Doubles of the pickers: the photo library's next result, the device's files.
    std::optional<QVariantMap> picked;
    QFileInfoList files;
    void openMyGallery(GalleryCallback complete, GalleryCallback errorCallback, qint64, bool) override
    {
        if (picked && complete)
            complete(*picked);
        else if (!picked && errorCallback)
            errorCallback({});
    }
    QFileInfoList searchImageFiles(const QStringList& extensions) override
    {
        QFileInfoList out;
        for (const QFileInfo& f : files)
            if (extensions.contains(f.suffix()))
                out << f;
        return out;
    }
    QByteArray getBytesFromFile(const QFileInfo& file) override
    {
        QFile f(file.absoluteFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString getBase64FromByteArray(const QByteArray& b) override { return QString::fromLatin1(b.toBase64()); }
};

class LobbyHub : public testhub::FakeHub {
public:
    LobbyLanguage lobbyLanguage;
    TestDevice device;
    mirvo::HubWebService web;
    bool offerWebService = true;
    QStringList hideLoadingCalls;

    LobbyHub()
    {
        for (const QString& name : mirvo::PopupNotify::publishedTextureNames())
            assets.addTexture(name, platform::Texture::fromImage(mirvo::NotifyArt::draw(name)));
        const QJsonObject loadingArt = readJson(QStringLiteral(MIRVO_SOURCE_DIR "/assets/LoadingScene/res/LoadingSceneArt.json"));
        mirvo::PlaceholderArt::install(assets, "LoadingSceneArtForTests", loadingArt);
        assets.addObject("LobbyArt", readJson(lobbyAsset("res/LobbyArt.json")));
        assets.addObject("LobbyGridArt", readJson(lobbyAsset("res/LobbyGridArt.json")));
    }
    // The hub's own message box, for the screenshots; the recording one otherwise.
    mirvo::IPopupNotify* realNotify = nullptr;
    mirvo::IPopupNotify* popupNotify() override { return realNotify ? realNotify : &notify; }
    mirvo::ILanguageManager* languageManager() override { return &lobbyLanguage; }
    QJsonObject configLobby() const override { return readJson(lobbyAsset("Lobby.json")); }
    mirvo::IDeviceInfo* deviceInfo() override { return &device; }
    mirvo::UserInfo* userInfo() override { return mirvo::UserInfo::signedInPlayer(); }
    mirvo::IWebService* webService() override { return offerWebService ? &web : nullptr; }
    // The hub's disk image cache in the test's storage, for the tests that
    // ask for it (without it every picture is downloaded).
    mirvo::PNGCacheLoader imageCache;
    bool offerImageCache = false;
    mirvo::IPNGCacheLoader* getPNGCacheLoader() override { return offerImageCache ? &imageCache : nullptr; }
    // The in-app web page, when a test gives one.
    mirvo::IPopupWeb* webPage = nullptr;
    mirvo::IPopupWeb* popupWeb() override { return webPage; }
    void hideLoadingScene() override { hideLoadingCalls << "hide"; }
    int getHotUpdateNumberByModuleName(const QString& name) override
    {
        const QJsonObject record = config.value("modules").toObject().value(name).toObject();
        return record.contains("vn") ? record.value("vn").toInt() : -1;
    }

    // The game operations, recorded.
    struct ModuleGameLoad {
        QString name;
        ModuleLoadedCallback loaded;
        int type = 0, id = 0;
    };
    struct AddedGame {
        QString name;
        mirvo::ModuleOptionsPtr options;
    };
    std::vector<ModuleGameLoad> moduleGameLoads;
    std::vector<AddedGame> addedGames;
    QList<QJsonObject> cocosLaunches;
    int returnsToLobby = 0;
    int exits = 0;
    std::optional<QJsonObject> exitRecord;
    class Push : public mirvo::IOneSignal {
    public:
        QString getToken() override { return ":0:66"; }
    } push;

    void loadModuleGame(const QString& name, ModuleLoadedCallback loaded, int type, int id) override
    {
        moduleGameLoads.push_back({name, std::move(loaded), type, id});
    }
    void addChildModuleGame(const QString& name, mirvo::ModuleClass, mirvo::ModuleOptionsPtr options) override
    {
        addedGames.push_back({name, std::move(options)});
    }
    void loadModuleGameCocos(const QJsonObject& record) override { cocosLaunches << record; }
    void returnToLobby(mirvo::ModuleOptionsPtr) override { ++returnsToLobby; }
    void exit() override { ++exits; }
    std::optional<QJsonObject> cocosExitInfo() const override { return exitRecord; }
    mirvo::IOneSignal* oneSignal() override { return &push; }
};

// Stores a sign-in record (as the test portal's signInAs answers it) the
// way an earlier run left it: the sign-in kind, the cached user record, and
// the signed-in player's token and id.
inline void storeCachedSignIn(const QJsonObject& record, int kind = mirvo::AppInfo::USERNAME_PASSWORD)
{
    auto& app = mirvo::AppInfo::getInstance();
    app.setKeyLogin(kind);
    static const QMap<QString, QString> storeKey{{"ui", "UserID"}, {"dn", "DisplayName"}, {"vl", "VipLevel"},
                                                 {"oi", "Coin"},     {"au", "Avatar"},     {"tk", "Token"},
                                                 {"nn", "NickName"}};
    for (auto it = record.begin(); it != record.end(); ++it)
        app.saveDataUserInfoWhenLogin(storeKey.value(it.key()), it.value().toString());
    mirvo::UserInfo::signedInPlayer()->setToken(record.value("tk").toString());
    mirvo::UserInfo::signedInPlayer()->setUserID(record.value("ui").toString().toInt());
}

// A push notification's payload of the given campaign type (1: a credited payment).
inline QJsonObject pushOfType(const QJsonValue& type)
{
    const QJsonObject custom{{"a", QJsonObject{{"utm_campaign", QJsonObject{{"type", type}}}}}};
    const QJsonObject raw{{"custom", QString::fromUtf8(QJsonDocument(custom).toJson(QJsonDocument::Compact))}};
    return QJsonObject{{"rawPayload", QString::fromUtf8(QJsonDocument(raw).toJson(QJsonDocument::Compact))}};
}

// The host of a popup layer shown without a Lobby: it records the bars'
// visibility and the sign-outs, and owns the busy overlay.
class LayerHost : public mirvo::lobby::ILobbyHost {
public:
    explicit LayerHost(mirvo::IPreloader* hub) : busy(std::make_shared<mirvo::lobby::WaitingScence>(hub)) {}
    void showBehindLobby(bool v) override { barsVisible = v; }
    mirvo::lobby::WaitingScence* waiting() override { return busy.get(); }
    void logoutNotClearCache() override { ++logouts; }
    std::shared_ptr<mirvo::lobby::WaitingScence> busy;
    bool barsVisible = true;
    int logouts = 0;
};

// The content a layer keeps in `field`, as its class (null when none).
template <class T>
std::shared_ptr<T> contentOf(const mirvo::lobby::PopupManager* layer, mirvo::lobby::ContentKey<T> field)
{
    return layer ? layer->content(field) : nullptr;
}

// A popup layer on the stage, its host's busy overlay above it.
inline void addPopupLayer(mirvo::IPreloader& hub, platform::Stage& stage, std::unique_ptr<LayerHost>& host,
                          std::shared_ptr<mirvo::lobby::PopupManager>& layer)
{
    host = std::make_unique<LayerHost>(&hub);
    layer = std::make_shared<mirvo::lobby::PopupManager>(&hub, host.get());
    stage.addChild(layer);
    stage.addChild(host->busy);
}

inline void removePopupLayer(std::unique_ptr<LayerHost>& host, std::shared_ptr<mirvo::lobby::PopupManager>& layer)
{
    layer->destroy();
    layer->removeFromParent(true);
    layer.reset();
    host->busy->destroy();
    host.reset();
}

// Fresh app state, lobby state and stage for each case.
class LobbyTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Juggler::main().purge();
        mirvo::AppInfo::resetForTests();
        mirvo::UserInfo::resetForTests();
        mirvo::lobby::LoginApi::reset();
        mirvo::lobby::AppData::reset();
        mirvo::lobby::AppData::hub = nullptr; // the previous case's hub is gone
        mirvo::lobby::LobbyManifest::reset();
        mirvo::WebserviceApi::resetForTests();
        mirvo::WebserviceLog::resetForTests();
        auto& app = mirvo::AppInfo::getInstance();
        hub.config = *platform::json::parseObject(R"({
            "channelId": 66, "appVersion": 777,
            "LANG_CODE": {"VIETNAM": "vi", "KHMER": "km", "MYANMAR": "my", "ENGLISH": "en", "PHILIPPINES": "ph"},
            "OUT_LINK": {"LinkTelegram": "https://t.example.test/mirvo", "LinkTelegramVi": ""},
            "modules": {"Lobby": {"gt": 9, "gi": 4444, "v": 1, "vn": 2}}
        })");
        app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
        app.setKeyLanguage("en");
        app.setIsChooseLanguage(true);
        mirvo::UserInfo::makeSignedInPlayer(66, &hub);
        stage = std::make_shared<platform::Stage>(1280, 720);
    }
    void TearDown() override
    {
        if (lobby) {
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        platform::Juggler::main().purge();
        mirvo::lobby::LoginApi::reset();
        mirvo::WebserviceApi::resetForTests();
        mirvo::WebserviceLog::resetForTests();
        stage.reset();
        TempFoldersTest::TearDown();
    }

    std::shared_ptr<mirvo::lobby::Lobby> makeLobby(mirvo::ModuleOptionsPtr options = nullptr)
    {
        lobby = std::make_shared<mirvo::lobby::Lobby>(&hub, options);
        stage->addChild(lobby);
        lobby->enter(options);
        return lobby;
    }

    // Frames of virtual time with the network in between.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // One frame: the clock and the tween clock move together, as the frame driver moves them.
    static void frame()
    {
        testsupport::advance(1000.0 / 60, 1000.0 / 60);
        platform::Juggler::main().advanceTime(1.0 / 60);
    }
    bool runUntil(const std::function<bool()>& done, int n = 1200)
    {
        for (int i = 0; i < n && !done(); ++i) {
            frame();
            testsupport::spinUntil(done, 2);
        }
        return done();
    }
    // The after-sign-in chain ends in the award and the popup banner: they
    // would cover what a test looks at. Waits for the banner, then closes the
    // layers the chain opens.
    void closeChainPopups(int waitFrames = 300)
    {
        runUntil([&] { return lobby->bannerManager->isShow(); }, waitFrames);
        for (auto* layer : {lobby->bannerManager.get(), lobby->vipManager.get(), lobby->spinManager.get()})
            if (layer)
                layer->hideAllPopup();
    }

    LobbyHub hub;
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<mirvo::lobby::Lobby> lobby;
};

// Saves what the stage shows under screenshots/<module>/<name>_<lang>.png and
// runs the layout audit on it; the one place a screenshot of the Lobby is
// taken. Answers the picture's path. `shot`: the stage as another screen
// shows it (drawn from the stage when not given); `given`: an audit with
// the caller's own exemptions.
inline QString shootLobbyScreen(const QString& name, const QString& lang, platform::Stage& root, QImage shot = {},
                                testsupport::LayoutAudit* given = nullptr, const QString& module = QStringLiteral("lobby"))
{
    testsupport::LayoutAudit own;
    testsupport::LayoutAudit& audit = given ? *given : own;
    // A ticker row entering or leaving its window crosses the window's edge
    // by design (the window clips it); a row wholly inside is checked.
    mirvo::lobby::Lobby* lobby = mirvo::lobby::Lobby::getInstance();
    if (platform::Sprite* window = lobby && lobby->broadCast() ? lobby->broadCast()->broadcast()->window() : nullptr) {
        const QRectF inside(0, 0, lobby->broadCast()->broadcast()->windowWidth(), mirvo::lobby::LobbyBroadCast::HEIGHT);
        for (const auto& row : window->children())
            if (!inside.contains(row->getBounds(window)))
                for (const auto& label : std::static_pointer_cast<platform::Sprite>(row)->children())
                    audit.allowCut(label.get(), QStringLiteral("a ticker row crossing its window's edge, cut by the window"));
    }
    if (lobby && lobby->parent()) {
        // Its layers' texts are checked against the covers of the layers
        // above them. The screen under test is the top thing shown: a popup
        // layer's popup or the tutorial's overlay, else the Lobby itself.
        // Coins in flight cross everything by design: no layer check then.
        const platform::DisplayObject* top = nullptr;
        bool flying = false;
        const auto& layers = lobby->children();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            const platform::DisplayObject* layer = it->get();
            if (!layer->visible() || layer->alpha() <= 0)
                continue;
            if (layer == lobby->effectManager.get()) {
                for (const auto& coin : lobby->effectManager->children())
                    flying = flying || coin->visible();
                continue;
            }
            if (auto* popups = dynamic_cast<const mirvo::lobby::PopupManager*>(layer)) {
                if (popups->isShow()) {
                    top = popups->getPopupMain();
                    break;
                }
                continue;
            }
            if (layer == lobby->waitingScence.get())
                continue;
            if (layer == lobby->tutorialScence.get())
                top = layer;
            break;
        }
        if (!flying && !audit.hasLayers()) {
            if (top && !audit.hasPopupUnderTest())
                audit.setPopupUnderTest(top, QStringLiteral("the top layer"));
            audit.setLayers(lobby);
        }
        // The grid scrolls under the footer bar (a taller screen shows more rows): a row number there is behind it.
        if (lobby->middle && lobby->footer) {
            const QRectF footer = lobby->footer->getBounds(nullptr);
            for (const auto& view : lobby->middle->shownGroupViews())
                if (auto column = view->getChildByNameAs<platform::DisplayObjectContainer>("num-line"))
                    for (const auto& number : column->children())
                        if (number->getBounds(nullptr).intersects(footer))
                            audit.exempt(number.get(), QStringLiteral("a row number scrolled under the footer bar"));
        }
    }
    testsupport::checkScreen(module, name, lang, shot.isNull() ? root.drawToImage() : shot, root, audit);
    const QString path = platform::Screenshot::folder() + QStringLiteral("/%1/%2_%3.png").arg(module, name, lang);
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace lobbytest
