#pragma once

#include "platform/runtime/ByteBuffer.h"

namespace mirvo {

// 64-bit integers in byte buffers, least significant byte first whatever the
// buffer's byte order, as the game servers write them.
class NumberUtils {
public:
    // The two's-complement integer at `offset`, as a 64-bit real (exact up to
    // 2^53). Moves the position on by 8 from where it stood. When either
    // range lacks eight bytes (or the buffer is already overrun) it answers 0,
    // leaves the position and marks the buffer overrun, as a read past its end.
    static double readInt64(platform::ByteBuffer& buffer, qsizetype offset);
    // The same eight bytes read as an unsigned integer.
    static double readUInt64(platform::ByteBuffer& buffer, qsizetype offset);
    // Stores the value (truncated to an integer, saturated to the 64-bit
    // range, NaN as 0) at `offset`, growing the buffer when needed; the
    // position does not move. A negative offset writes nothing (a warning).
    static void writeInt64(double value, platform::ByteBuffer& buffer, qsizetype offset);
};

} // namespace mirvo
