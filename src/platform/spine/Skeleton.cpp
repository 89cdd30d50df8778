/*
 * Holds the pose of one skeleton and turns it into geometry. Bones carry local values that callers
 * change; updateWorldTransform combines them down the parent chain, and regionCorners and
 * regionTransform read only the stored world results. After changing a bone or the skeleton's own
 * x and y, updateWorldTransform must therefore run before either gives the new place. Attachments,
 * colours and draw order take effect without it.
 */
#include "platform/spine/Skeleton.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;

// x' = a x + b y + tx, y' = c x + d y + ty
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The right-hand operand acts on the point first, so parent * child reads from the outside in.
    // Swapping the operands gives a different transform.
    Affine operator*(const Affine& o) const // this after o
    {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
};

// Scales first, then rotates, then moves. With 90 degrees and a scale of (2, 1), the point (1, 0)
// is stretched to (2, 0) and turned to (0, 2) before x and y are added.
Affine local(double x, double y, double rotationDeg, double sx, double sy)
{
    const double cr = std::cos(rotationDeg * kDeg), sr = std::sin(rotationDeg * kDeg);
    return {cr * sx, -sr * sy, sr * sx, cr * sy, x, y};
}
} // namespace

// (a, c) is where the bone's x axis points in skeleton space, so its angle is the rotation, in the
// range -180 to 180 degrees.
double Bone::worldRotation() const { return std::atan2(c, a) / kDeg; }

// `data` must not be null. Bones and slots keep raw pointers into its lists, which m_data keeps
// alive. The draw order must have its full size before the setup pose is applied, since that
// writes it by index.
Skeleton::Skeleton(SkeletonDataPtr data) : m_data(std::move(data))
{
    for (const auto& bd : m_data->bones)
        m_bones.push_back({&bd, bd.parent});
    for (const auto& sd : m_data->slotList)
        m_slots.push_back(Slot{&sd, sd.bone, sd.color, nullptr});
    m_drawOrder.resize(m_slots.size());
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const QString& name)
{
    int i = m_data->findBone(name);
    return i < 0 ? nullptr : &m_bones[size_t(i)];
}

Slot* Skeleton::findSlot(const QString& name)
{
    int i = m_data->findSlot(name);
    return i < 0 ? nullptr : &m_slots[size_t(i)];
}

// An unknown name leaves the current skin in place. On success every slot goes back to its setup
// attachment, looked up in the new skin, so nothing from the old skin stays shown; slot colours
// and the draw order are reset with it.
bool Skeleton::setSkin(const QString& name)
{
    const Skin* skin = m_data->findSkin(name);
    if (!skin)
        return false;
    m_skin = skin;
    setSlotsToSetupPose();
    return true;
}

RegionAttachment* Skeleton::getAttachment(int slot, const QString& name) const
{
    if (m_skin)
        if (auto* a = m_skin->find(slot, name))
            return a;
    return m_data->defaultSkin ? m_data->defaultSkin->find(slot, name) : nullptr;
}

bool Skeleton::setAttachment(const QString& slotName, const QString& attachmentName)
{
    int i = m_data->findSlot(slotName);
    if (i < 0)
        return false;
    if (attachmentName.isEmpty()) {
        m_slots[size_t(i)].attachment = nullptr;
        return true;
    }
    RegionAttachment* a = getAttachment(i, attachmentName);
    if (!a)
        return false;
    m_slots[size_t(i)].attachment = a;
    return true;
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (auto& b : m_bones) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::setSlotsToSetupPose()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        s.color = s.data->color;
        s.attachment = s.data->attachmentName.isEmpty() ? nullptr : getAttachment(int(i), s.data->attachmentName);
        m_drawOrder[i] = int(i);
    }
}

void Skeleton::updateWorldTransform()
{
    // Parents come before their children in the bone list.
    for (auto& b : m_bones) {
        Affine l = local(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        // A root bone hangs from the skeleton's own position, the others from their parent's
        // finished world transform. With a parent at (10, 0) turned 90 degrees, a child at local
        // (5, 0) lands at (10, 5).
        Affine p{1, 0, 0, 1, x, y};
        if (b.parent >= 0) {
            const Bone& pb = m_bones[size_t(b.parent)];
            p = {pb.a, pb.b, pb.c, pb.d, pb.worldX, pb.worldY};
        }
        Affine w = p * l;
        b.a = w.a;
        b.b = w.b;
        b.c = w.c;
        b.d = w.d;
        b.worldX = w.tx;
        b.worldY = w.ty;
    }
}

std::vector<QPointF> Skeleton::regionCorners(int slot) const
{
    if (slot < 0 || slot >= int(m_slots.size()) || !m_slots[size_t(slot)].attachment)
        return {};
    const Slot& s = m_slots[size_t(slot)];
    const RegionAttachment& a = *s.attachment;
    const Bone& bone = m_bones[size_t(s.bone)];
    Affine att = local(a.x, a.y, a.rotation, a.scaleX, a.scaleY);
    Affine w = Affine{bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY} * att;
    const double hw = a.width / 2, hh = a.height / 2;
    std::vector<QPointF> out;
    for (auto [px, py] : {std::pair{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}})
        out.emplace_back(w.a * px + w.b * py + w.tx, w.c * px + w.d * py + w.ty);
    return out;
}

// An empty or unknown slot gives the identity transform, which looks like a valid result, so
// callers have to check the attachment themselves.
QTransform Skeleton::regionTransform(int slot) const
{
    if (slot < 0 || slot >= int(m_slots.size()) || !m_slots[size_t(slot)].attachment)
        return {};
    const Slot& s = m_slots[size_t(slot)];
    const RegionAttachment& a = *s.attachment;
    const Bone& bone = m_bones[size_t(s.bone)];
    // Picture space (y down, origin top-left) -> attachment space (y up, centred).
    Affine pic{1, 0, 0, -1, -a.width / 2, a.height / 2};
    // The factors act from right to left: picture to attachment, to bone, to skeleton, then y
    // down. For an unrotated 20 x 10 attachment at the origin, picture point (0, 0) becomes (-10,
    // 5) and ends at (-10, -5).
    Affine flip{1, 0, 0, -1, 0, 0};
    Affine w = flip * Affine{bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY} *
               local(a.x, a.y, a.rotation, a.scaleX, a.scaleY) * pic;
    // QTransform multiplies row vectors, so b and c trade places compared with Affine.
    return QTransform(w.a, w.c, w.b, w.d, w.tx, w.ty);
}

} // namespace platform
