#include "general/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>

using mirvo::StringUtils;

TEST(StringUtils, FormatStringFillsIndexesInTurn)
{
    EXPECT_EQ(StringUtils::formatString("{0}-{0}", "a"), "a-a");
    EXPECT_EQ(StringUtils::formatString("{0} {1}", "{1}", "y"), "y y");
    EXPECT_EQ(StringUtils::formatString("only {1}", "a"), "only {1}");
    EXPECT_EQ(StringUtils::formatString("{0}", "$1 \\n"), "$1 \\n");
    EXPECT_EQ(StringUtils::formatString("n={0} x={1}", 0.1 + 0.2, 1e21), "n=0.30000000000000004 x=1e+21");
    EXPECT_EQ(StringUtils::formatString("sms:{0}?body={1}", 8088, "MW 123"), "sms:8088?body=MW 123");
}

TEST(StringUtils, FormatCoin)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},         {1000, "1,000"},           {1234.5, "1,234.5"},
        {1234.5678, "1,234.56"}, {1234.999, "1,234.99"}, {-1234567.891, "-1,234,567.89"}, {0.1 + 0.2, "0.30"},
        {1e21, "1e+21"},    {-999, "-999"},       {100000, "100,000"},       {1.05, "1.05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::formatCoin(c.amount).toStdString(), c.text);
    EXPECT_EQ(StringUtils::formatCoin(1234567, "."), "1.234.567");
}

TEST(StringUtils, FormatCoinShort)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {999, "999"},        {1000, "1K"},          {1001, "1K"},       {1100, "1K1"},   {1500, "1K5"},
        {15500, "15K5"},     {999999, "999K9"},     {1234567, "1M2"},   {2500000000, "2B5"},
        {1e12, "1000B"},     {-5000, "-5000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::formatCoinShort(c.amount).toStdString(), c.text);
}

TEST(StringUtils, FormatTimeAndPad)
{
    const struct {
        double seconds;
        const char* format;
        const char* text;
    } cases[] = {
        {3600, "mm:ss", "00:00"},         {3600, "hh:mm:ss", "01:00:00"}, {90061, "dd:hh:mm:ss", "01:01:01:01"},
        {3599, "mm:ss", "59:59"},         {3700, "mm:ss", "01:40"},       {360000, "hh:mm:ss", "100:00:00"},
        {59.9, "mm:ss", "00:59"},         {0, "other", "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::formatTime(c.seconds, c.format).toStdString(), c.text);
    EXPECT_EQ(StringUtils::pad(7), "07");
    EXPECT_EQ(StringUtils::pad(10), "10");
}

TEST(StringUtils, TextTests)
{
    EXPECT_EQ(StringUtils::trimName("abcdef", 6), "abcdef");
    EXPECT_EQ(StringUtils::trimName("abcdefg", 6), "abcdef...");
    EXPECT_TRUE(StringUtils::isNumber(""));
    EXPECT_TRUE(StringUtils::isNumber("0123"));
    EXPECT_FALSE(StringUtils::isNumber("12a3"));
    EXPECT_FALSE(StringUtils::isNameNotEnglish(""));
    EXPECT_FALSE(StringUtils::isNameNotEnglish("Bob ~"));
    EXPECT_TRUE(StringUtils::isNameNotEnglish(QString::fromUtf8("Bảo")));
    EXPECT_FALSE(StringUtils::checkUnicode(QString::fromUtf8("abc\u00bf")));
    EXPECT_TRUE(StringUtils::checkUnicode(QString::fromUtf8("\u00c0")));
    EXPECT_TRUE(StringUtils::checkUrlRegex("see https://a.b/x"));
    EXPECT_TRUE(StringUtils::checkUrlRegex("ftp://files.example.com"));
    EXPECT_FALSE(StringUtils::checkUrlRegex("http://localhost/x"));
    EXPECT_FALSE(StringUtils::checkUrlRegex("avatar/12.png"));
    EXPECT_EQ(StringUtils::encodeToByteString("abc"), "97,98,99");
    EXPECT_EQ(StringUtils::encodeToByteString(""), "");
    platform::ByteBuffer b(QByteArray("abc"));
    b.setPosition(2);
    EXPECT_EQ(StringUtils::getByteStringFromByteArray(b), "97,98,99,");
    EXPECT_EQ(b.position(), 0);
    EXPECT_EQ(StringUtils::formatDate("2026-12-26"), "2026/12/26");
    EXPECT_EQ(StringUtils::formatDateTimeStandard(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 0))), "2026-03-04 01:05:00PM");
}
