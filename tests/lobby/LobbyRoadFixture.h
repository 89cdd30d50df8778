#pragma once

// A Lobby test against the loopback test portal: the web-service client
// pointed at it, the Lobby's portal seeded, and helpers to sign in from a
// cached record and to read the request log.
#include "lobby/LobbyTestHub.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

namespace lobbytest {

// A Lobby test whose hub talks to the loopback test portal: the hub's
// web-service client and its usage log pointed at it, the Lobby's seeded
// accounts behind it.
class PortalLobbyTest : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        hub.config.insert("wsFullPath", ws.httpsUrl());
        hub.config.insert("decryptKey", lobbyPortal.decryptKey());
        mirvo::WebserviceApi::getInstance().init(&hub, ws.httpsUrl(), {});
        mirvo::WebserviceLog::getInstance().init(&hub, ws.logHttpsUrl());
    }
    // Stores a cached sign-in of the account, as an earlier run left it.
    void cacheSignIn(const QString& nick) { lobbytest::storeCachedSignIn(lobbyPortal.signInAs(nick)); }
    void expectCleanCalls()
    {
        EXPECT_EQ(ws.signatureFailures(), 0);
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    }

    testportal::TestPortal portal;
    testportal::WebServicePortal ws{portal};
    testportal::LobbyPortal lobbyPortal{ws};
};

class LobbyRoad : public PortalLobbyTest {
protected:
    QStringList actions() const
    {
        QStringList out;
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
    // Lets the replies under way arrive: loopback answers within milliseconds.
    void settle(int n = 30)
    {
        runUntil([] { return false; }, n);
    }
    // A Lobby signed in from the account's cached record, once its
    // after-sign-in chain has run to the sign-in award.
    void signedInLobby(const QString& nick = "nova")
    {
        mirvo::lobby::LoginApi::reset();
        cacheSignIn(nick);
        const auto awards = ws.calls("elpb").size();
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() > awards; }));
        settle();
    }
};

} // namespace lobbytest
