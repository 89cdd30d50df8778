/*
 * Looks up skeleton parts by name and plays an animation onto a skeleton. Lookups scan lists and
 * give -1 or null for an unknown name. Animation::apply finds the current key of each timeline,
 * blends it with the next one where that makes sense, and writes local bone values, slot
 * attachments, slot colours and the draw order. It does not touch world transforms, so
 * Skeleton::updateWorldTransform must follow before the bones' new pose can be seen.
 */
#include "platform/spine/SkeletonData.h"

#include "platform/spine/Skeleton.h"

#include <cmath>

namespace platform {

RegionAttachment* Skin::find(int slot, const QString& name) const
{
    auto it = m_map.find({slot, name});
    return it == m_map.end() ? nullptr : it->second.get();
}

int SkeletonData::findBone(const QString& n) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n)
            return int(i);
    return -1;
}

int SkeletonData::findSlot(const QString& n) const
{
    for (size_t i = 0; i < slotList.size(); ++i)
        if (slotList[i].name == n)
            return int(i);
    return -1;
}

const Skin* SkeletonData::findSkin(const QString& n) const
{
    for (const auto& s : skins)
        if (s->name() == n)
            return s.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const QString& n) const
{
    for (const auto& a : animations)
        if (a.name == n)
            return &a;
    return nullptr;
}

namespace {

// Index of the last key at or before t; -1 when t is before the first key.
template <typename Keys>
int keyAt(const Keys& keys, double t)
{
    // With keys at 0, 1 and 2, t = 1.5 gives index 1. When several keys share a time, the last of
    // them wins. The early break relies on the keys being sorted.
    int found = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time <= t)
            found = int(i);
        else
            break;
    }
    return found;
}

// The share of the way from k0 to k1: keys at 1 and 3 with t = 1.5 give 0.25. A stepped key gives
// 0 and so holds its value; keys without a gap between them also give 0, which avoids dividing by
// zero.
template <typename Key>
double fraction(const Key& k0, const Key& k1, double t)
{
    if (k0.stepped || k1.time <= k0.time)
        return 0;
    return (t - k0.time) / (k1.time - k0.time);
}

} // namespace

void Animation::apply(Skeleton& skeleton, double time, bool loop) const
{
    double t = time;
    // A looped time of 5 with a duration of 2 becomes 1, and a time equal to the duration wraps to
    // 0. With a duration of 0 the time is used as it is.
    if (duration > 0) {
        if (loop)
            t = std::fmod(time, duration);
        else if (t > duration)
            t = duration;
    }
    auto& bonesNow = skeleton.bones();
    for (const auto& tl : bones) {
        int i = keyAt(tl.keys, t);
        // Before its first key a timeline writes nothing, so the value already in the skeleton
        // stays.
        if (i < 0 || tl.bone < 0 || tl.bone >= int(bonesNow.size()))
            continue;
        double va = tl.keys[size_t(i)].a, vb = tl.keys[size_t(i)].b;
        // After the last key there is nothing to blend with and that key's values hold.
        if (size_t(i) + 1 < tl.keys.size()) {
            const auto& k0 = tl.keys[size_t(i)];
            const auto& k1 = tl.keys[size_t(i) + 1];
            const double f = fraction(k0, k1, t);
            va = k0.a + (k1.a - k0.a) * f;
            vb = k0.b + (k1.b - k0.b) * f;
        }
        Bone& bone = bonesNow[size_t(tl.bone)];
        const BoneData& setup = *bone.data;
        switch (tl.kind) {
        case BoneTimeline::Kind::Rotate:
            bone.rotation = setup.rotation + va;
            break;
        case BoneTimeline::Kind::Translate:
            bone.x = setup.x + va;
            bone.y = setup.y + vb;
            break;
        case BoneTimeline::Kind::Scale:
            bone.scaleX = setup.scaleX * va;
            bone.scaleY = setup.scaleY * vb;
            break;
        }
    }
    auto& slotsNow = skeleton.slotList();
    for (const auto& tl : attachments) {
        int i = keyAt(tl.keys, t);
        if (i < 0 || tl.slot < 0 || tl.slot >= int(slotsNow.size()))
            continue;
        const QString& n = tl.keys[size_t(i)].name;
        // The name is looked up in the skeleton's current skin and then the default one, so the
        // same animation shows different pictures under different skins. A name found in neither
        // hides the slot.
        slotsNow[size_t(tl.slot)].attachment = n.isEmpty() ? nullptr : skeleton.getAttachment(tl.slot, n);
    }
    for (const auto& tl : colors) {
        int i = keyAt(tl.keys, t);
        if (i < 0 || tl.slot < 0 || tl.slot >= int(slotsNow.size()))
            continue;
        // Unlike bone values, the key's colour replaces the slot's colour outright and is not
        // combined with the setup colour.
        SpineColor c = tl.keys[size_t(i)].color;
        if (size_t(i) + 1 < tl.keys.size()) {
            const auto& k0 = tl.keys[size_t(i)];
            const auto& k1 = tl.keys[size_t(i) + 1];
            const float f = float(fraction(k0, k1, t));
            c.r = k0.color.r + (k1.color.r - k0.color.r) * f;
            c.g = k0.color.g + (k1.color.g - k0.color.g) * f;
            c.b = k0.color.b + (k1.color.b - k0.color.b) * f;
            c.a = k0.color.a + (k1.color.a - k0.color.a) * f;
        }
        slotsNow[size_t(tl.slot)].color = c;
    }
    int i = keyAt(drawOrder.keys, t);
    if (i >= 0) {
        const auto& order = drawOrder.keys[size_t(i)].order;
        auto& now = skeleton.drawOrder();
        // An empty order restores the setup order 0, 1, 2 and so on. An order whose length differs
        // from the skeleton's slot count is ignored and the current one stays.
        if (order.empty()) {
            for (size_t s = 0; s < now.size(); ++s)
                now[s] = int(s);
        } else if (order.size() == now.size()) {
            now = order;
        }
    }
}

} // namespace platform
