#pragma once

#include "platform/spine/Atlas.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace platform {

// Colours of slots and attachments, each channel 0..1.
struct SpineColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const SpineColor&) const = default;
};

struct BoneData {
    QString name;
    int parent = -1;
    double length = 0;
    double x = 0, y = 0;
    double rotation = 0; // degrees, counter-clockwise
    double scaleX = 1, scaleY = 1;
};

struct SlotData {
    QString name;
    int bone = 0;
    SpineColor color;
    QString attachmentName; // shown in the setup pose; "" for none
};

// A textured rectangle placed in its bone's space, centred on (x, y).
struct RegionAttachment {
    QString name;
    QString path; // atlas region name
    double x = 0, y = 0;
    double rotation = 0;
    double scaleX = 1, scaleY = 1;
    double width = 0, height = 0;
    SpineColor color;
    const AtlasRegion* region = nullptr;
    int page = 0;
};

// Attachments by slot index and attachment name.
class Skin {
public:
    explicit Skin(QString name = {}) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    void add(int slot, const QString& name, std::shared_ptr<RegionAttachment> a) { m_map[{slot, name}] = std::move(a); }
    RegionAttachment* find(int slot, const QString& name) const;
    const std::map<std::pair<int, QString>, std::shared_ptr<RegionAttachment>>& entries() const { return m_map; }

private:
    QString m_name;
    std::map<std::pair<int, QString>, std::shared_ptr<RegionAttachment>> m_map;
};

// Keys are sorted by time. A stepped key holds its values until the next key;
// otherwise values move linearly to the next key.
struct BoneTimeline {
    enum class Kind { Rotate, Translate, Scale };
    struct Key {
        double time = 0;
        double a = 0, b = 0; // rotate: a; translate/scale: a = x, b = y
        bool stepped = false;
    };
    Kind kind = Kind::Rotate;
    int bone = 0;
    std::vector<Key> keys;
};

struct AttachmentTimeline {
    struct Key {
        double time = 0;
        QString name; // "" hides the slot's attachment
    };
    int slot = 0;
    std::vector<Key> keys;
};

struct ColorTimeline {
    struct Key {
        double time = 0;
        SpineColor color;
        bool stepped = false;
    };
    int slot = 0;
    std::vector<Key> keys;
};

struct DrawOrderTimeline {
    struct Key {
        double time = 0;
        std::vector<int> order; // slot indexes back to front; empty = setup order
    };
    std::vector<Key> keys;
};

class Skeleton;

struct Animation {
    QString name;
    double duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> attachments;
    std::vector<ColorTimeline> colors;
    DrawOrderTimeline drawOrder;

    // Poses the skeleton at `time` (seconds), over its current values: bone
    // values are relative to the setup pose (rotation and translation added,
    // scale multiplied), so the caller resets to the setup pose first.
    // With `loop` the time wraps at the duration, else it holds the end.
    void apply(Skeleton& skeleton, double time, bool loop) const;
};

// Everything parsed from one skeleton description; shared by every skeleton
// made from it and never changed after reading.
class SkeletonData {
public:
    QString name;
    double width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slotList;
    std::vector<std::shared_ptr<Skin>> skins;
    std::shared_ptr<Skin> defaultSkin;
    std::vector<Animation> animations;
    // Keeps the atlas (and the page textures) alive as long as the data.
    std::shared_ptr<Atlas> atlas;

    int findBone(const QString& name) const;
    int findSlot(const QString& name) const;
    const Skin* findSkin(const QString& name) const;
    const Animation* findAnimation(const QString& name) const;
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

} // namespace platform
