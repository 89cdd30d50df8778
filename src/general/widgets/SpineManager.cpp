/*
 * Turns the loaded assets of a name into skeleton data and wraps that data in animations. getSpine
 * goes through getSkeletonData, which answers from listSkeletonData or gathers the atlas text, the
 * picture and the JSON, parses them and stores the result. A failure gives null with the reason in
 * `error` and is not stored, so a name asked for too early can still succeed once its assets are
 * loaded.
 */
#include "general/widgets/SpineManager.h"

#include "platform/display/AssetManager.h"
#include "platform/spine/SkeletonJson.h"

namespace mirvo {

SpineManager::SpineManager(platform::AssetManager* assets) : assetManager(assets) {}

platform::SkeletonDataPtr SpineManager::getSkeletonData(const QString& name, QString* error)
{
    // A stored name is answered before the assets are looked at, so newly loaded assets go
    // unnoticed until its entry is removed.
    if (auto it = listSkeletonData.find(name); it != listSkeletonData.end())
        return it->second;
    // `error` is written on failure alone; after a success it keeps whatever the caller had in it.
    auto fail = [&](const QString& why) -> platform::SkeletonDataPtr {
        if (error)
            *error = QStringLiteral("skeleton \"%1\": %2").arg(name, why);
        return nullptr;
    };
    if (!assetManager)
        return fail(QStringLiteral("no asset manager"));
    const QByteArray atlasText = assetManager->getByteArray(name);
    platform::TexturePtr page = assetManager->getTexture(name);
    const QJsonValue json = assetManager->getObject(name);
    if (atlasText.isEmpty() || !page || !json.isObject())
        return fail(QStringLiteral("atlas, picture or description is not loaded"));
    QString err;
    // Each page named in the atlas text gets this same picture, so the text has to describe a
    // single page.
    auto atlas = platform::Atlas::parse(QString::fromUtf8(atlasText), [page](platform::AtlasPage& p) { p.texture = page; }, &err);
    if (!atlas)
        return fail(err);
    platform::AtlasAttachmentLoader loader(std::make_shared<platform::Atlas>(std::move(*atlas)));
    platform::SkeletonJson reader(&loader);
    auto data = reader.read(json.toObject(), name);
    if (!data)
        return fail(reader.error());
    listSkeletonData[name] = data;
    return data;
}

std::shared_ptr<platform::SkeletonAnimation> SpineManager::getSpine(const QString& name, QString* error)
{
    auto data = getSkeletonData(name, error);
    return data ? std::make_shared<platform::SkeletonAnimation>(data) : nullptr;
}

// A name that is not stored is ignored; the next request for a removed one parses its assets
// again.
void SpineManager::removeSkeletonData(const QString& name) { listSkeletonData.erase(name); }

void SpineManager::reset() { listSkeletonData = {}; }

} // namespace mirvo
