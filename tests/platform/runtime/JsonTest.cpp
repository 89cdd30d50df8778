/*
 * Pins down how JSON values turn into texts, numbers and truth values by the rules of a script
 * language, and what the parser accepts. Most checks are tables of input and expected result, with
 * NaN handled apart because it never compares equal to itself.
 */
#include "platform/runtime/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::json;

TEST(NumberText, ShortestRoundTripInTheScriptForm)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {-0.0, "0"},
        {123456789012, "123456789012"},
        {1000, "1000"},
        {0.5, "0.5"},
        {-1234.5678, "-1234.5678"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.v).toStdString(), c.text);
        // Finite values must also read back as the same double. Minus zero prints as "0" and still
        // passes, since -0.0 == 0.0.
        if (std::isfinite(c.v)) {
            EXPECT_EQ(numberText(c.v).toDouble(), c.v) << c.text;
        }
    }
}

TEST(JsonValues, FalseLikeValuesAndConversions)
{
    EXPECT_FALSE(isTruthy(QJsonValue()));
    EXPECT_FALSE(isTruthy(QJsonValue(QJsonValue::Undefined)));
    EXPECT_FALSE(isTruthy(QJsonValue(0)));
    EXPECT_FALSE(isTruthy(QJsonValue("")));
    EXPECT_FALSE(isTruthy(QJsonValue(false)));
    // Only the empty text is false-like; "0" has a character and so counts as true.
    EXPECT_TRUE(isTruthy(QJsonValue("0")));
    EXPECT_TRUE(isTruthy(QJsonValue(QJsonObject())));
    EXPECT_TRUE(isTruthy(QJsonValue(-1)));

    EXPECT_EQ(toInt(QJsonValue("42")), 42);
    EXPECT_EQ(toInt(QJsonValue("abc")), 0);
    EXPECT_EQ(toInt(QJsonValue(3.9)), 3);
    EXPECT_EQ(toInt(QJsonValue(-3.9)), -3);
    // Out-of-range numbers wrap modulo 2^32 and are not clamped: 4294967297 is 2^32 + 1, which
    // leaves 1.
    EXPECT_EQ(toInt(QJsonValue(4294967297.0)), 1);
    EXPECT_EQ(toText(QJsonValue(1500)), "1500");
    EXPECT_EQ(toText(QJsonValue(true)), "true");

    const QJsonObject o{{"a", ""}, {"b", "x"}, {"n", "12"}};
    // An empty text counts as absent here, so the default wins even though the key exists.
    EXPECT_EQ(textOr(o, "a", "d"), "d");
    EXPECT_EQ(textOr(o, "b", "d"), "x");
    EXPECT_EQ(intOr(o, "n"), 12);
    EXPECT_EQ(intOr(o, "missing", 7), 7);
}

TEST(JsonValues, TextsToNumbersAsTheScriptRuntime)
{
    const double nan = std::nan("");
    const struct {
        const char16_t* in;
        double out;
    } cases[] = {
        {u"42", 42}, {u" -3.5 ", -3.5}, {u"+.5", 0.5}, {u"5.", 5}, {u"1e3", 1000}, {u"1E-2", 0.01},
        {u"", 0}, {u"  ", 0},
        {u"0x1F", 31}, {u"0X10", 16}, {u"0b101", 5}, {u"0o17", 15}, {u"0B2", nan}, {u"0o8", nan},
        {u"0x", nan}, {u"0x+10", nan}, {u"0x-10", nan}, {u"-0x10", nan}, {u"0xg", nan},
        {u"Infinity", INFINITY}, {u"-Infinity", -INFINITY}, {u"+Infinity", INFINITY},
        {u"inf", nan}, {u"infinity", nan}, {u"nan", nan}, {u"NaN", nan},
        {u"1e400", INFINITY}, {u"-1e400", -INFINITY}, {u"1e-400", 0},
        {u"1e", nan}, {u"e5", nan}, {u".", nan}, {u"1.2.3", nan}, {u"12abc", nan}, {u"1 2", nan},
        {u"\u00a07\u3000", 7}, {u"\ufeff8", 8}, {u"\u20289\u2029", 9}, {u"\u00857", nan},
    };
    for (const auto& c : cases) {
        const double got = toNumber(QJsonValue(QString::fromUtf16(c.in)));
        if (std::isnan(c.out))
            EXPECT_TRUE(std::isnan(got)) << QString::fromUtf16(c.in).toStdString() << " gave " << got;
        else
            EXPECT_EQ(got, c.out) << QString::fromUtf16(c.in).toStdString();
    }
}

TEST(JsonValues, ParsingRejectsWhatIsNotAnObject)
{
    EXPECT_TRUE(parseObject("{\"a\":1}").has_value());
    EXPECT_FALSE(parseObject("null").has_value());
    EXPECT_FALSE(parseObject("[1]").has_value());
    EXPECT_FALSE(parseObject("{\"a\":").has_value());
    EXPECT_FALSE(parseObject("<html>").has_value());
    // parse takes any JSON value, so null succeeds here while parseObject refuses it. The
    // assertion guards the dereference on the next line.
    ASSERT_TRUE(parse("null").has_value());
    EXPECT_TRUE(parse("null")->isNull());
    // Text left over after a complete value makes the whole input invalid.
    EXPECT_FALSE(parse("1 2").has_value());
}
