/*
 * Fills the connection record, moving both strings in; countRepeatReconnect stays 0 until a caller
 * sets it.
 */
#include "general/socket/InfoSocketModel.h"

#include <utility>

namespace mirvo {

InfoSocketModel::InfoSocketModel(QString hostName_, int port_, QString socketKey_, bool isReconnected_)
    : hostName(std::move(hostName_)), port(port_), socketKey(std::move(socketKey_)), isReconnected(isReconnected_)
{
}

} // namespace mirvo
