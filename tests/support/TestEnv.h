#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Gives each test fresh application and storage folders, a fresh virtual
// clock and forgets every in-memory store, as a new process would.
class TempFoldersTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString appDir() const { return m_app.path(); }
    QString storageDir() const { return m_storage.path(); }
    // Writes a file below a folder, creating its parents.
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_app;
    QTemporaryDir m_storage;
};

// Spins the event loop (network, sockets) until `done` holds or `maxMs` of
// real time pass; never advances the virtual clock. Returns done().
bool spinUntil(const std::function<bool()>& done, int maxMs = 5000);
// Processes pending events once.
void spinEvents();

// Moves the virtual clock forward in steps, spinning the event loop between
// steps, so timers and network events interleave as they would.
void advance(double ms, double stepMs = 16.0);

// The build folder (for built fixtures, packages and keys).
QString buildDir();

} // namespace testsupport
