/*
 * Plays the start-up program for tests of the hub: it answers from plain fields that a test can
 * set and records the calls it receives. One flag, loadingDestroyed, ties the loading part
 * together: once set, the loading screen is null and storage notices are dropped.
 */
#pragma once

#include "general/contract/IMainMirvo.h"

#include <QStringList>

namespace testsupport {

// The start-up shell as the hub sees it, recording what the hub asks of it.
class FakeLoadingScreen : public mirvo::IShellLoadingScreen {
public:
    void onPhaseText(const QString& text) override { phase = text; phases << text; }
    void onProcess(double) override {}
    QString txtPhase() const override { return phase; }
    QString txtPercent() const override { return QStringLiteral("0%"); }
    QString phase;
    QStringList phases;
};

class FakeMainMirvo : public mirvo::IMainMirvo {
public:
    QString EmbedConfig() const override { return embedConfig; }
    bool isNetwork() const override { return network; }
    void setNetworkFunction(NetworkFunction fn) override { networkFunction = std::move(fn); }
    mirvo::IShellLoadingScreen* loadingSprite() override { return loadingDestroyed ? nullptr : &loading; }
    // Only the first call counts, because the flag is tested before it is set; repeats change
    // nothing.
    void destroyLoading() override
    {
        if (!loadingDestroyed)
            ++destroyLoadingCount;
        loadingDestroyed = true;
    }
    void showPopupNotifyOverStorage(const QString& message) override
    {
        if (!loadingDestroyed)
            storageNotices << message;
    }
    bool isClearVersionOld() const override { return clearVersionOld; }
    void setMobileFirstRun(const QString& value) override { mobileFirstRun << value; }

    // Raises a network change the way the shell's reachability events do.
    void changeNetwork(bool reachable, bool mobile = false)
    {
        // Set before the callback runs, so a listener that asks isNetwork() gets the new state.
        network = reachable;
        if (networkFunction)
            networkFunction(reachable, mobile);
    }

    QString embedConfig = QStringLiteral("{}");
    bool network = true;
    bool clearVersionOld = false;
    bool loadingDestroyed = false;
    int destroyLoadingCount = 0;
    NetworkFunction networkFunction;
    // Owned here and not freed by destroyLoading(), so its recorded phases stay readable
    // afterwards.
    FakeLoadingScreen loading;
    QStringList storageNotices;
    QStringList mobileFirstRun;
};

} // namespace testsupport
