#pragma once

#include <QString>

#include <functional>

namespace mirvo {

// The start-up shell's loading screen as the hub sees it.
class IShellLoadingScreen {
public:
    virtual ~IShellLoadingScreen() = default;
    // Shows the text centred under the logo.
    virtual void onPhaseText(const QString& text) = 0;
    // The shell screen shows no percentage: does nothing.
    virtual void onProcess(double value) = 0;
    virtual QString txtPhase() const = 0;
    // Keeps "0%" and stays hidden.
    virtual QString txtPercent() const = 0;
};

// What the hub reaches of the start-up shell after the hand-over.
class IMainMirvo {
public:
    using NetworkFunction = std::function<void(bool reachable, bool mobileData)>;

    virtual ~IMainMirvo() = default;
    // The configuration record embedded in the shell, as JSON text.
    virtual QString EmbedConfig() const = 0;
    // Reachability last reported (true where reachability is not supported).
    virtual bool isNetwork() const = 0;
    // Called on every network change before the shell's own handling.
    virtual void setNetworkFunction(NetworkFunction fn) = 0;
    // The shell's loading screen, or null once destroyLoading has run.
    virtual IShellLoadingScreen* loadingSprite() = 0;
    // Disposes the loading screen and the retry-or-quit notice; later calls do nothing.
    virtual void destroyLoading() = 0;
    // Shows the disk-space notice with Retry and Quit while it exists.
    virtual void showPopupNotifyOverStorage(const QString& message) = 0;
    // True when this start wiped an older version's stores (a first run).
    virtual bool isClearVersionOld() const = 0;
    // Stores the text under "isFirstRun" of the defaults store; "" makes the
    // next start a first run.
    virtual void setMobileFirstRun(const QString& value) = 0;
};

} // namespace mirvo
