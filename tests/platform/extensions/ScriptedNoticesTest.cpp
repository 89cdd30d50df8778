// The extensions' notices, whatever the service: never inside the call that
// raises them, in the order raised (also across services), and never after
// the service object is gone.
#include "platform/extensions/ApplicationServices.h"
#include "platform/extensions/FileBrowser.h"
#include "platform/extensions/NativeExtension.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/extensions/PushNotifications.h"
#include "platform/extensions/ScriptedAdverts.h"
#include "platform/extensions/ScriptedWebView.h"
#include "support/TestEnv.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// One service double with a listener that logs "<name><n>"; raise(n) makes
// the double send notice n.
struct Service {
    // shared_ptr<void> holds doubles of unrelated types in one field and still runs the right
    // destructor, because make_shared recorded it. Releasing this field is how a test destroys the
    // service.
    std::shared_ptr<void> owner;
    // Holds a raw pointer to the double, so it keeps nothing alive and must not be called once
    // owner has been reset.
    std::function<void(int)> raise;
};

struct Case {
    const char* name;
    // The returned listener keeps a reference to log, so log must outlive the service. The tag is
    // copied, which lets two services of one kind write to the same log and still be told apart.
    std::function<Service(QStringList& log, const QString& tag)> make;
};

// One table feeds both tests, so a new service gets both checks by adding a row. A row must turn
// raise(1) into tag + "1" and raise(0) into tag + "0", as the expected lists are shared.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"reachability",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedNetworkReachability>();
             s->setListener([&log, tag](bool reachable, bool) { log << tag + (reachable ? "1" : "0"); });
             // The init capture shadows the shared_ptr with its plain pointer. Capturing the
             // shared_ptr itself would give the double a second owner inside raise.
             return Service{s, [s = s.get()](int n) { s->setReachable(n == 1); }};
         }},
        {"native extension",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedNativeExtension>();
             s->setStatusListener([&log, tag](const QString& code, const QString&) { log << tag + code; });
             return Service{s, [s = s.get()](int n) { s->sendStatus(QString::number(n), "status"); }};
         }},
        {"keyboard",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedApplicationServices>();
             s->addKeyboardListener([&log, tag](bool shown) { log << tag + (shown ? "1" : "0"); });
             // The keyboard has no numbered notice, so 1 maps to shown and any other number to
             // hidden, which the listener logs as "1" and "0".
             return Service{s, [s = s.get()](int n) { n == 1 ? s->showKeyboard() : s->hideKeyboard(); }};
         }},
        {"push",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedPushNotifications>();
             s->addListener([&log, tag](const PushNotifications::Event& e) { log << tag + e.payload; });
             return Service{s, [s = s.get()](int n) { s->notify(QString::number(n)); }};
         }},
        {"file browser",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedFileBrowser>();
             s->setListener([&log, tag](const FilePicker::Answer& a) {
                 // Only the kind of answer is logged: requestPermission() gives the Permission
                 // type, while cancel() gives another type and so logs "0".
                 log << tag + (a.type == FilePicker::Answer::Type::Permission ? "1" : "0");
             });
             return Service{s, [s = s.get()](int n) { n == 1 ? s->requestPermission() : s->cancel(); }};
         }},
        {"advert",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedAdvert>("unit", "banner");
             s->onError = [&log, tag](const QString& message) { log << tag + message; };
             return Service{s, [s = s.get()](int n) { s->fail(QString::number(n)); }};
         }},
        {"web view",
         [](QStringList& log, const QString& tag) {
             auto s = std::make_shared<ScriptedWebView>();
             s->setErrorHandler([&log, tag](const QString& message) { log << tag + message; });
             return Service{s, [s = s.get()](int n) { s->fail(QString::number(n)); }};
         }},
    };
    return all;
}

class ScriptedNoticesTest : public testsupport::TempFoldersTest {};

TEST_F(ScriptedNoticesTest, ArriveOnTheEventLoopInTheOrderRaised)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Declared before the services, so it is destroyed after them and the references in their
        // listeners stay valid.
        QStringList log;
        Service a = c.make(log, "a");
        Service b = c.make(log, "b");
        a.raise(1);
        b.raise(1);
        // Going back to the first service shows that order is kept between services: queues
        // drained one service at a time would give a1, a0, b1 instead of a1, b1, a0.
        a.raise(0);
        EXPECT_TRUE(log.isEmpty()) << "never inside the call";
        testsupport::spinEvents();
        EXPECT_EQ(log, (QStringList{"a1", "b1", "a0"}));
    }
}

TEST_F(ScriptedNoticesTest, NoneAfterTheServiceIsGone)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QStringList log;
        Service gone = c.make(log, "gone");
        Service kept = c.make(log, "kept");
        gone.raise(1);
        kept.raise(1);
        // Assigning an empty Service drops the owner while its notice is still waiting, before the
        // event loop has had a turn.
        gone = {};
        testsupport::spinEvents();
        // The second service shows that the loop did deliver notices; with an empty log alone, a
        // loop that ran nothing would pass too.
        EXPECT_EQ(log, QStringList{"kept1"});
    }
}

} // namespace
