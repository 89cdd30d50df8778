#pragma once

#include <memory>

namespace mirvo {

// The small record that travels between the Lobby and a game through the hub.
struct ModuleOptions {
    bool isOpenPurchase = false; // the Lobby opens its purchase popup when entered with these
    int roomKind = 0;            // the Lobby sets 1 when it launches a module game
};

using ModuleOptionsPtr = std::shared_ptr<ModuleOptions>;

} // namespace mirvo
