/*
 * Builds a skeletal animation in the constructor and passes later calls on to its view. Atlas
 * text, page picture and description are fetched under one asset name, parsed into m_data and
 * drawn by m_view. A failure at any step is logged, kept in m_error and leaves m_view null; the
 * other methods check for that, so calls on a failed or disposed item do nothing.
 */
#include "lobby/components/ItemSpine.h"

#include "platform/display/AssetManager.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/SkeletonJson.h"

#include <QLoggingCategory>

namespace mirvo::lobby {

namespace {
Q_LOGGING_CATEGORY(lcSpine, "mirvo.lobby.spine")
}

ItemSpine::ItemSpine(platform::AssetManager* assets, const QString& spineName, double scale) : m_scale(scale)
{
    auto fail = [&](const QString& why) {
        m_error = QStringLiteral("skeleton \"%1\": %2").arg(spineName, why);
        qCWarning(lcSpine).noquote() << m_error;
    };
    if (!assets) {
        fail(QStringLiteral("no asset manager"));
        return;
    }
    const QByteArray atlasText = assets->getByteArray(spineName);
    platform::TexturePtr page = assets->getTexture(spineName);
    const QJsonValue description = assets->getObject(spineName);
    if (atlasText.isEmpty() || !page || !description.isObject()) {
        fail(QStringLiteral("atlas, picture or description is not loaded"));
        return;
    }
    QString err;
    // Each page the atlas text names gets the same texture, the one picture held under the asset
    // name.
    auto atlas = platform::Atlas::parse(QString::fromUtf8(atlasText), [page](platform::AtlasPage& p) { p.texture = page; }, &err);
    if (!atlas) {
        fail(err);
        return;
    }
    platform::AtlasAttachmentLoader loader(std::make_shared<platform::Atlas>(std::move(*atlas)));
    platform::SkeletonJson reader(&loader);
    m_data = reader.read(description.toObject(), spineName);
    if (!m_data) {
        fail(reader.error());
        return;
    }
    m_view = std::make_shared<platform::SkeletonAnimation>(m_data);
    // The reader has no scale of its own: the view draws the parsed skeleton at the item's scale.
    m_view->setScale(scale);
    addChild(m_view);
}

ItemSpine::~ItemSpine() = default;

void ItemSpine::startAnimation(const QString& name, bool isLoop, int trackIndex)
{
    if (m_view && !m_disposed)
        m_view->state().setAnimation(trackIndex, name, isLoop);
}

void ItemSpine::setSkin(const QString& name)
{
    if (!m_view || m_disposed)
        return;
    platform::Skeleton& skeleton = m_view->skeleton();
    skeleton.setSkin(name);
    // Slots can keep attachments of the earlier skin until they return to the setup pose.
    skeleton.setSlotsToSetupPose();
    // The new skin shows at once in the current pose.
    m_view->state().apply(skeleton);
    skeleton.updateWorldTransform();
}

// Data 200 wide at scale 0.5 gives 100; a failed or disposed item has no data and gives 0.
double ItemSpine::width() const { return m_data ? m_data->width * m_scale : 0; }

double ItemSpine::height() const { return m_data ? m_data->height * m_scale : 0; }

void ItemSpine::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so that a nested call returns at once.
    m_disposed = true;
    if (m_view) {
        // The handlers are dropped before the view is stopped and removed, so that none of them
        // runs during the teardown.
        m_view->state().onStart = nullptr;
        m_view->state().onComplete = nullptr;
        m_view->state().onEnd = nullptr;
        m_view->setPaused(true);
        m_view->removeFromParent(true);
        m_view.reset();
    }
    m_data.reset();
    DisplayObjectContainer::dispose();
}

} // namespace mirvo::lobby
