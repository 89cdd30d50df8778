/*
 * Checks the crypto helpers against fixed answers: digests, base64 in both directions, and the
 * escape and unescape pair. base64Decode answers twice, by its return value and through the
 * caller's array, so the tests look at both.
 */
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
    // A refusal must also empty out, which still holds the bytes of the decode before it.
    EXPECT_FALSE(base64Decode("***", out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(Crypto, EscapeKeepsTheClassicSetAndEncodesTheRest)
{
    // Code units up to 0xFF become % and two uppercase digits, higher ones %u and four: U+00FF
    // gives %FF, U+0100 gives %u0100.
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

TEST(Crypto, Base64DecodingTable)
{
    const struct {
        const char* in;
        const char* decoded; // nullptr: refused
    } cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QUI", "AB"},          // missing padding is accepted
        {"  QUJD\n", "ABC"},    // so is surrounding white space
        {"QUJDR", nullptr},     // one digit past a group decodes to no byte
        {"QUJDR===", nullptr},
        {"Q", nullptr},
        {"QU=JD", nullptr},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Starts with old bytes, so a refusal or an empty input passes only if the decoder clears
        // them.
        QByteArray out("stale");
        const bool ok = base64Decode(QString::fromLatin1(c.in), out);
        EXPECT_EQ(ok, c.decoded != nullptr) << c.in;
        EXPECT_EQ(out, QByteArray(c.decoded ? c.decoded : "")) << c.in;
    }
}

TEST(Crypto, UnescapeTakesOnlyWholeHexEscapes)
{
    // Digits count only if each one is a hex digit, in either case. A general number parser could
    // read "+1" or "0x12" as a number; here such text, like an escape cut short, passes through
    // unchanged.
    const struct {
        const char* in;
        const char16_t* out;
    } cases[] = {
        {"%41%u0042", u"AB"},
        {"%e9%u1ea1", u"\u00e9\u1ea1"},
        {"%+1", u"%+1"},
        {"%-1", u"%-1"},
        {"% 1", u"% 1"},
        {"%u 123", u"%u 123"},
        {"%u+123", u"%u+123"},
        {"%u0x12", u"%u0x12"},
        {"%0x", u"%0x"},
        {"%4", u"%4"},
        {"%u12", u"%u12"},
        {"100%", u"100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescape(QString::fromLatin1(c.in)), QString::fromUtf16(c.out)) << c.in;
}
