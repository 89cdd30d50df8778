// Money exactly once, as one table over the scripted store and the test
// portal: every state a purchase can be in when its credit is sent, every
// first answer of the server, and what happens next. For every row the
// buyer's server balance rose once per paid purchase, no other account's
// rose, the purchase was consumed only once credited and in the end was
// consumed, the shown balance is the server's and every busy state ended.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupbuyiap/PurchaseRecord.h"

#include "platform/runtime/Crypto.h"

#include <QJsonArray>

using namespace mirvo::lobby;
using namespace paytest;
using State = Billing::State;
using Stage = PurchaseRecord::Stage;

namespace {

// Where the purchase stands when its first credit goes out.
enum class Start {
    Fresh,      // bought now, in the payment centre
    Bought,     // recorded as bought by an earlier run
    Sent,       // recorded as sent by an earlier run; the server never got it
    Unrecorded, // owned in the store, bought before purchases were recorded
    Credited,   // credited by an earlier run, not yet consumed
};
enum class Next { Nothing, Restart, OtherAccount, CentreReopened, BuyAgain };

struct FirstAnswer {
    const char* name;
    // How the server answers the first credit: a mode of the portal's
    // credit (the credit is made), or a scripted answer (it is not).
    QString mode;
    std::optional<Answer> scripted;
};

const QList<FirstAnswer>& firstAnswers()
{
    static const QList<FirstAnswer> answers{
        {"credited", "ok", {}},
        {"credited without d", "noData", {}},
        {"goldReal as text", "textGold", {}},
        {"goldReal null", "nullGold", {}},
        {"goldReal negative", "negativeGold", {}},
        {"already credited (109)", "alreadyCredited", {}},
        {"refused", {}, Answer::refused(0, 42, "Server busy")},
        {"error code after the credit", "error", {}},
        {"connection dropped after the credit", "drop", {}},
        {"timed out after the credit", "hang", {}},
        {"garbled after the credit", "garble", {}},
        {"timed out before the server", {}, Answer::hang()},
    };
    return answers;
}

const QList<std::pair<Next, const char*>>& nextEvents()
{
    static const QList<std::pair<Next, const char*>> events{{Next::Nothing, "nothing"},
                                                            {Next::Restart, "restart"},
                                                            {Next::OtherAccount, "another account signs in"},
                                                            {Next::CentreReopened, "centre closed and opened"},
                                                            {Next::BuyAgain, "buy tapped again"}};
    return events;
}

constexpr double PACK1 = 100000, PACK2 = 550000;
const QString NOVA_ID = QStringLiteral("1001");

class CreditTable : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        // Virtual time runs fast here: a loopback answer slowed by a loaded
        // machine must not pass for a time-out.
        mirvo::WebserviceApi::getInstance().setRequestTimeout(120000);
        signedInLobby();
        user()->setIsShowDeposit(false);
        billing->onCall = [this](const QString& call) {
            // Consumed only once the server credited it.
            if (!call.startsWith("consume:"))
                return;
            for (const PurchaseRecord& r : PurchaseRecords::all())
                if (r.stage != Stage::Consumed && "consume:" + r.productId == call && !serverCredited(r.transactionId))
                    m_consumedEarly = true;
        };
    }

    bool serverCredited(const QString& txn)
    {
        return !txn.isEmpty() && lobbyPortal.account("nova").value("creditedTransactions").toArray().contains(txn);
    }
    QJsonObject* nova() { return lobbyPortal.accountByField("nn", "nova"); }

    bool flowBusy() { return centre() && centre()->purchaseIAP->isBusy(); }
    // Until the credits settled: every record of the buyer consumed, nothing busy.
    bool settled()
    {
        for (const PurchaseRecord& r : PurchaseRecords::all())
            if (r.stage != Stage::Consumed)
                return false;
        return !PurchaseCredits::instance().isBusy() && !flowBusy() && billing->owned.isEmpty() &&
               user()->Coin() == portalBalance();
    }
    bool waitSettled(double maxMs = 20 * 60 * 1000)
    {
        for (double t = 0; t < maxMs && !settled(); t += 2000)
            pass(2000);
        return settled();
    }
    // The first credit's answer, on the portal.
    void arrangeAnswer(const FirstAnswer& a)
    {
        if (a.scripted)
            ws.script("CreditGoogleV2", *a.scripted);
        else
            nova()->insert("creditAnswers", QJsonArray{a.mode});
    }

    void restart()
    {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        PurchaseCredits::resetForTests();
        platform::Juggler::main().purge();
        frames(5);
        signedInLobby();
        user()->setIsShowDeposit(false);
    }
    void signIn(const QString& nick, const QString& password)
    {
        bool done = false;
        lobbyPortal.signInAs(nick);
        LoginApi::onCallSignIn(nick, testportal::LobbyPortal::passwordDigest(password), {},
                               [&](const QString&, const QString&) { done = true; }, [&](int) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        frames(30);
        // The sign-in's award and banner would hold the header's count.
        closeChainPopups(120);
        frames(30);
    }
    void otherAccountThenBuyer()
    {
        const double kiriBefore = portalBalance("kiri");
        popups().hideAllPopup();
        frames(30);
        LoginApi::onCallLogout({});
        frames(10);
        signIn("kiri", "kiri-pass-2");
        ASSERT_EQ(user()->NickName(), "kiri");
        m_otherAwards = portalBalance("kiri") - kiriBefore; // its sign-in award, nothing bought
        // The buyer's purchase waits for the buyer, however long kiri stays.
        pass(3 * 60 * 1000);
        LoginApi::onCallLogout({});
        frames(10);
        signIn("nova", "nova-pass-1");
        ASSERT_EQ(user()->NickName(), "nova");
    }
    void reopenCentre()
    {
        popups().hideAllPopup();
        frames(30);
        ASSERT_TRUE(openCentre());
        popups().hideAllPopup();
        frames(30);
        ASSERT_TRUE(openCentre());
    }
    void buyAgain()
    {
        closeAwards();
        ASSERT_TRUE(openCentre());
        billing->outcomes = {{State::Purchased, {}}};
        centre()->purchaseIAP->startPurchase("coin.pack.2");
        // Waits, with its overlay, for the credits before it; then buys.
        ASSERT_TRUE(runUntil([&] { return !centre() || !centre()->purchaseIAP->isBusy(); }, 6000));
        ASSERT_EQ(billing->callsOf("purchase:coin.pack.2").size() > 0, true) << hub.notify.shown.join('|').toStdString();
        m_paid += PACK2;
    }

    // The purchase in its state, before its first credit goes out.
    void arrange(Start start, const FirstAnswer& answer, int row)
    {
        m_txn = QStringLiteral("GPA.row-%1").arg(row);
        const Billing::Purchase p{"coin.pack.1", m_txn, QStringLiteral("tok-%1").arg(row), State::Purchased};
        switch (start) {
        case Start::Fresh:
            return;
        case Start::Credited: {
            // The earlier run's credit went through: the balance rose then.
            QJsonArray credited = nova()->value("creditedTransactions").toArray();
            credited.append(m_txn);
            nova()->insert("creditedTransactions", credited);
            nova()->insert("oi", portalBalance() + PACK1);
            user()->setBalance(portalBalance());
            [[fallthrough]];
        }
        case Start::Bought:
        case Start::Sent:
            ASSERT_TRUE(PurchaseRecords::put({m_txn, p.token, p.productId, NOVA_ID,
                                              start == Start::Credited ? Stage::Credited
                                              : start == Start::Sent   ? Stage::Sent
                                                                       : Stage::Bought})
                            .ok());
            [[fallthrough]];
        case Start::Unrecorded:
            billing->owned.append(p);
            break;
        }
        (void)answer;
    }

    // The award of a credited purchase (and a sign-in's) holds the header's
    // count until its coins land; the player closes it.
    void closeAwards()
    {
        popups().hideAllPopup();
        for (auto* layer : {lobby->bannerManager.get(), lobby->vipManager.get(), lobby->spinManager.get()})
            if (layer)
                layer->hideAllPopup();
        frames(60);
    }

    void runRow(Start start, const FirstAnswer& answer, Next next, const char* nextName, int row)
    {
        SCOPED_TRACE(QStringLiteral("row %1: first answer %2, next %3").arg(row).arg(answer.name, nextName).toStdString());
        closeAwards();
        hub.notify.shown.clear();
        m_consumedEarly = false;
        m_paid = PACK1;
        m_otherAwards = 0;
        const double buyerBefore = portalBalance(), otherBefore = portalBalance("kiri");
        const qsizetype creditsBefore = ws.calls("CreditGoogleV2").size();
        const qsizetype callsBefore = billing->calls.size();
        arrange(start, answer, row);
        if (start != Start::Credited)
            arrangeAnswer(answer);

        if (start == Start::Fresh) {
            ASSERT_TRUE(openCentre());
            billing->outcomes = {{State::Purchased, {}}};
            centre()->purchaseIAP->startPurchase("coin.pack.1");
            ASSERT_TRUE(runUntil([&] { return !ws.calls("CreditGoogleV2").isEmpty() &&
                                              ws.calls("CreditGoogleV2").size() > creditsBefore; }));
            m_txn = platform::crypto::unescape(ws.calls("CreditGoogleV2").last().fields.value("TokenIAP"));
            // The overlay goes within the credit's deadline, whatever the answer.
            for (double t = 0; t < PurchaseCredits::CREDIT_MS + 5000 && flowBusy(); t += 500)
                pass(500);
            EXPECT_FALSE(flowBusy());
            if (centre()) {
                EXPECT_FALSE(centre()->purchaseIAP->visible());
            }
        } else {
            // The Lobby's start, a sign-in or the retry sends it.
            PurchaseCredits::instance().creditPending();
            runUntil([&] { return ws.calls("CreditGoogleV2").size() > creditsBefore || start == Start::Credited; });
            for (double t = 0; t < PurchaseCredits::CREDIT_MS + 5000 && PurchaseCredits::instance().isBusy(); t += 500)
                pass(500);
        }

        switch (next) {
        case Next::Nothing:
            break;
        case Next::Restart:
            restart();
            break;
        case Next::OtherAccount:
            otherAccountThenBuyer();
            break;
        case Next::CentreReopened:
            reopenCentre();
            break;
        case Next::BuyAgain:
            buyAgain();
            break;
        }
        ASSERT_TRUE(waitSettled());
        closeAwards();

        EXPECT_EQ(portalBalance(), buyerBefore + m_paid);
        // No other account was credited (its sign-in award may have raised its balance).
        EXPECT_TRUE(lobbyPortal.account("kiri").value("creditedTransactions").toArray().isEmpty());
        EXPECT_EQ(portalBalance("kiri") - otherBefore, m_otherAwards);
        EXPECT_FALSE(m_consumedEarly);
        // The store's log: consumed once, and, when bought now, finished before its credit.
        const QStringList calls = billing->calls.mid(callsBefore);
        EXPECT_EQ(calls.filter("consume:coin.pack.1").size(), 1) << calls.join(' ').toStdString();
        EXPECT_EQ(calls.filter("consume:coin.pack.2").size(), next == Next::BuyAgain ? 1 : 0);
        EXPECT_TRUE(serverCredited(m_txn));
        const auto record = PurchaseRecords::find(m_txn);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->stage, Stage::Consumed);
        EXPECT_EQ(record->accountId, NOVA_ID);
        EXPECT_TRUE(billing->owned.isEmpty());
        // The shown balance is the server's.
        EXPECT_EQ(user()->Coin(), portalBalance());
        EXPECT_EQ(LoginApi::myCoin(), portalBalance());
        EXPECT_EQ(lobby->header->storedCoin(), portalBalance());
        // Every busy state ended.
        EXPECT_FALSE(PurchaseCredits::instance().isBusy());
        EXPECT_FALSE(flowBusy());
        EXPECT_FALSE(lobby->waiting()->visible());
        ws.clearScripts();
        nova()->remove("creditAnswers");
        billing->outcomes.clear();
    }

    void runTable(Start start)
    {
        int row = 0;
        const QList<FirstAnswer> answers =
            start == Start::Credited ? QList<FirstAnswer>{{"none sent", "ok", {}}} : firstAnswers();
        for (const FirstAnswer& answer : answers)
            for (const auto& [next, name] : nextEvents()) {
                runRow(start, answer, next, name, ++row);
                if (HasFatalFailure())
                    return;
            }
        expectCleanCalls();
    }

    QString m_txn;
    bool m_consumedEarly = false;
    double m_paid = 0;
    double m_otherAwards = 0;
};

TEST_F(CreditTable, AFreshPurchase) { runTable(Start::Fresh); }
TEST_F(CreditTable, ARecordLeftBought) { runTable(Start::Bought); }
TEST_F(CreditTable, ARecordLeftSent) { runTable(Start::Sent); }
TEST_F(CreditTable, AnOwnedPurchaseWithoutARecord) { runTable(Start::Unrecorded); }
TEST_F(CreditTable, ARecordLeftCredited) { runTable(Start::Credited); }

} // namespace
