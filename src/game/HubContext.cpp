#include "game/HubContext.h"

#include "game/extensions/CocosGame.h"

namespace mirvo {

HubContext::HubContext() : exitRecordReader(&CocosGame::getExitGameInfo) {}

} // namespace mirvo
