#pragma once

namespace mirvo {

// Connection kinds a server record may name; the socket client opens raw TCP
// connections only.
enum class ServerKind { Raw = 0, WS = 1, WSS = 2 };

} // namespace mirvo
