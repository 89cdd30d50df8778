#pragma once

#include "general/contract/ComponentGeneral.h"

namespace mirvo {

// A base offered to game modules for their card-game UI components.
class GameCardsGeneral : public ComponentGeneral {
public:
    explicit GameCardsGeneral(IPreloader* preloader) : ComponentGeneral(preloader) {}
};

} // namespace mirvo
