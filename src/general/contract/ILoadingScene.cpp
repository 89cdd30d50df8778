#include "general/contract/ILoadingScene.h"

namespace mirvo {

// Out of line so that the interface's type information lives in this library
// only: the hub's dynamic_cast then finds it in any module library.
ILoadingScene::~ILoadingScene() = default;

} // namespace mirvo
