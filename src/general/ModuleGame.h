#pragma once

#include "general/ModuleOptions.h"

namespace mirvo {

class IPreloader;

// The base of every module's main class. Deliberately minimal for now: the
// module loader constructs main classes through it; the full base (display
// container, reconnect box, return to the Lobby) grows here.
class ModuleGame {
public:
    ModuleGame(IPreloader* hub, ModuleOptionsPtr options);
    virtual ~ModuleGame();

    IPreloader* hub() const { return m_hub; }
    const ModuleOptionsPtr& options() const { return m_options; }

private:
    IPreloader* m_hub;
    ModuleOptionsPtr m_options;
};

} // namespace mirvo
