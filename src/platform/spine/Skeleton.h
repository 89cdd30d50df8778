#pragma once

#include "platform/spine/SkeletonData.h"

#include <QPointF>
#include <QTransform>

#include <array>

namespace platform {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform (skeleton space, y up): [a b; c d] and translation.
    double a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    double worldRotation() const; // degrees
    QPointF localToWorld(QPointF p) const { return {a * p.x() + b * p.y() + worldX, c * p.x() + d * p.y() + worldY}; }
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    SpineColor color;
    RegionAttachment* attachment = nullptr;
};

// One posable instance over shared skeleton data: the current local values
// of the bones, the slots' colours and attachments, the draw order and the
// world transforms computed from them.
class Skeleton {
public:
    explicit Skeleton(SkeletonDataPtr data);

    const SkeletonDataPtr& data() const { return m_data; }
    std::vector<Bone>& bones() { return m_bones; }
    const std::vector<Bone>& bones() const { return m_bones; }
    std::vector<Slot>& slotList() { return m_slots; }
    const std::vector<Slot>& slotList() const { return m_slots; }
    // Slot indexes, back to front.
    std::vector<int>& drawOrder() { return m_drawOrder; }
    const std::vector<int>& drawOrder() const { return m_drawOrder; }

    Bone* findBone(const QString& name);
    Slot* findSlot(const QString& name);

    // Skins: attachments are looked up in the current skin, then the default.
    bool setSkin(const QString& name);
    RegionAttachment* getAttachment(int slot, const QString& name) const;
    // "" clears the slot; false when the name is unknown for the slot.
    bool setAttachment(const QString& slotName, const QString& attachmentName);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    // The four corners of a slot's region in skeleton space (y up), from the
    // bottom-left counter-clockwise; empty when the slot shows nothing.
    std::vector<QPointF> regionCorners(int slot) const;
    // The transform from the unit picture space (0..w, 0..h, y down) of the
    // slot's region to skeleton space with y flipped (y down), for drawing.
    QTransform regionTransform(int slot) const;

    double x = 0, y = 0;

private:
    SkeletonDataPtr m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::vector<int> m_drawOrder;
    const Skin* m_skin = nullptr;
};

} // namespace platform
