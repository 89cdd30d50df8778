#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace mirvo {

class IMainMirvo;

// The progress of the hub's module loads, written by the start-up chain, the
// module switching and the script-game launch, and read by the module loader
// to divide its progress bar (it is handed a reference to this).
struct HubProgress {
    bool isFirstRun = false;
    int lengthModuleUnzip = 0;
    // 1 while the first packaged copy is unpacked, 2 for the second, ...;
    // one above the last afterwards, until the hub sets it to 0 again.
    int countModuleUnzip = 0;
    // Set at the start of every package download; cleared by the hub.
    bool isDownloadFile = false;
    bool isLoadGameCocos = false;
    bool isDownloadAllCocos = false;
    int numLoadGameCocos = 0;
};

// The hub's process state: what the shell handed over, the loads' progress,
// the bet gate's thresholds and the reader of the script-game runner's exit
// record. The bridge owns one and gives it to the hub it makes, so every hub
// starts from fresh state.
class HubContext {
public:
    HubContext();

    // The start-up shell (none in tests that run the hub alone).
    IMainMirvo* mainMirvo = nullptr;
    // The configuration record embedded in the shell, as JSON text.
    QString EmbedConfig;
    HubProgress progress;
    // The bet gate: a player at or below vipLevelCheck may not bet above betCoinCheck.
    double betCoinCheck = 10;
    int vipLevelCheck = 0;
    // Reads (and consumes) the exit record the script-game runner left.
    std::function<std::optional<QJsonObject>()> exitRecordReader;
};

} // namespace mirvo
