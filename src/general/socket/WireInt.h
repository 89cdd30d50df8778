#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace mirvo {

// A little-endian 32-bit field of a sized frame (size, main id, sub id).
inline std::int32_t littleInt32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return static_cast<std::int32_t>(v);
}

} // namespace mirvo
