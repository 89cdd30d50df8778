/*
 * Turns a particle description into textured images that move, change size and fade. Parsing fills
 * the settings; start() sets how long to emit and puts a small driver on the shared juggler, which
 * passes the elapsed seconds on to advance(). That step first emits what the time is worth, then
 * ages and moves the live particles, and leaves the juggler once emission has ended and no
 * particle is alive. Dead particles stay in the list with their images hidden, so later emissions
 * reuse them.
 */
#include "lobby/effects/ParticleSystem.h"

#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"

#include <QXmlStreamReader>

#include <cmath>
#include <numbers>

namespace mirvo::lobby {

ParticleDescription ParticleDescription::parse(const QByteArray& pex)
{
    ParticleDescription d;
    QXmlStreamReader xml(pex);
    // A missing attribute reads as empty text and fails to convert, so the fallback, which is the
    // value held so far, stays. Text that parses to infinity or NaN is turned down too, since it
    // would spread through every later position.
    auto num = [&](const char* attr, double fallback) {
        const QStringView v = xml.attributes().value(QLatin1String(attr));
        bool ok = false;
        const double n = v.toDouble(&ok);
        return ok && std::isfinite(n) ? n : fallback;
    };
    auto color = [&](QColor fallback) {
        return QColor::fromRgbF(float(num("red", fallback.redF())), float(num("green", fallback.greenF())),
                                float(num("blue", fallback.blueF())), float(num("alpha", fallback.alphaF())));
    };
    // atEnd() also becomes true on a parse error, so broken XML ends the loop and the settings
    // read up to that point are returned with defaults for the rest.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString n = xml.name().toString();
        if (n == "maxParticles")
            d.maxParticles = std::clamp(int(num("value", d.maxParticles)), 1, 500);
        else if (n == "particleLifeSpan")
            d.lifespan = std::max(0.05, num("value", d.lifespan));
        else if (n == "particleLifespanVariance")
            d.lifespanVariance = std::max(0.0, num("value", d.lifespanVariance));
        else if (n == "speed")
            d.speed = num("value", d.speed);
        else if (n == "speedVariance")
            d.speedVariance = num("value", d.speedVariance);
        else if (n == "angle")
            d.angle = num("value", d.angle);
        else if (n == "angleVariance")
            d.angleVariance = num("value", d.angleVariance);
        else if (n == "gravity") {
            d.gravityX = num("x", d.gravityX);
            d.gravityY = num("y", d.gravityY);
        } else if (n == "sourcePositionVariance") {
            d.sourceVarianceX = num("x", d.sourceVarianceX);
            d.sourceVarianceY = num("y", d.sourceVarianceY);
        } else if (n == "startParticleSize")
            d.startSize = std::max(0.0, num("value", d.startSize));
        else if (n == "startParticleSizeVariance")
            d.startSizeVariance = std::max(0.0, num("value", d.startSizeVariance));
        else if (n == "finishParticleSize")
            d.finishSize = std::max(0.0, num("value", d.finishSize));
        else if (n == "startColor")
            d.startColor = color(d.startColor);
        else if (n == "finishColor")
            d.finishColor = color(d.finishColor);
    }
    return d;
}

ParticleDescription ParticleDescription::fromAssets(const platform::AssetManager* assets, const QString& name)
{
    const QByteArray pex = assets ? assets->getByteArray(name) : QByteArray();
    return pex.isEmpty() ? ParticleDescription{} : parse(pex);
}

class ParticleSystem::Driver : public platform::Animatable {
public:
    explicit Driver(ParticleSystem* owner) : m_owner(owner) {}
    void advanceTime(double seconds) override { m_owner->advance(seconds); }
    // The cast to DisplayObject comes before the conversion to void, because the address of one
    // object can differ between its base classes and keys are compared by address.
    const void* targetKey() const override { return static_cast<const platform::DisplayObject*>(m_owner); }

private:
    // A plain pointer, because the owner holds the driver; a shared one back would keep both alive
    // for good.
    ParticleSystem* m_owner;
};

// The seed is fixed, so two emitters with the same settings and the same time steps produce the
// same particles.
ParticleSystem::ParticleSystem(ParticleDescription description, platform::TexturePtr texture)
    : m_desc(description), m_texture(std::move(texture)), m_random(0x5eed), m_driver(std::make_shared<Driver>(this))
{
    setTouchable(false);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::start(double duration)
{
    // A second start() replaces the time left instead of adding to it. Zero or a negative duration
    // ends emission and does not join the juggler.
    m_emitLeft = std::max(0.0, duration);
    if (m_emitLeft > 0 && !onJuggler()) {
        // The pointer given to the juggler points at the driver but shares ownership of the
        // emitter, so holding it keeps both alive. An emitter not owned by a shared_ptr has no
        // self to lock and is not added.
        if (auto self = weak_from_this().lock())
            platform::Juggler::main().add(std::shared_ptr<platform::Animatable>(self, m_driver.get()));
    }
}

void ParticleSystem::stop() { m_emitLeft = 0; }

// Images stay as hidden children for reuse. The emission time is untouched, so a running emitter
// goes on sending out new particles.
void ParticleSystem::clear()
{
    for (Particle& p : m_particles) {
        p.alive = false;
        p.image->setVisible(false);
    }
}

int ParticleSystem::numParticles() const
{
    int n = 0;
    for (const Particle& p : m_particles)
        n += p.alive ? 1 : 0;
    return n;
}

void ParticleSystem::removeFromJuggler() { platform::Juggler::main().remove(m_driver.get()); }

bool ParticleSystem::onJuggler() const { return platform::Juggler::main().contains(m_driver.get()); }

void ParticleSystem::emitOne()
{
    Particle* slot = nullptr;
    for (Particle& p : m_particles)
        if (!p.alive) {
            slot = &p;
            break;
        }
    // At the limit the emission is dropped, not postponed. Below it the list grows, and the slot
    // is taken after push_back because growing can move the elements.
    if (!slot) {
        if (int(m_particles.size()) >= m_desc.maxParticles)
            return;
        Particle p;
        p.image = std::make_shared<platform::Image>(m_texture);
        p.image->setTouchable(false);
        p.image->alignPivot();
        addChild(p.image);
        m_particles.push_back(p);
        slot = &m_particles.back();
    }
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // The random factor runs from -1 to 1, so the default -90 with a variance of 180 covers -270
    // to 90 degrees, a full circle.
    const double angle = (m_desc.angle + m_desc.angleVariance * u(m_random)) * std::numbers::pi / 180;
    const double speed = m_desc.speed + m_desc.speedVariance * u(m_random);
    Particle& p = *slot;
    p.alive = true;
    p.age = 0;
    p.life = std::max(0.05, m_desc.lifespan + m_desc.lifespanVariance * u(m_random));
    p.x = emitterX + m_desc.sourceVarianceX * u(m_random);
    p.y = emitterY + m_desc.sourceVarianceY * u(m_random);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.size0 = std::max(0.0, m_desc.startSize + m_desc.startSizeVariance * u(m_random));
    p.size1 = m_desc.finishSize;
    p.image->setVisible(true);
}

void ParticleSystem::advance(double seconds)
{
    if (m_emitLeft > 0) {
        const double step = std::min(seconds, m_emitLeft);
        m_emitLeft -= step;
        // The fraction is carried to the next step. With the defaults the rate is 40 / 0.8 = 50
        // per second, so 0.03 s is worth 1.5: one particle now, 0.5 kept.
        m_emitCarry += step * m_desc.maxParticles / m_desc.lifespan;
        while (m_emitCarry >= 1) {
            m_emitCarry -= 1;
            emitOne();
        }
    }
    const double w = m_texture ? std::max(1.0, m_texture->width()) : 1.0;
    bool anyAlive = false;
    for (Particle& p : m_particles) {
        if (!p.alive)
            continue;
        p.age += seconds;
        if (p.age >= p.life) {
            p.alive = false;
            p.image->setVisible(false);
            continue;
        }
        anyAlive = true;
        p.vx += m_desc.gravityX * seconds;
        p.vy += m_desc.gravityY * seconds;
        p.x += p.vx * seconds;
        p.y += p.vy * seconds;
        // Stays below 1, since particles at or past their life were skipped above. Halfway, a size
        // going from 18 to 4 is 11.
        const double t = p.age / p.life;
        const double size = p.size0 + (p.size1 - p.size0) * t;
        const QColor& a = m_desc.startColor;
        const QColor& b = m_desc.finishColor;
        p.image->setPosition(p.x, p.y);
        // Sizes are widths, so they are divided by the texture width: 18 on a texture 36 wide
        // gives a scale of 0.5.
        p.image->setScale(size / w);
        p.image->setAlpha(a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    }
    if (!anyAlive && m_emitLeft <= 0)
        removeFromJuggler();
}

} // namespace mirvo::lobby
