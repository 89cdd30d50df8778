/*
 * Keeps the hub as a plain pointer, without owning it.
 */
#include "general/ModuleGame.h"

namespace mirvo {

ModuleGame::ModuleGame(IPreloader* hub, ModuleOptionsPtr options) : m_hub(hub), m_options(std::move(options)) {}

ModuleGame::~ModuleGame() = default;

} // namespace mirvo
