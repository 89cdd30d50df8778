#include "game/data/Captcha.h"
#include "platform/runtime/Crypto.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

struct Receiver {
    QList<platform::TexturePtr> textures;
    Captcha::TextureCallback callback()
    {
        return [this](platform::TexturePtr t) { textures << t; };
    }
};

} // namespace

TEST(CaptchaTest, Base64PngBecomesATextureOnTheEventLoop)
{
    Receiver r;
    Captcha captcha(r.callback());
    captcha.cbSuccess()(platform::crypto::base64Encode(png(120, 40)));
    EXPECT_TRUE(r.textures.isEmpty()); // never inside the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return !r.textures.isEmpty(); }));
    ASSERT_TRUE(r.textures[0]);
    EXPECT_EQ(r.textures[0]->width(), 120);
    EXPECT_EQ(r.textures[0]->height(), 40);
    EXPECT_EQ(r.textures[0]->image().pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(CaptchaTest, TextThatIsNoPictureGivesNone)
{
    const QByteArray huge = png(Captcha::MAX_PICTURE_SIDE + 1, 2);
    const QList<QString> texts{
        "",
        "not base64 at all!",
        platform::crypto::base64Encode("plain words, no picture"),
        platform::crypto::base64Encode(png(30, 10).left(40)), // cut short
        platform::crypto::base64Encode(huge),                 // refused from its header
        QString(int((Captcha::MAX_PICTURE_BYTES + 2) / 3 * 4 + 4), 'A'), // too long to decode
    };
    for (const QString& text : texts) {
        Receiver r;
        Captcha captcha(r.callback());
        captcha.cbSuccess()(text);
        ASSERT_TRUE(testsupport::spinUntil([&] { return !r.textures.isEmpty(); })) << text.left(40).toStdString();
        EXPECT_EQ(r.textures.size(), 1);
        EXPECT_FALSE(r.textures[0]) << text.left(40).toStdString();
    }
}

TEST(CaptchaTest, RefusedPicturesSayWhy)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString code; // empty: accepted
    };
    const QList<Case> cases{
        {"a small PNG", png(12, 6), {}},
        {"nothing", {}, Captcha::ERROR_NOT_A_PICTURE},
        {"words", "plain words, no picture", Captcha::ERROR_NOT_A_PICTURE},
        {"cut short", png(30, 10).left(40), Captcha::ERROR_NOT_A_PICTURE},
        {"too wide", png(Captcha::MAX_PICTURE_SIDE + 1, 2), Captcha::ERROR_TOO_LARGE},
        {"too many bytes", QByteArray(Captcha::MAX_PICTURE_BYTES + 1, 'x'), Captcha::ERROR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        const auto picture = Captcha::decodePicture(c.bytes);
        EXPECT_EQ(picture.ok(), c.code.isEmpty()) << c.what;
        EXPECT_EQ(picture.code(), c.code) << c.what;
        if (picture) {
            EXPECT_EQ(picture.value().size(), QSize(12, 6)) << c.what;
        }
    }
}

TEST(CaptchaTest, FailGivesNoneEachTimeInCallOrder)
{
    Receiver r;
    Captcha captcha(r.callback());
    captcha.cbFail()();
    captcha.cbSuccess()(platform::crypto::base64Encode(png(8, 8)));
    captcha.cbFail()();
    ASSERT_TRUE(testsupport::spinUntil([&] { return r.textures.size() == 3; }));
    EXPECT_FALSE(r.textures[0]);
    EXPECT_TRUE(r.textures[1]);
    EXPECT_FALSE(r.textures[2]);
}

TEST(CaptchaTest, NothingArrivesAfterDisposeOrDestruction)
{
    Receiver r;
    std::function<void(const QString&)> success;
    {
        Captcha captcha(r.callback());
        success = captcha.cbSuccess();
        success(platform::crypto::base64Encode(png(8, 8)));
        captcha.dispose();
        captcha.cbFail()();
        ASSERT_TRUE(testsupport::spinUntil([&] { return !r.textures.isEmpty(); }));
    }
    success(platform::crypto::base64Encode(png(8, 8))); // the object is gone
    testsupport::spinEvents();
    testsupport::spinEvents();
    ASSERT_EQ(r.textures.size(), 1);
    EXPECT_FALSE(r.textures[0]); // only the fail after dispose

    Captcha silent(nullptr);
    silent.cbSuccess()(platform::crypto::base64Encode(png(8, 8)));
    silent.cbFail()();
    testsupport::spinEvents();
}
