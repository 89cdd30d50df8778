// Font stand-ins, shaped measurement and seamless nine-slice drawing: what
// every screen's layout rests on.
#include "platform/display/FontRegistry.h"
#include "platform/display/Image.h"
#include "platform/display/Screenshot.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "support/TestEnv.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <set>

using namespace platform;

namespace {

// Qt's warnings while a block runs (a face asked for a script it cannot
// shape says so).
class WarningLog {
public:
    WarningLog() { s_lines.clear(); m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static QStringList s_lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtWarningMsg)
            s_lines << msg;
    }
    QtMessageHandler m_previous;
};
QStringList WarningLog::s_lines;

// The faces that drew each glyph of the text, and whether a glyph is missing.
std::set<QString> drawnFaces(const QString& style, const QString& text, bool* missing)
{
    TextField field(2000, 100, text, TextFormat{style, 28, Qt::white});
    QTextLayout layout(text, field.drawnFont());
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    std::set<QString> faces;
    *missing = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        faces.insert(run.rawFont().familyName());
        for (quint32 g : run.glyphIndexes())
            *missing |= g == 0;
    }
    return faces;
}

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

class FontStandInTest : public testsupport::TempFoldersTest {};

TEST_F(FontStandInTest, EachStyleDrawsEveryScriptWithTheFaceOfThatScript)
{
    struct Case {
        const char* style;
        QString text;
        const char* face;
    } cases[] = {
        // The condensed family keeps a condensed face (Vietnamese too).
        {"UTM Swiss Condensed", u("Bắt đầu game..."), "Roboto Condensed"},
        {"UTM Neo Sans Intel", u("Nhiệm vụ tân thủ"), "Roboto"},
        {"UTM Neo Sans IntelBold", u("PAGKUMPLETO NG BAGUHAN"), "Roboto"},
        {"Aileron", u("Loading..."), "Roboto"},
        // A Khmer display style keeps Latin punctuation in a Latin face...
        {"Angkor", u("Do you want to leave the table?"), "Roboto"},
        // ...and its Khmer in the Khmer face, Myanmar in the Myanmar face.
        {"Angkor", u("តើអ្នកចង់ចាកចេញទេ?"), "Khmer OS Muol Light"},
        {"Angkor", u("ကစားပွဲမှ ထွက်လိုပါသလား?"), "Padauk"},
        {"KhmerOS", u("OK 3/10"), "Roboto"},
        {"KhmerOS", u("បេសកកម្មអ្នកលេងថ្មី"), "Khmer OS"},
        {"Padauk", u("Retry"), "Roboto"},
        {"Padauk", u("စသုံးသူ ရှာဖွေမှု"), "Padauk"},
        // A Latin style given Khmer text still shapes it.
        {"UTM Neo Sans Intel", u("ព្យាយាមម្ដងទៀត"), "Khmer OS"},
    };
    WarningLog warnings;
    for (const Case& c : cases) {
        bool missing = false;
        const auto faces = drawnFaces(QString::fromLatin1(c.style), c.text, &missing);
        EXPECT_TRUE(faces.count(QString::fromLatin1(c.face))) << c.style << " / " << c.text.toStdString();
        EXPECT_FALSE(missing) << c.style << " / " << c.text.toStdString();
    }
    // No face was asked to shape a script it does not have.
    EXPECT_TRUE(WarningLog::s_lines.filter("OpenType support missing").isEmpty())
        << WarningLog::s_lines.join('\n').toStdString();
    for (const char* name : {"UTM Helve", "UTM Swiss Condensed", "Aileron", "Angkor", "KhmerOS", "Padauk"})
        EXPECT_TRUE(FontRegistry::isAvailable(FontRegistry::resolve(name))) << name;
}

TEST_F(FontStandInTest, TheCondensedStandInKeepsTheNarrowSetting)
{
    const QString text = u("Phiên bản 1.0.3 - Hướng dẫn bắn cá");
    TextField condensed(2000, 60, text, TextFormat{"UTM Swiss Condensed", 23});
    TextField regular(2000, 60, text, TextFormat{"UTM Neo Sans Intel", 23});
    condensed.setAutoSize(TextField::AutoSize::BothDirections);
    regular.setAutoSize(TextField::AutoSize::BothDirections);
    EXPECT_LT(condensed.fieldWidth(), 0.92 * regular.fieldWidth());
    // A module's own font under the system's name leads over the stand-in.
    FontRegistry::addAlias("Mirvo Test Face", "Roboto Condensed");
    EXPECT_EQ(FontRegistry::resolve("Mirvo Test Face"), "Roboto Condensed");
    EXPECT_EQ(FontRegistry::families("Mirvo Test Face", u("ក")).front(), "Khmer OS");
}

TEST_F(FontStandInTest, LabelsMeasureTheShapedLine)
{
    // A label that follows its text is as wide as the shaped line, so it
    // never wraps its own text, in any script; its height is one line.
    for (const auto& [font, text] : std::vector<std::pair<QString, QString>>{
             {"KhmerOS", u("របៀបលេងបាញ់ត្រី")},
             {"KhmerOS", u("ការបង្វិលឥតគិតថ្លៃមកជាមួយ wild")},
             {"Padauk", u("ငါးဖမ်းနည်းလမ်းညွှန်")},
             {"UTM Swiss Condensed", u("Hướng dẫn bắn cá")}}) {
        Label label(text);
        TextFormat f;
        f.font = font;
        f.size = 40;
        label.setFormat(f);
        TextField one(4000, 200, text, f);
        one.setWordWrap(false);
        one.setAutoSize(TextField::AutoSize::BothDirections);
        QTextLayout shaped(text, one.drawnFont());
        shaped.beginLayout();
        QTextLine line = shaped.createLine();
        line.setLineWidth(1e6);
        shaped.endLayout();
        EXPECT_GE(label.labelWidth(), line.naturalTextWidth()) << text.toStdString();
        EXPECT_NEAR(label.labelHeight(), one.fieldHeight(), 1.0) << text.toStdString() << " wrapped";
        // The ink lies inside the label's box.
        const QRectF box(0, 0, label.labelWidth(), label.labelHeight());
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(label.inkBounds())) << text.toStdString();
    }
}

TEST_F(FontStandInTest, NegativeLineSpacingStopsWhereTheGlyphsOfTwoLinesWouldMeet)
{
    // Khmer stacks above and below the line: a layout's tight negative
    // spacing draws the lines together only until their glyphs touch.
    const QString text = u("ចង់ត្រលប់ទៅកន្លែងទទួលភ្ញៀវវិញដើម្បី សាកល្បងលេងហ្គេមផ្សេង");
    auto field = [&](double leading) {
        TextFormat f{"KhmerOS", 30, Qt::white};
        f.leading = leading;
        auto t = std::make_unique<TextField>(410, 10, text, f);
        t->setAutoSize(TextField::AutoSize::Vertical);
        return t;
    };
    auto loose = field(0), tight = field(-50), latin = field(-4);
    latin->setText(u("Return to Lobby to try other games and more"));
    const auto lines = tight->lineInkBounds();
    ASSERT_GE(lines.size(), 2);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i - 1].bottom(), lines[i].top() + 0.5) << "lines " << i << " and " << i + 1;
    EXPECT_LT(tight->fieldHeight(), loose->fieldHeight()); // still closer than without the spacing
    // Where the glyphs leave room, the spacing applies as it is.
    TextFormat plain{"UTM Neo Sans Intel", 30, Qt::white};
    TextField zero(410, 10, latin->text(), plain);
    zero.setAutoSize(TextField::AutoSize::Vertical);
    ASSERT_EQ(zero.lineInkBounds().size(), 2);
    EXPECT_NEAR(latin->fieldHeight(), zero.fieldHeight() - 4, 0.5);
}

// A panel picture like the message box's: rounded, a solid fill and a
// border, stretched by its nine-slice grid to 641 x 500 design pixels.
TEST_F(FontStandInTest, NineSlicesShowNoSeamOrStepAtAnyScale)
{
    QImage art(146, 477, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(92, 52, 140));
        p.setPen(QPen(QColor(255, 204, 90), 6));
        p.drawRoundedRect(QRectF(3, 3, 140, 471), 36, 36);
    }
    const QColor fill(92, 52, 140), background(10, 30, 40);
    for (double scale : {1.0, 1.5, 2.0}) {
        auto stage = std::make_shared<Stage>(1280, 720, background);
        auto panel = std::make_shared<Image>(Texture::fromImage(art));
        panel->setScale9Grid(QRectF(44, 143, 58, 191));
        panel->setWidth(641);
        panel->setHeight(500);
        panel->setPivot(320.5, 235); // half-pixel position, as the box has it
        panel->setPosition(640, 360);
        stage->addChild(panel);
        const QImage shot = stage->drawToImage(scale);
        Screenshot::save(shot, QStringLiteral("nine_slice_%1x").arg(scale * 10), Screenshot::folder() + "/display");
        const double left = (640 - 320.5) * scale, top = (360 - 235) * scale;
        const double right = left + 641 * scale, bottom = top + 500 * scale;
        // Inside the border, clear of the rounded corners, the fill is one
        // colour across every slice edge: a seam would show as a line of
        // the background or a blend.
        int off = 0;
        for (int y = int(top + 40 * scale); y < int(bottom - 40 * scale); y += 3)
            for (int x = int(left + 12 * scale); x < int(right - 12 * scale); ++x) {
                const QColor c = shot.pixelColor(x, y);
                off += std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) > 6;
            }
        EXPECT_EQ(off, 0) << "scale " << scale;
        // Along the straight part of each side the border's outer edge stays
        // in one column: the corner slices and the side slice meet without a
        // step.
        for (bool rightSide : {false, true}) {
            std::set<int> columns;
            for (int y = int(top + 40 * scale); y < int(bottom - 40 * scale); ++y) {
                int edge = -1;
                for (int i = 0; i < int(10 * scale); ++i) {
                    const int x = rightSide ? int(right) + 2 - i : int(left) - 2 + i;
                    if (shot.pixelColor(x, y).red() > 128) {
                        edge = x;
                        break;
                    }
                }
                columns.insert(edge);
            }
            EXPECT_EQ(columns.size(), 1u) << "scale " << scale << (rightSide ? " right" : " left");
        }
    }
}
