#pragma once

#include "general/contract/ComponentGeneral.h"

namespace mirvo {

// A base offered to modules for their lobby-style UI components.
class LobbyGeneral : public ComponentGeneral {
public:
    explicit LobbyGeneral(IPreloader* preloader) : ComponentGeneral(preloader) {}
};

} // namespace mirvo
