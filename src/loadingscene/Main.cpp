// The code root of the LoadingScene package: its class is LoadingScene.
#include "general/contract/ModuleContract.h"
#include "loadingscene/LoadingScene.h"

MIRVO_DECLARE_MODULE(mirvo::LoadingScene)
