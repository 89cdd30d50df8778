// Rich text from a reply resolves nothing by itself: pictures and style
// sheets it names on the device or the web are never read.
#include "TestPortal.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Network.h"
#include "platform/ui/Label.h"
#include "support/DeviceFiles.h"
#include "support/PeakMemory.h"
#include "support/TestEnv.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

TEST(RichTextLabel, ResolvesNoResourceByItself)
{
    // With loopback allowed, a fetch the label tried would reach the portal and be recorded. Were
    // it refused earlier, the empty request list below would prove nothing.
    Network::setLoopbackHttpAllowed(true);
    testportal::TestPortal portal;
    testsupport::DeviceFiles device;
    ASSERT_TRUE(device.ready());
    QString html = QStringLiteral("<p>Hello <b>player</b></p>");
    QStringList sources = device.addresses();
    sources << "data:image/png;base64,iVBORw0KGgo=" << portal.httpUrl("/mail/picture.png") << "picture.png";
    // Each address appears twice, without and with a given size, as layout needs the picture
    // itself only in the first case. Escaping keeps quotes and ampersands in an address from
    // ending the attribute.
    for (const QString& src : sources)
        html += QStringLiteral("<img src=\"%1\"><img src=\"%1\" width=\"30\" height=\"30\">").arg(src.toHtmlEscaped());
    html += QStringLiteral("<table background=\"%1\"><tr><td>cell</td></tr></table>").arg(device.png);
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><div style=\"background-image: url(%2)\">x</div>")
                .arg(portal.httpUrl("/mail/style.css"), device.png);

    testsupport::resetPeakResident();
    const qint64 before = testsupport::peakResidentKiB();
    auto label = std::make_shared<Label>(html);
    label->setIsHTML(true);
    label->setWidth(600);
    // Reading the height forces a layout. Staying under 400 also means that the whole label fits
    // the image drawn below, so the pixel check misses no part of it.
    EXPECT_LT(label->labelHeight(), 400);
    QImage img(600, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        RenderSupport support(&p);
        label->render(support);
    }
    // Waits out the full 200 so that a request started by layout or drawing has time to reach the
    // portal.
    testsupport::spinUntil([] { return false; }, 200);
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_TRUE(device.fifoUntouched());
    EXPECT_LT(testsupport::peakResidentKiB() - before, 16 * 1024);
    // Looks at all pixels for the colour of the device's picture, which would give away a picture
    // drawn anywhere, be it as an image or as a background.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_NE(img.pixelColor(x, y), testsupport::DeviceFiles::pngColour()) << x << "," << y;
    Network::setLoopbackHttpAllowed(false);
}

// A label centred on its position draws, sits and answers its box exactly as
// the same label placed by its measured width, also after its text changes
// (it is then measured only when drawn).
TEST(CentredLabel, IsTheLabelPlacedByHalfItsMeasuredWidth)
{
    struct Case {
        const char* text;
        bool html;
        double x;
    };
    for (const Case& c : {Case{"57%", false, 655}, Case{"Đang tải dữ liệu...", false, 660.5},
                          Case{"ការផ្ទុក", false, 300.25}, Case{"<b>Mail</b> box", true, 411}}) {
        // The upper half of the stage holds the centred label at y 20 and the lower half the
        // placed one at y 120, so equal drawing means equal halves 100 apart.
        auto stage = std::make_shared<Stage>(1280, 200, QColor(Qt::black));
        auto centred = std::make_shared<Label>(QStringLiteral("0%"));
        auto placed = std::make_shared<Label>();
        for (const auto& l : {centred, placed}) {
            l->setIsHTML(c.html);
            l->setFontSize(30);
            l->setColor(Qt::white);
            stage->addChild(l);
        }
        centred->setCentred(true);
        centred->setPosition(c.x, 20);
        (void)stage->drawToImage(1); // drawn once with its first text
        centred->setText(QString::fromUtf8(c.text));
        placed->setText(QString::fromUtf8(c.text));
        // The width must be read after the new text is set. It is asked of the placed label alone,
        // which leaves the centred one unmeasured until the stage draws it.
        placed->setPosition(c.x - placed->labelWidth() / 2, 120);
        const QImage img = stage->drawToImage(1);
        EXPECT_EQ(img.copy(0, 0, 1280, 100), img.copy(0, 100, 1280, 100)) << c.text;
        const QRectF a = centred->getBounds(stage.get()), b = placed->getBounds(stage.get());
        EXPECT_EQ(a, b.translated(0, -100)) << c.text;
        EXPECT_NEAR(a.center().x(), c.x, 1e-9) << c.text;
        // Ink bounds are in the label's own coordinates, so the 100 between the two labels plays
        // no part and only the shift by half the width remains.
        EXPECT_EQ(centred->inkBounds(), placed->inkBounds().translated(-placed->labelWidth() / 2, 0)) << c.text;
    }
}
