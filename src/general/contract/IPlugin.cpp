#include "general/contract/IPlugin.h"

namespace mirvo {

// Out of line so that the interface's type information lives in this library
// only: a dynamic_cast then finds it in any module library.
IPlugin::~IPlugin() = default;

} // namespace mirvo
