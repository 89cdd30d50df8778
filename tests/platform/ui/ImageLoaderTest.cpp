#include "TestPortal.h"
#include "platform/ui/ImageLoader.h"
#include "support/TestEnv.h"

#include "platform/display/RenderSupport.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

struct Events {
    int complete = 0, errors = 0;
    QString lastError;
    void listen(ImageLoader& l)
    {
        l.addEventListener(Event::COMPLETE, [this](Event&) { ++complete; });
        l.addEventListener(ImageLoader::IO_ERROR, [this](Event& e) {
            ++errors;
            lastError = e.data().toString();
        });
    }
};

} // namespace

TEST(ImageLoader, DownloadsShowsLoadingPictureAndFits)
{
    testportal::TestPortal portal;
    portal.putFile("/img/wide.png", png(200, 100, Qt::red));
    auto loading = Texture::fromColor(8, 8, Qt::gray);
    auto loader = std::make_shared<ImageLoader>();
    Events ev;
    ev.listen(*loader);
    loader->setLoadingTexture(loading);
    loader->setWidth(100);
    loader->setHeight(100);
    loader->setSource(portal.httpUrl("/img/wide.png"));
    EXPECT_EQ(loader->texture(), loading);
    EXPECT_TRUE(loader->isLoading());
    ASSERT_TRUE(testsupport::spinUntil([&] { return ev.complete == 1; }));
    EXPECT_TRUE(loader->isLoaded());
    EXPECT_DOUBLE_EQ(loader->originalSourceWidth(), 200);
    EXPECT_DOUBLE_EQ(loader->width(), 100);
    // Fitted inside the box, keeping the aspect: 100 x 50, centred.
    const QImage drawn = [&] {
        QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        RenderSupport support(&p);
        loader->render(support);
        return img;
    }();
    EXPECT_EQ(drawn.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(50, 10), QColor(Qt::white));
    loader->setMaintainAspectRatio(false);
    EXPECT_DOUBLE_EQ(loader->height(), 100);

    // Without scaling it keeps the natural size.
    loader->setScaleContent(false);
    EXPECT_DOUBLE_EQ(loader->width(), 200);
}

TEST(ImageLoader, FailuresLimitsAndReplacedRequests)
{
    testportal::TestPortal portal;
    portal.putFile("/img/a.png", png(10, 10, Qt::green));
    portal.putFile("/img/b.png", png(12, 12, Qt::blue));
    portal.putFile("/img/huge.png", png(5000, 2, Qt::blue));
    portal.putFile("/img/junk.png", QByteArray("junk"));
    auto errorTex = Texture::fromColor(4, 4, Qt::black);
    auto loader = std::make_shared<ImageLoader>();
    Events ev;
    ev.listen(*loader);
    loader->setErrorTexture(errorTex);
    for (const char* bad : {"/img/missing.png", "/img/junk.png", "/img/huge.png"}) {
        ev = {};
        ev.listen(*loader);
        const int before = ev.errors;
        loader->setSource(portal.httpUrl(bad));
        ASSERT_TRUE(testsupport::spinUntil([&] { return ev.errors > before; })) << bad;
        EXPECT_EQ(ev.complete, 0) << bad;
        EXPECT_EQ(loader->texture(), errorTex) << bad;
        EXPECT_FALSE(loader->isLoaded()) << bad;
    }
    EXPECT_TRUE(ev.lastError.contains("exceeds the limit"));

    // A new source replaces the one under way: only the last one answers.
    Events ev2;
    auto l2 = std::make_shared<ImageLoader>();
    ev2.listen(*l2);
    portal.delay("/img/a.png", 500);
    l2->setSource(portal.httpUrl("/img/a.png"));
    l2->setSource(portal.httpUrl("/img/b.png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return ev2.complete == 1; }));
    EXPECT_DOUBLE_EQ(l2->originalSourceWidth(), 12);
    testsupport::advance(600);
    testsupport::spinEvents();
    EXPECT_EQ(ev2.complete, 1);
    EXPECT_EQ(ev2.errors, 0);

    // A loader disposed during a download is never called back.
    auto l3 = std::make_shared<ImageLoader>();
    Events ev3;
    ev3.listen(*l3);
    l3->setSource(portal.httpUrl("/img/b.png"));
    l3->dispose();
    l3.reset();
    testsupport::spinUntil([] { return false; }, 100);
    EXPECT_EQ(ev3.complete + ev3.errors, 0);
}
