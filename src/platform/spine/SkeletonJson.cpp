/*
 * Turns a JSON skeleton description into SkeletonData, replacing the names that link its parts
 * with list indexes. It reads bones, slots, skins and animations in that order, because each step
 * looks up names that earlier steps have stored. Helpers report bad input by throwing Failure,
 * which SkeletonJson::read catches and turns into an error text and a null result, so a half-read
 * skeleton is not handed out. An attachment loader, if there is one, ties each region attachment
 * to its picture.
 */
#include "platform/spine/SkeletonJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace platform {

// On failure the attachment is left as it was. On success it holds a raw pointer into the atlas,
// so the atlas has to outlive the attachment; SkeletonJson::read sees to that by storing the atlas
// in the skeleton data.
bool AtlasAttachmentLoader::resolve(RegionAttachment& attachment, QString* error)
{
    const QString path = attachment.path.isEmpty() ? attachment.name : attachment.path;
    const AtlasRegion* r = m_atlas ? m_atlas->findRegion(path) : nullptr;
    if (!r) {
        if (error)
            *error = QStringLiteral("region \"%1\" is not in the atlas").arg(path);
        return false;
    }
    attachment.region = r;
    attachment.page = r->page;
    return true;
}

namespace {

// Thrown by the helpers below and caught in SkeletonJson::read, whose error text it becomes.
struct Failure {
    QString text;
};

// A missing key and a value that is not a number, such as the string "5", both give the fallback.
double num(const QJsonObject& o, const char* key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// Reads "rrggbbaa" or "rrggbb" in hex. A value that is not a string, including a missing one,
// gives opaque white, while a malformed string throws. "ff8000" gives red 1, green 128/255 (about
// 0.5), blue 0 and alpha 1.
SpineColor color(const QJsonValue& v)
{
    SpineColor c;
    if (!v.isString())
        return c;
    const QString t = v.toString();
    bool ok = false;
    const uint rgba = t.left(8).toUInt(&ok, 16);
    if (!ok || (t.size() != 8 && t.size() != 6))
        throw Failure{QStringLiteral("bad colour \"%1\"").arg(t)};
    // With six digits the number has no alpha byte, so red sits 16 bits up instead of 24, and
    // alpha keeps its default of 1.
    if (t.size() == 6) {
        c.r = float((rgba >> 16) & 0xFF) / 255.f;
        c.g = float((rgba >> 8) & 0xFF) / 255.f;
        c.b = float(rgba & 0xFF) / 255.f;
        return c;
    }
    c.r = float((rgba >> 24) & 0xFF) / 255.f;
    c.g = float((rgba >> 16) & 0xFF) / 255.f;
    c.b = float((rgba >> 8) & 0xFF) / 255.f;
    c.a = float(rgba & 0xFF) / 255.f;
    return c;
}

// Any curve other than the string "stepped" is played as a straight line to the next key.
bool stepped(const QJsonObject& k) { return k.value(QLatin1String("curve")).toString() == QLatin1String("stepped"); }

QJsonArray keysOf(const QJsonValue& v, const QString& what)
{
    if (!v.isArray())
        throw Failure{QStringLiteral("%1 keys must be a list").arg(what)};
    return v.toArray();
}

// Sorts one timeline's keys by time, as keyAt needs, and stretches the animation's duration to the
// last key. Taking back() as the latest time works only after the sort. The sort is stable, so
// keys with equal times keep their order from the input and the later one wins in playback.
template <typename Keys>
void sortKeys(Keys& keys, double& duration)
{
    std::stable_sort(keys.begin(), keys.end(), [](const auto& l, const auto& r) { return l.time < r.time; });
    if (!keys.empty())
        duration = std::max(duration, keys.back().time);
}

// Fills a skin from an object that maps slot names to objects of attachments. The slots must
// already be in `d`, since an unknown slot name stops the whole read.
void readSkinAttachments(SkeletonData& d, Skin& skin, const QJsonObject& slotList, AttachmentLoader* loader)
{
    for (auto s = slotList.begin(); s != slotList.end(); ++s) {
        const int slot = d.findSlot(s.key());
        if (slot < 0)
            throw Failure{QStringLiteral("skin \"%1\" names unknown slot \"%2\"").arg(skin.name(), s.key())};
        const QJsonObject atts = s.value().toObject();
        for (auto a = atts.begin(); a != atts.end(); ++a) {
            const QJsonObject o = a.value().toObject();
            const QString type = o.value(QLatin1String("type")).toString(QStringLiteral("region"));
            if (type != QLatin1String("region"))
                continue; // only region attachments are drawn
            auto att = std::make_shared<RegionAttachment>();
            // The name falls back to the entry's key and the path to the name, so an entry "head"
            // with neither is looked up in the atlas as region "head".
            att->name = o.value(QLatin1String("name")).toString(a.key());
            att->path = o.value(QLatin1String("path")).toString(att->name);
            att->x = num(o, "x", 0);
            att->y = num(o, "y", 0);
            att->rotation = num(o, "rotation", 0);
            att->scaleX = num(o, "scaleX", 1);
            att->scaleY = num(o, "scaleY", 1);
            att->width = num(o, "width", 0);
            att->height = num(o, "height", 0);
            att->color = color(o.value(QLatin1String("color")));
            QString err;
            // Without a loader the attachment stays without a region: it keeps its place and size,
            // but SkeletonAnimation::render skips it.
            if (loader && !loader->resolve(*att, &err))
                throw Failure{err};
            // If either side is missing or not positive, both are taken from the region's
            // untrimmed size. An entry with width 50 and no height, on a region of 64 x 32,
            // becomes 64 x 32.
            if (att->region && (att->width <= 0 || att->height <= 0)) {
                att->width = att->region->originalWidth;
                att->height = att->region->originalHeight;
            }
            // Stored under the entry's key, not under att->name: slots and attachment timelines
            // refer to the key, while the name only helps to find the region.
            skin.add(slot, a.key(), att);
        }
    }
}

// Offsets move listed slotList from their setup place; the rest keep their order.
std::vector<int> drawOrderFromOffsets(const SkeletonData& d, const QJsonArray& offsets)
{
    // `order` maps a place in the draw order to a slot, with -1 for a place still free. With four
    // slots and slot 0 moved by +2, place 2 takes slot 0, the rest are 1, 2 and 3, and the result
    // is 1, 2, 0, 3.
    const int n = int(d.slotList.size());
    std::vector<int> order(size_t(n), -1);
    std::vector<int> unchanged;
    int original = 0;
    for (const auto& ov : offsets) {
        const QJsonObject o = ov.toObject();
        const int slot = d.findSlot(o.value(QLatin1String("slot")).toString());
        if (slot < 0)
            throw Failure{QStringLiteral("draw order names an unknown slot")};
        // The slots passed over on the way to the listed one are those without an offset.
        // `original` only moves forward, so this relies on the entries being listed in rising slot
        // order.
        while (original < slot)
            unchanged.push_back(original++);
        const int to = slot + o.value(QLatin1String("offset")).toInt();
        // Two slots cannot share a place, and none may leave the range 0 to n - 1.
        if (to < 0 || to >= n || order[size_t(to)] != -1)
            throw Failure{QStringLiteral("draw order offset out of range")};
        order[size_t(to)] = original++;
    }
    while (original < n)
        unchanged.push_back(original++);
    // Fills the free places from the back with the remaining slots, also taken from the back,
    // which keeps their order among themselves.
    size_t u = unchanged.size();
    for (int i = n - 1; i >= 0; --i)
        if (order[size_t(i)] == -1) {
            if (u == 0)
                throw Failure{QStringLiteral("draw order offsets conflict")};
            order[size_t(i)] = unchanged[--u];
        }
    return order;
}

// Builds one animation, with bone and slot names resolved against `d`, so bones and slots must be
// complete by now. An unknown name stops the read instead of dropping the timeline. The duration
// is not read from the input: it grows to the latest key of any timeline that is kept.
Animation readAnimation(const SkeletonData& d, const QString& name, const QJsonObject& o)
{
    Animation anim;
    anim.name = name;
    const QJsonObject bones = o.value(QLatin1String("bones")).toObject();
    for (auto b = bones.begin(); b != bones.end(); ++b) {
        const int bone = d.findBone(b.key());
        if (bone < 0)
            throw Failure{QStringLiteral("animation \"%1\" names unknown bone \"%2\"").arg(name, b.key())};
        const QJsonObject tls = b.value().toObject();
        for (auto t = tls.begin(); t != tls.end(); ++t) {
            BoneTimeline tl;
            tl.bone = bone;
            // Values a key leaves out must change nothing: translation is added to the setup pose,
            // so its default is 0, while scale is multiplied, so its default is 1. A scale key
            // with only x = 2 doubles x and leaves y alone.
            double defA = 0, defB = 0;
            if (t.key() == QLatin1String("rotate"))
                tl.kind = BoneTimeline::Kind::Rotate;
            else if (t.key() == QLatin1String("translate"))
                tl.kind = BoneTimeline::Kind::Translate;
            else if (t.key() == QLatin1String("scale")) {
                tl.kind = BoneTimeline::Kind::Scale;
                defA = defB = 1;
            } else
                continue; // timelines of other kinds are not played
            for (const auto& kv : keysOf(t.value(), t.key())) {
                const QJsonObject k = kv.toObject();
                BoneTimeline::Key key;
                key.time = num(k, "time", 0);
                key.stepped = stepped(k);
                // The angle may be stored under "angle" or "value"; "angle" wins when both are
                // present. Rotation uses only `a`, and `b` stays 0.
                if (tl.kind == BoneTimeline::Kind::Rotate)
                    key.a = k.contains(QLatin1String("angle")) ? num(k, "angle", 0) : num(k, "value", 0);
                else {
                    key.a = num(k, "x", defA);
                    key.b = num(k, "y", defB);
                }
                tl.keys.push_back(key);
            }
            sortKeys(tl.keys, anim.duration);
            anim.bones.push_back(std::move(tl));
        }
    }
    const QJsonObject slotList = o.value(QLatin1String("slots")).toObject();
    for (auto s = slotList.begin(); s != slotList.end(); ++s) {
        const int slot = d.findSlot(s.key());
        if (slot < 0)
            throw Failure{QStringLiteral("animation \"%1\" names unknown slot \"%2\"").arg(name, s.key())};
        const QJsonObject tls = s.value().toObject();
        for (auto t = tls.begin(); t != tls.end(); ++t) {
            if (t.key() == QLatin1String("attachment")) {
                AttachmentTimeline tl;
                tl.slot = slot;
                for (const auto& kv : keysOf(t.value(), t.key())) {
                    const QJsonObject k = kv.toObject();
                    // A key whose name is missing or not a string gets an empty name, which hides
                    // the slot's attachment from that time on.
                    tl.keys.push_back({num(k, "time", 0), k.value(QLatin1String("name")).toString()});
                }
                sortKeys(tl.keys, anim.duration);
                // Both spellings give the same timeline. A key without a colour counts as opaque
                // white.
                anim.attachments.push_back(std::move(tl));
            } else if (t.key() == QLatin1String("color") || t.key() == QLatin1String("rgba")) {
                ColorTimeline tl;
                tl.slot = slot;
                for (const auto& kv : keysOf(t.value(), t.key())) {
                    const QJsonObject k = kv.toObject();
                    tl.keys.push_back({num(k, "time", 0), color(k.value(QLatin1String("color"))), stepped(k)});
                }
                sortKeys(tl.keys, anim.duration);
                anim.colors.push_back(std::move(tl));
            }
        }
    }
    const QJsonValue dov = o.value(QLatin1String("drawOrder"));
    // Unlike the timelines above, a draw order that is not a list is passed over without an error.
    if (dov.isArray()) {
        for (const auto& kv : dov.toArray()) {
            const QJsonObject k = kv.toObject();
            DrawOrderTimeline::Key key;
            key.time = num(k, "time", 0);
            const QJsonArray offsets = k.value(QLatin1String("offsets")).toArray();
            // Without offsets the key's order stays empty, which Animation::apply takes as a
            // return to the setup order.
            if (!offsets.isEmpty())
                key.order = drawOrderFromOffsets(d, offsets);
            anim.drawOrder.keys.push_back(std::move(key));
        }
        sortKeys(anim.drawOrder.keys, anim.duration);
    }
    return anim;
}

} // namespace

// Parses the bytes and hands the root object to the other overload. Input that does not parse, or
// whose root is not an object, gives null with the error text set.
std::shared_ptr<SkeletonData> SkeletonJson::read(const QByteArray& json, const QString& name)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (!doc.isObject()) {
        m_error = QStringLiteral("skeleton JSON is not an object: %1").arg(pe.errorString());
        return nullptr;
    }
    return read(doc.object(), name);
}

// The error text of an earlier read is cleared first, so after a successful read it is empty.
std::shared_ptr<SkeletonData> SkeletonJson::read(const QJsonObject& root, const QString& name)
{
    m_error.clear();
    auto d = std::make_shared<SkeletonData>();
    d->name = name;
    try {
        const QJsonObject sk = root.value(QLatin1String("skeleton")).toObject();
        d->width = num(sk, "width", 0);
        d->height = num(sk, "height", 0);
        const QJsonArray bones = root.value(QLatin1String("bones")).toArray();
        if (bones.isEmpty())
            throw Failure{QStringLiteral("skeleton has no bones")};
        for (const auto& bv : bones) {
            const QJsonObject b = bv.toObject();
            BoneData bd;
            bd.name = b.value(QLatin1String("name")).toString();
            // Names have to be unique because everything else refers to bones by name and findBone
            // stops at the first match.
            if (bd.name.isEmpty() || d->findBone(bd.name) >= 0)
                throw Failure{QStringLiteral("bone without a unique name")};
            const QJsonValue pv = b.value(QLatin1String("parent"));
            if (pv.isString()) {
                // The bone itself is not in the list yet, so only earlier bones can be found. That
                // keeps each parent's index below its child's, rules out cycles, and lets
                // Skeleton::updateWorldTransform work in a single pass. A bone without a parent
                // string keeps -1 and is a root.
                bd.parent = d->findBone(pv.toString());
                if (bd.parent < 0)
                    throw Failure{QStringLiteral("bone \"%1\" has unknown parent \"%2\" (parents come first)").arg(bd.name, pv.toString())};
            }
            bd.length = num(b, "length", 0);
            bd.x = num(b, "x", 0);
            bd.y = num(b, "y", 0);
            bd.rotation = num(b, "rotation", 0);
            bd.scaleX = num(b, "scaleX", 1);
            bd.scaleY = num(b, "scaleY", 1);
            d->bones.push_back(bd);
        }
        for (const auto& sv : root.value(QLatin1String("slots")).toArray()) {
            const QJsonObject s = sv.toObject();
            SlotData sd;
            sd.name = s.value(QLatin1String("name")).toString();
            // The same uniqueness rule as for bones; the order of this list is also the setup draw
            // order.
            if (sd.name.isEmpty() || d->findSlot(sd.name) >= 0)
                throw Failure{QStringLiteral("slot without a unique name")};
            sd.bone = d->findBone(s.value(QLatin1String("bone")).toString());
            if (sd.bone < 0)
                throw Failure{QStringLiteral("slot \"%1\" has an unknown bone").arg(sd.name)};
            sd.color = color(s.value(QLatin1String("color")));
            sd.attachmentName = s.value(QLatin1String("attachment")).toString();
            d->slotList.push_back(sd);
        }
        const QJsonValue skins = root.value(QLatin1String("skins"));
        // Both forms of the skins value end here. The skin called "default" goes into the list
        // like the others and is also kept apart, because Skeleton::getAttachment falls back to
        // it.
        auto addSkin = [&](const QString& skinName, const QJsonObject& slotList) {
            auto skin = std::make_shared<Skin>(skinName);
            readSkinAttachments(*d, *skin, slotList, m_loader);
            if (skinName == QLatin1String("default"))
                d->defaultSkin = skin;
            d->skins.push_back(skin);
        };
        // Skins come either as a list of objects with a name and attachments, or as one object
        // whose keys are the skin names.
        if (skins.isArray()) {
            for (const auto& sv : skins.toArray()) {
                const QJsonObject s = sv.toObject();
                addSkin(s.value(QLatin1String("name")).toString(), s.value(QLatin1String("attachments")).toObject());
            }
        } else {
            const QJsonObject so = skins.toObject();
            for (auto it = so.begin(); it != so.end(); ++it)
                addSkin(it.key(), it.value().toObject());
        }
        // This check waits until all skins are read. A setup attachment found only in a skin other
        // than the default is accepted: the slot shows nothing until Skeleton::setSkin picks a
        // skin that has it. A name found in no skin at all is an error.
        for (size_t i = 0; i < d->slotList.size(); ++i) {
            const QString& a = d->slotList[i].attachmentName;
            if (!a.isEmpty() && !(d->defaultSkin && d->defaultSkin->find(int(i), a))) {
                bool inSome = false;
                for (const auto& s : d->skins)
                    inSome = inSome || s->find(int(i), a);
                if (!inSome)
                    throw Failure{QStringLiteral("slot \"%1\" shows unknown attachment \"%2\"").arg(d->slotList[i].name, a)};
            }
        }
        const QJsonObject anims = root.value(QLatin1String("animations")).toObject();
        for (auto it = anims.begin(); it != anims.end(); ++it)
            d->animations.push_back(readAnimation(*d, it.key(), it.value().toObject()));
    } catch (const Failure& f) {
        m_error = f.text;
        return nullptr;
    }
    // Attachments point into the loader's atlas, so the data takes a share in it. With another
    // kind of loader, or none, the cast gives null and the atlas stays unset, and
    // SkeletonAnimation::render then draws nothing.
    if (auto* al = dynamic_cast<AtlasAttachmentLoader*>(m_loader))
        d->atlas = al->atlas();
    return d;
}

} // namespace platform
