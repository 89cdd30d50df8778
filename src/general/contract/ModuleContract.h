#pragma once

#include "general/contract/ModuleOptions.h"

#include <functional>
#include <memory>

namespace mirvo {

class IPreloader;
class ModuleGame;

// A module's main class: builds the main object from the hub and the options
// (options may be null).
using ModuleClass = std::function<std::shared_ptr<ModuleGame>(IPreloader* hub, ModuleOptionsPtr options)>;

// The code root of a module package. The module library exports one C entry
// point (MIRVO_MODULE_ENTRY) returning it; the root lives as long as the
// process (libraries are never unloaded).
class IModuleRoot {
public:
    virtual ~IModuleRoot() = default;
    virtual ModuleClass getClass() = 0;
};

using ModuleEntryFunction = IModuleRoot* (*)();
inline constexpr const char* MIRVO_MODULE_ENTRY = "mirvo_module_root";

} // namespace mirvo

// Declares the entry point of a module library whose main class is `MainClass`
// (constructible from (IPreloader*, ModuleOptionsPtr)).
#define MIRVO_DECLARE_MODULE(MainClass)                                                              \
    extern "C" __attribute__((visibility("default"))) mirvo::IModuleRoot* mirvo_module_root()        \
    {                                                                                                \
        struct Root final : mirvo::IModuleRoot {                                                     \
            mirvo::ModuleClass getClass() override                                                   \
            {                                                                                        \
                return [](mirvo::IPreloader* hub, mirvo::ModuleOptionsPtr options) {                 \
                    return std::static_pointer_cast<mirvo::ModuleGame>(                              \
                        std::make_shared<MainClass>(hub, std::move(options)));                       \
                };                                                                                   \
            }                                                                                        \
        };                                                                                           \
        static Root root;                                                                            \
        return &root;                                                                                \
    }
