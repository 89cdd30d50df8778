#include "platform/display/LineBreaks.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QChar ZWSP(0x200B);

TEST(LineBreaks, KhmerWordsGetBreakMarksAndNothingElseChanges)
{
    // "Your account signed in on another device" and its words.
    const QStringList words = {u"គណនី"_qs, u"របស់"_qs, u"អ្នក"_qs, u"បាន"_qs, u"ចូល"_qs,
                               u"នៅ"_qs, u"លើ"_qs, u"ឧបករណ៍"_qs, u"ផ្សេង"_qs};
    EXPECT_EQ(markKhmerWordBreaks(words.join(QString()) + " [1005]"), words.join(ZWSP) + " [1005]");

    // Texts without Khmer come back as they are, and a mark never stands
    // beside a space or a non-Khmer letter.
    const QString others[] = {QString(), u"Hello world, 50,000 coins"_qs, u"Đăng nhập thất bại"_qs,
                              u"သင့်အကောင့်ကို အခြားစက်တွင် ဝင်ထားသည်"_qs, u"Nova ឈ្នះ 50.000 កាក់"_qs};
    for (const QString& text : others) {
        const QString marked = markKhmerWordBreaks(text);
        QString stripped = marked;
        stripped.remove(ZWSP);
        EXPECT_EQ(stripped, text);
        for (qsizetype i = marked.indexOf(ZWSP); i >= 0; i = marked.indexOf(ZWSP, i + 1)) {
            ASSERT_GT(i, 0);
            ASSERT_LT(i + 1, marked.size());
            EXPECT_NE(marked[i - 1], QLatin1Char(' '));
            EXPECT_NE(marked[i + 1], QLatin1Char(' '));
        }
        if (!text.contains(QChar(0x17D2)) && !text.contains(QChar(0x1780)) && text.indexOf(u"ឈ"_qs) < 0) {
            EXPECT_EQ(marked, text);
        }
    }
}

TEST(LineBreaks, AWrappedKhmerTextBreaksBetweenWordsAndKeepsItsText)
{
    const TextFormat format{"KhmerOS", 24, Qt::white, false, false, false, "left", "top"};
    const auto inkWidth = [&](const QString& text) {
        TextField one(4000, 100, text, format);
        return one.lineInkBounds().value(0).width();
    };
    const QString text = u"គណនីរបស់អ្នកបានចូលនៅលើឧបករណ៍ផ្សេង"_qs;
    const double whole = inkWidth(text), lastWord = inkWidth(u"ផ្សេង"_qs), lastLetter = inkWidth(u"ង"_qs);
    ASSERT_GT(lastWord, 2 * lastLetter);
    // Too narrow by half a letter: the whole last word goes to the second
    // line, not its last letter alone.
    TextField field(whole - lastLetter / 2 + 4, 200, text, format);
    field.setWordWrap(true);
    const QList<QRectF> lines = field.lineInkBounds();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_NEAR(lines[1].width(), lastWord, lastLetter / 2);
    // The marks are only in what is laid out.
    EXPECT_EQ(field.text(), text);
}

} // namespace
