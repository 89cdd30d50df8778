#pragma once

#include "platform/spine/SkeletonData.h"

#include <QJsonObject>

#include <memory>

namespace platform {

// Resolves region attachments to their pictures while a skeleton is read.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // False (with `error`) when the attachment's picture cannot be found.
    virtual bool resolve(RegionAttachment& attachment, QString* error) = 0;
};

// Looks regions up by the attachment's path (or name) in an atlas.
class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(std::shared_ptr<Atlas> atlas) : m_atlas(std::move(atlas)) {}
    bool resolve(RegionAttachment& attachment, QString* error) override;
    const std::shared_ptr<Atlas>& atlas() const { return m_atlas; }

private:
    std::shared_ptr<Atlas> m_atlas;
};

// Reads the skeleton description:
//   skeleton  {width, height}
//   bones     [{name, parent, length, x, y, rotation, scaleX, scaleY}]  (parents first)
//   slots     [{name, bone, color "rrggbbaa", attachment}]               (setup draw order)
//   skins     {skinName: {slotName: {attachmentName: {type "region", path,
//              x, y, rotation, scaleX, scaleY, width, height, color}}}}
//             (an array of {name, attachments} is accepted too)
//   animations {animName: {
//       bones: {boneName: {rotate: [{time, angle}], translate: [{time, x, y}],
//                          scale: [{time, x, y}]}},
//       slots: {slotName: {attachment: [{time, name}], color: [{time, color}]}},
//       drawOrder: [{time, offsets: [{slot, offset}]}] }}
// Keys may carry "curve": "stepped"; other curves are read as linear.
// Angles are degrees counter-clockwise, y points up.
class SkeletonJson {
public:
    explicit SkeletonJson(AttachmentLoader* loader) : m_loader(loader) {}
    std::shared_ptr<SkeletonData> read(const QJsonObject& root, const QString& name = {});
    std::shared_ptr<SkeletonData> read(const QByteArray& json, const QString& name = {});
    const QString& error() const { return m_error; }

private:
    AttachmentLoader* m_loader;
    QString m_error;
};

} // namespace platform
