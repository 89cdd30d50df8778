#pragma once

#include "platform/display/Animatable.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"

#include <QColor>
#include <QByteArray>

#include <memory>
#include <random>
#include <vector>

namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

// What an emitter sends out, read from a particle description (".pex", the
// usual XML form: one element per setting with a "value" attribute, or
// x/y and red/green/blue/alpha attributes). Settings a description leaves
// out keep these defaults.
struct ParticleDescription {
    int maxParticles = 40;
    double lifespan = 0.8, lifespanVariance = 0.3;
    double speed = 90, speedVariance = 40;
    double angle = -90, angleVariance = 180; // degrees; -90 is up
    double gravityX = 0, gravityY = 0;
    double sourceVarianceX = 4, sourceVarianceY = 4;
    double startSize = 18, startSizeVariance = 6, finishSize = 4;
    QColor startColor = QColor(255, 240, 160, 255), finishColor = QColor(255, 200, 60, 0);

    static ParticleDescription parse(const QByteArray& pex);
    // The description of that name in the assets, or the defaults.
    static ParticleDescription fromAssets(const platform::AssetManager* assets, const QString& name);
};

// A small particle emitter on the shared animation clock: start(duration)
// emits for that long at maxParticles / lifespan per second; particles
// already out live out their time, then the emitter leaves the clock.
// Particles move in the emitter's parent space from the emitter's
// position (emitterX/Y, which a follower may move while it runs).
class ParticleSystem : public platform::Sprite {
public:
    ParticleSystem(ParticleDescription description, platform::TexturePtr texture);
    ~ParticleSystem() override;

    void start(double duration);
    void stop();
    // Removes every particle at once.
    void clear();
    bool isEmitting() const { return m_emitLeft > 0; }
    int numParticles() const;
    // Takes the emitter off the shared animation clock.
    void removeFromJuggler();
    bool onJuggler() const;

    double emitterX = 0, emitterY = 0;

private:
    class Driver;
    struct Particle {
        std::shared_ptr<platform::Image> image;
        double x = 0, y = 0, vx = 0, vy = 0, age = 0, life = 0, size0 = 0, size1 = 0;
        bool alive = false;
    };
    void advance(double seconds);
    void emitOne();

    ParticleDescription m_desc;
    platform::TexturePtr m_texture;
    std::vector<Particle> m_particles;
    double m_emitLeft = 0, m_emitCarry = 0;
    std::mt19937 m_random;
    std::shared_ptr<Driver> m_driver;
};

} // namespace mirvo::lobby
