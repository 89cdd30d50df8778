// The code root of the Lobby package: its class is Lobby.
#include "general/contract/ModuleContract.h"
#include "lobby/Lobby.h"

MIRVO_DECLARE_MODULE(mirvo::lobby::Lobby)
