#pragma once

#include "platform/runtime/Async.h"

#include <QStringList>

#include <optional>

namespace mirvo {

class HubContext;
class HubServices;
class ModuleSwitcher;
class Preloader;

// The hub's start-up chain, run once from its construction:
//   A first run: the packaged first copies are unpacked one at a time;
//   B modules marked isClear lose their folders;
//   C device identity, language choice, the hub's own texts;
//   D shared services (message box, player, web service, usage log, push);
//   E the Plugin; F the LoadingScene; G the Lobby.
// Each step runs the next when it is done; a module that cannot be loaded
// shows the message box, whose button tries that step again.
class StartupChain {
public:
    StartupChain(Preloader& hub, HubContext& context, HubServices& services, ModuleSwitcher& switcher);
    StartupChain(const StartupChain&) = delete;
    StartupChain& operator=(const StartupChain&) = delete;

    // Reads the configuration record: the stored one (its isFirstRun flag
    // included) or the shell's embedded one.
    void loadConfigData();
    // Runs whatever does not wait: A on a first run, else B on.
    void start();
    // Too little space for a first copy: the chain waits at A (the shell's
    // notice is up, and the next start repeats the first run).
    void stopForStorage() { m_storageFull = true; }

    // The steps run so far ("A", "A:<module>", "B".."G"), for tests.
    const QStringList& trace() const { return m_trace; }

private:
    void firstRunUnpack();
    void unpackStep();
    void clearList();
    void deviceAndLanguage();
    void chooseLanguage();
    void sharedServices();
    void loadPlugin();
    void loadLoadingScene();
    void loadLobby();

    Preloader& m_hub;
    HubContext& m_context;
    HubServices& m_services;
    ModuleSwitcher& m_switcher;
    QStringList m_unzipList;
    std::optional<QStringList> m_clearList;
    bool m_storageFull = false;
    QStringList m_trace;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
