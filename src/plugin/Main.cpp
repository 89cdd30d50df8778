// The code root of the Plugin package: its class is Plugin.
#include "general/contract/ModuleContract.h"
#include "plugin/Plugin.h"

MIRVO_DECLARE_MODULE(mirvo::Plugin)
