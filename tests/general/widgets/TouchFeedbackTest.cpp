#include "platform/display/Quad.h"
#include "support/StageFixture.h"
#include "general/utils/AudioUtils.h"
#include "general/widgets/ButtonUtils.h"

#include <QtEndian>

using namespace mirvo;
using platform::TouchPhase;

namespace {
QByteArray wav(int ms)
{
    const quint32 rate = 8000, byteRate = rate * 2, dataSize = byteRate * ms / 1000;
    QByteArray b;
    auto u32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto u16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    b.append("RIFF"); u32(36 + dataSize); b.append("WAVE");
    b.append("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(byteRate); u16(2); u16(16);
    b.append("data"); u32(dataSize); b.append(QByteArray(dataSize, '\0'));
    return b;
}
} // namespace

class TouchFeedbackTest : public testsupport::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        click = platform::Sound::fromData(wav(100), "wav");
        AudioUtils::setClickSound(click);
        target = std::make_shared<platform::Quad>(100, 100);
        target->setPosition(100, 100);
        stage->addChild(target);
    }
    void TearDown() override
    {
        AudioUtils::setClickSound(nullptr);
        AudioUtils::stopBackground();
        StageFixture::TearDown();
    }
    platform::SoundPtr click;
    std::shared_ptr<platform::Quad> target;
};

TEST_F(TouchFeedbackTest, PressShrinksReleaseClicksThenCallsThenGrowsBack)
{
    QStringList order;
    int clicksAtCallback = -1;
    ButtonUtils::addTouchEffect(target, [&](platform::TouchEvent& e) {
        order << "callback";
        EXPECT_TRUE(e.getTouch(target.get(), TouchPhase::Ended));
        if (order.size() == 1) {
            clicksAtCallback = platform::SoundMixer::activeChannels();
            EXPECT_NEAR(target->scaleX(), 0.9, 1e-9); // the scale-back has not started
        }
    });
    touch(1, TouchPhase::Began, {150, 150});
    wait(84);
    EXPECT_NEAR(target->scaleX(), 0.95, 0.02); // linear toward 0.9 over 0.15 s
    wait(100);
    EXPECT_NEAR(target->scaleX(), 0.9, 1e-9);
    touch(1, TouchPhase::Moved, {600, 600});
    touch(1, TouchPhase::Ended, {600, 600}); // slid off: still a release
    EXPECT_EQ(order, QStringList({"callback"}));
    EXPECT_EQ(clicksAtCallback, 1); // the click started before the callback
    wait(200);
    EXPECT_NEAR(target->scaleX(), 1, 1e-9);
    EXPECT_GE(ButtonUtils::tweenPoolSize(), 1);

    // A release while the press still runs ends at the base scale.
    touch(2, TouchPhase::Began, {150, 150});
    wait(50);
    touch(2, TouchPhase::Ended, {150, 150});
    wait(300);
    EXPECT_NEAR(target->scaleX(), 1, 1e-9);
}

TEST_F(TouchFeedbackTest, BaseScalesAndMirroredControls)
{
    for (double base : {0.8, -1.0}) {
        auto q = std::make_shared<platform::Quad>(100, 100);
        q->setPosition(400, 400);
        q->setScale(base);
        stage->addChild(q);
        ButtonUtils::addTouchEffect(q, nullptr, base);
        const QPointF at = q->localToGlobal({50, 50});
        touch(3, TouchPhase::Began, at);
        wait(200);
        EXPECT_NEAR(q->scaleX(), 0.9 * base, 1e-9);
        EXPECT_NEAR(q->scaleY(), 0.9 * base, 1e-9);
        touch(3, TouchPhase::Ended, at);
        wait(200);
        EXPECT_NEAR(q->scaleX(), base, 1e-9);
        q->removeFromParent(true);
    }
}

TEST_F(TouchFeedbackTest, ImageButtonKindsAndCallbackRewiring)
{
    auto bg = platform::Texture::fromColor(120, 40, Qt::green);
    auto wrong = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_IMAGE, QString("text"));
    EXPECT_FALSE(wrong->imageText());
    EXPECT_EQ(wrong->numChildren(), 1);
    auto labelled = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_FIELD, QString("OK"));
    ASSERT_TRUE(labelled->textField());
    EXPECT_EQ(labelled->textField()->text(), "OK");
    auto pictured = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_IMAGE,
                                                  platform::Texture::fromColor(60, 20, Qt::white));
    ASSERT_TRUE(pictured->imageText());
    EXPECT_EQ(pictured->imageText()->x(), 60);

    labelled->setPosition(640, 360);
    stage->addChild(labelled);
    EXPECT_EQ(stage->hitTest({640, 360}), labelled.get()); // one unit
    int first = 0, second = 0;
    labelled->setOnTouchCallback([&](platform::TouchEvent&) { ++first; });
    labelled->setScale(0.5);
    labelled->setOnTouchCallback([&](platform::TouchEvent& e) {
        ++second;
        EXPECT_EQ(static_cast<platform::DisplayObject*>(e.target()), labelled.get());
    });
    touch(4, TouchPhase::Began, {640, 360});
    touch(4, TouchPhase::Ended, {640, 360});
    wait(300);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(labelled->scaleX(), 0.5, 1e-9); // the scale at the second write
}

TEST_F(TouchFeedbackTest, BackgroundMusicLoopsAtItsVolumeUntilStopped)
{
    auto a = platform::Sound::fromData(wav(1000), "wav");
    auto b = platform::Sound::fromData(wav(500), "wav");
    AudioUtils::playBackground(a, 0.5);
    auto firstPass = AudioUtils::musicChannel();
    AudioUtils::playBackground(b, 0.5); // the first stops at once
    EXPECT_FALSE(firstPass->isPlaying());
    wait(1200);
    ASSERT_TRUE(AudioUtils::musicChannel());
    EXPECT_EQ(AudioUtils::musicChannel()->sound(), b);
    EXPECT_EQ(AudioUtils::musicChannel()->volume(), 0.5);
    AudioUtils::setBackgroundVolume(0.3);
    wait(600);
    EXPECT_EQ(AudioUtils::musicChannel()->volume(), 0.3); // the next pass too
    AudioUtils::mute();
    EXPECT_EQ(platform::SoundMixer::volume(), 0);
    EXPECT_TRUE(AudioUtils::musicChannel()->isPlaying());
    AudioUtils::unmute();
    AudioUtils::stopBackground();
    wait(2000);
    EXPECT_FALSE(AudioUtils::musicChannel());
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);
    AudioUtils::playBackground(nullptr);
    AudioUtils::playSoundEffect(nullptr);
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);
}
