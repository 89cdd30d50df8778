#pragma once

#include "platform/runtime/Result.h"

#include <QString>
#include <QStringList>

// Helpers for the keyring tests, which run on the session bus and throwaway
// keyring that tests/support/keyring-session makes (CTest starts them so).
namespace testsupport::keyring {

// Empty inside a keyring session; otherwise why the keyring tests cannot run.
QString sessionProblem();
// A keyring service name of the test's own, so tests never see each other's items.
QString serviceForThisTest();
// Opens the protected store and waits for its one answer; counts the answers.
platform::Status openStore(int* answers = nullptr);
// Waits until every change handed to the keyring has been answered.
bool waitForWrites();
// What the Secret Service holds for the item, read with secret-tool; null when nothing.
QString lookup(const QString& service, const QString& item);
// Writes an item as a build before items were keyed by storage did: named
// by the item alone (QtKeychain, as the application writes). True once written.
bool storeEarlierForm(const QString& service, const QString& item, const QString& value);
// Whether a Secret Service owns its name on the session bus.
bool secretServiceUp();
// Stops the session's keyring daemon and waits until it has left the bus.
bool stopDaemon();
// Starts a keyring daemon again on the same keyring files, unlocked; returns its pid.
qint64 startDaemon();
void killDaemon(qint64 pid);
// Files below the folder whose bytes hold the text.
QStringList filesHolding(const QString& folder, const QString& text);

} // namespace testsupport::keyring
