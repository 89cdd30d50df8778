#include "general/utils/NumberUtils.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>

namespace mirvo {

namespace {

std::uint64_t compose(platform::ByteBuffer& buffer, qsizetype offset)
{
    if (buffer.overrun() || offset < 0 || offset > buffer.length() - 8 || buffer.bytesAvailable() < 8) {
        buffer.markOverrun();
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data().constData() + offset);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    buffer.setPosition(buffer.position() + 8);
    return v;
}

} // namespace

double NumberUtils::readInt64(platform::ByteBuffer& buffer, qsizetype offset)
{
    return static_cast<double>(static_cast<std::int64_t>(compose(buffer, offset)));
}

double NumberUtils::readUInt64(platform::ByteBuffer& buffer, qsizetype offset)
{
    return static_cast<double>(compose(buffer, offset));
}

void NumberUtils::writeInt64(double value, platform::ByteBuffer& buffer, qsizetype offset)
{
    if (offset < 0) {
        qWarning("NumberUtils: writeInt64 at a negative offset (%lld); nothing written", static_cast<long long>(offset));
        return;
    }
    std::uint64_t bits = 0;
    if (std::isnan(value))
        bits = 0;
    else if (value >= 9223372036854775808.0) // 2^63 and above: unsigned range
        bits = value >= 18446744073709551616.0 ? ~std::uint64_t(0) : static_cast<std::uint64_t>(value);
    else if (value <= -9223372036854775808.0)
        bits = std::uint64_t(1) << 63;
    else
        bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    if (buffer.length() < offset + 8)
        buffer.setLength(offset + 8);
    char* p = buffer.data().data() + offset;
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

} // namespace mirvo
