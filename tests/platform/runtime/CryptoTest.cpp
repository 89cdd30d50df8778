#include "platform/runtime/Crypto.h"

#include <gtest/gtest.h>

using namespace platform::crypto;

TEST(Crypto, DigestsAndBase64)
{
    EXPECT_EQ(md5Hex(QByteArray("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex(QString("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QByteArray out;
    EXPECT_TRUE(base64Decode(base64Encode("hello\x01"), out));
    EXPECT_EQ(out, QByteArray("hello\x01"));
    EXPECT_FALSE(base64Decode("***", out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(Crypto, EscapeKeepsTheClassicSetAndEncodesTheRest)
{
    const struct {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"AZaz09@*_+-./", "AZaz09@*_+-./"},
        {u"a b", "a%20b"},
        {u"100%&=?", "100%25%26%3D%3F"},
        {u"\u00e9", "%E9"},
        {u"\u1ea1", "%u1EA1"},
        {u"\u00ff\u0100", "%FF%u0100"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(escape(in).toStdString(), c.out);
        EXPECT_EQ(unescape(escape(in)), in);
    }
}
