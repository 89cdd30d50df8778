#pragma once

// What the tests of the player-information popups share: one popup layer on
// a stage with the busy overlay, the real web-service client against the
// test portal's LobbyPortal, nova signed in, taps, a recording web page and
// the screenshots under screenshots/info/.
#include "lobby/LobbyRoadFixture.h"

#include "platform/display/Touch.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Network.h"

#include <QImage>

#include <gtest/gtest.h>

namespace infotest {

using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

class RecordingWeb : public mirvo::IPopupWeb {
public:
    void show(const QString& url) override { shown << url; }
    void hide(std::function<void()> cb) override
    {
        if (cb)
            cb();
    }
    bool isShow() const override { return !shown.isEmpty(); }
    QStringList shown;
};

using lobbytest::png;

class InfoTest : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        QJsonObject outLink = hub.config.value("OUT_LINK").toObject();
        outLink.insert("ArticleHost", "https://articles.example.test/");
        outLink.insert("ImageHostAvatar", portal.httpsUrl("/avatar/"));
        hub.config.insert("OUT_LINK", outLink);
        mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
        mirvo::lobby::LobbyManifest::load(&hub);
        mirvo::lobby::AppData::hub = &hub;
        // The Lobby's placeholder art, as the Lobby draws it at its start.
        mirvo::PlaceholderArt::install(hub.assets, "LobbyPlaceholderArt", lobbytest::readJson(lobbytest::lobbyAsset("res/LobbyArt.json")));
        hub.webPage = &web;
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
        signIn("nova");
        lobbytest::addPopupLayer(hub, *stage, host, layer);
    }
    void TearDown() override
    {
        lobbytest::removePopupLayer(host, layer);
        platform::UrlOpener::setOpener({});
        hub.webPage = nullptr;
        mirvo::lobby::AppData::hub = nullptr;
        PortalLobbyTest::TearDown();
    }
    void signIn(const QString& nick)
    {
        const QJsonObject record = lobbyPortal.signInAs(nick);
        auto* user = mirvo::UserInfo::signedInPlayer();
        user->setToken(record.value("tk").toString());
        user->setUserID(record.value("ui").toString().toInt());
        user->setDisplayName(record.value("dn").toString());
        user->setBalance(std::nullopt, record.value("vl").toString().toInt());
        user->setBalance(record.value("oi").toString().toDouble());
        mirvo::AppInfo::getInstance().setHasLogin(true);
    }
    QJsonObject* account(const QString& nick) { return lobbyPortal.accountByField("nn", nick); }
    // A touch that begins and ends on the middle of the object.
    void tap(const platform::DisplayObject* obj, QPointF offset = {})
    {
        ASSERT_TRUE(obj);
        const QPointF p = obj->getBounds(stage.get()).center() + offset;
        stage->processTouch(7, platform::TouchPhase::Began, p);
        stage->processTouch(7, platform::TouchPhase::Ended, p);
    }
    bool busyShown() const { return host->busy->visible(); }
    // Saves screenshots/info/<name>_<lang>.png through the layout audit.
    void shoot(const QString& name, const QString& lang, testsupport::LayoutAudit audit = {})
    {
        if (layer && layer->isShow() && !audit.hasPopupUnderTest())
            audit.setPopupUnderTest(layer->getPopupMain(), QStringLiteral("the popup layer"));
        testsupport::checkScreen(QStringLiteral("info"), name, lang, stage->drawToImage(), *stage, audit);
    }
    void setLanguage(const QString& lang) { mirvo::AppInfo::getInstance().setKeyLanguage(lang); }

    std::unique_ptr<lobbytest::LayerHost> host;
    std::shared_ptr<mirvo::lobby::PopupManager> layer;
    RecordingWeb web;
    QStringList opened;
};

} // namespace infotest
