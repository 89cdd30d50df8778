#pragma once

#include "core/MainLogic.h"

#include <memory>

namespace mirvo::core {

// The shell's loader of the Preloader module over the shared delivery pieces.
std::unique_ptr<IShellModuleLoader> makeCoreLoader();
// The remote configuration fetch: the shared JSON loader without its storage copy.
ConfigFetch configFetch();
// Whether application storage has room for the start's writes.
std::function<bool()> freeSpaceCheck();

} // namespace mirvo::core
