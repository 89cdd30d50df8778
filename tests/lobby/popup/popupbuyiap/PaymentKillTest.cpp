// A purchase whose application is killed (a child process, SIGKILL) between
// the store's success and the credit, and between the credit and the
// consume: the next start, from what storage and the store kept, credits it
// once and consumes it.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupbuyiap/PurchaseRecord.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Crypto.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

using namespace mirvo::lobby;
using namespace paytest;
using Stage = PurchaseRecord::Stage;

namespace {

class PurchaseKill : public PaymentTest {};
class PurchaseChildProcess : public PaymentTest {};

// The child: the application buying one packet against the parent's portal
// and store file, killed at the first store call that begins with the
// given prefix.
TEST_F(PurchaseChildProcess, BuysUntilKilled)
{
    const QString killAt = qEnvironmentVariable("MIRVO_PURCHASE_KILL_AT");
    if (killAt.isEmpty())
        GTEST_SKIP() << "run by PurchaseKill";
    platform::AppFolders::setApplicationStorageDirectory(qEnvironmentVariable("MIRVO_PURCHASE_STORAGE"));
    platform::Network::setLoopbackHttpAllowed(true);
    mirvo::WebserviceApi::getInstance().init(&hub, qEnvironmentVariable("MIRVO_PURCHASE_PORTAL"), {});
    billing->keepOwnedIn(qEnvironmentVariable("MIRVO_PURCHASE_STORE"));
    billing->onCall = [killAt](const QString& call) {
        if (call.startsWith(killAt))
            ::kill(::getpid(), SIGKILL);
    };
    // Signed in from the cache; the parent's portal answers.
    cacheSignIn("nova");
    makeLobby();
    ASSERT_TRUE(runUntil([] { return LoginApi::jackpotNum == 7; }));
    frames(60);
    user()->setIsShowDeposit(false);
    popups().showPopupBuyIAP();
    frames(40);
    ASSERT_TRUE(runUntil([&] { return centre() && !centre()->purchaseIAP->isBusy(); }));
    billing->outcomes = {{Billing::State::Purchased, {}}};
    centre()->purchaseIAP->startPurchase("coin.pack.1");
    runUntil([] { return false; }, 3000);
    ADD_FAILURE() << "not killed at " << killAt.toStdString();
}

TEST_F(PurchaseKill, TheNextStartCreditsOnceAndConsumes)
{
    struct Row {
        const char* killAt;
        const char* when;
        Stage left;           // the record the killed run left
        qsizetype creditsSent; // by the killed run and the next start together: one
    };
    const QList<Row> table{{"finish:", "between the store's success and the credit", Stage::Bought, 1},
                           {"consume:", "after the credit, before the consume", Stage::Credited, 1}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.when);
        QTemporaryDir storage, store;
        ASSERT_TRUE(storage.isValid() && store.isValid());
        const QString storeFile = store.filePath("owned.json");
        const double before = portalBalance();
        const qsizetype creditsBefore = ws.calls("CreditGoogleV2").size();
        lobbyPortal.signInAs("nova");

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIRVO_PURCHASE_KILL_AT", row.killAt);
        env.insert("MIRVO_PURCHASE_STORAGE", storage.path());
        env.insert("MIRVO_PURCHASE_PORTAL", ws.httpUrl());
        env.insert("MIRVO_PURCHASE_STORE", storeFile);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PurchaseChildProcess.BuysUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // The portal answers on this process's event loop.
        ASSERT_TRUE(testsupport::spinUntil([&] { return child.state() == QProcess::NotRunning; }, 120000));
        const QByteArray output = child.readAllStandardOutput();
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();

        // What the killed run left: the record on disk, the purchase owned in the store.
        platform::AppFolders::setApplicationStorageDirectory(storage.path());
        const QList<PurchaseRecord> left = PurchaseRecords::all();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first().stage, row.left);
        EXPECT_EQ(left.first().accountId, "1001");
        const QString txn = left.first().transactionId;
        billing->keepOwnedIn(storeFile);
        ASSERT_EQ(billing->owned.size(), 1);
        billing->calls.clear();

        // The next start: a Lobby signed in from the cache.
        if (lobby) {
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        PurchaseCredits::resetForTests();
        LoginApi::reset();
        signedInLobby();
        ASSERT_TRUE(runUntil([&] { return billing->owned.isEmpty() && !PurchaseCredits::instance().isBusy(); }));
        frames(20);
        EXPECT_EQ(portalBalance(), before + 100000);
        EXPECT_TRUE(lobbyPortal.account("nova").value("creditedTransactions").toArray().contains(txn));
        EXPECT_EQ(ws.calls("CreditGoogleV2").size() - creditsBefore, row.creditsSent);
        EXPECT_EQ(billing->callsOf("consume:"), QStringList{"consume:coin.pack.1"});
        EXPECT_EQ(PurchaseRecords::find(txn)->stage, Stage::Consumed);
        EXPECT_EQ(user()->Coin(), portalBalance());
        EXPECT_EQ(lobby->header->storedCoin(), portalBalance());
        expectCleanCalls();
    }
}

} // namespace
