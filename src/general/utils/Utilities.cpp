/*
 * Stateless helpers that pick random numbers and build, search or rearrange display objects. The
 * builders return a finished container that the caller still has to add to the stage. Parts of an
 * avatar are found again by the names given to them here, and its mask is redrawn by a listener
 * that stays with the picture after the builder has returned.
 */
#include "general/utils/Utilities.h"

#include "platform/display/PixelMaskContainer.h"
#include "platform/display/Quad.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/TextInput.h"

#include <QRandomGenerator>

#include <cmath>

namespace mirvo {

using namespace platform;

double Utilities::randomRange(double minNum, double maxNum)
{
    const double r = QRandomGenerator::global()->generateDouble();
    // The added 1 lets whole-number limits both come up: for 1 to 6, r = 0.99 gives floor(5.94) +
    // 1 = 6, and r = 0 gives 1.
    return std::floor(r * (maxNum - minNum + 1)) + minNum;
}

void Utilities::swapAllChildToNewParent(DisplayObjectContainer& oldParent, DisplayObjectContainer& newParent)
{
    // The count is read once, up front, because the old parent shrinks as its children move; for
    // the same reason the loop takes index 0 each time while i is the place in the new parent.
    const int n = oldParent.numChildren();
    for (int i = 0; i < n; ++i) {
        DisplayObjectPtr child = oldParent.getChildAt(0);
        if (!child)
            break;
        newParent.addChildAt(child, i);
    }
}

std::shared_ptr<Sprite> Utilities::tilingSprite(const TexturePtr& texture, std::uint32_t width, std::uint32_t height)
{
    auto box = std::make_shared<Sprite>();
    box->setMask(std::make_shared<Quad>(width, height));
    // Without a usable texture the result is an empty box that is already masked, never null; the
    // check also keeps the divisions below from dividing by zero.
    if (!texture || texture->width() <= 0 || texture->height() <= 0)
        return box;
    const int rows = int(std::ceil(height / texture->height()));
    const int cols = int(std::ceil(width / texture->width()));
    for (int k = 0; k < rows * cols; ++k) {
        auto img = std::make_shared<Image>(texture);
        // Tiles are laid row by row: with 3 columns, k = 4 lands in column 1 of row 1.
        img->setPosition((k % cols) * texture->width(), (k / cols) * texture->height());
        box->addChild(img);
    }
    return box;
}

std::shared_ptr<TextField> Utilities::getTxtBtnField(const DisplayObjectContainer& button)
{
    // The cast gives null both when the first child is no container and when the pointer is null,
    // so either case ends in nullptr.
    auto first = std::dynamic_pointer_cast<DisplayObjectContainer>(button.getChildAt(0));
    if (!first)
        return nullptr;
    for (const auto& c : first->children())
        if (auto tf = std::dynamic_pointer_cast<TextField>(c))
            return tf;
    return nullptr;
}

std::shared_ptr<Sprite> Utilities::createAvatar(const TexturePtr& frameTexture, const TexturePtr& maskTexture,
                                                const TexturePtr& defaultAvatar)
{
    auto box = std::make_shared<Sprite>();
    box->setTouchGroup(true);
    auto frame = std::make_shared<Image>(frameTexture);
    frame->setName(QStringLiteral("avatarFrame"));
    auto picture = std::make_shared<ImageLoader>();
    picture->setName(QStringLiteral("avatar"));
    picture->setSource(defaultAvatar);
    // Only a default picture narrower than the mask is stretched to the mask's size; a wider one
    // keeps its own.
    if (defaultAvatar && maskTexture && defaultAvatar->width() < maskTexture->width()) {
        picture->setWidth(maskTexture->width());
        picture->setHeight(maskTexture->height());
    }
    auto holder = std::make_shared<PixelMaskContainer>(1.0, false);
    holder->setName(QStringLiteral("avatarMask"));
    holder->setPixelMask(std::make_shared<Image>(maskTexture));
    holder->addChild(picture);
    // A picture that arrives later fills the mask with a small margin and
    // the cached composite is made again. The listener lives in the picture.
    ImageLoader* rawPicture = picture.get();
    // The holder owns the picture and the picture owns the listener, so a strong handle to either
    // in the listener would form a cycle and keep both alive.
    std::weak_ptr<PixelMaskContainer> weakHolder = holder;
    const double mw = maskTexture ? maskTexture->width() : 0, mh = maskTexture ? maskTexture->height() : 0;
    picture->addEventListener(Event::COMPLETE, [rawPicture, weakHolder, mw, mh](Event&) {
        rawPicture->setWidth(mw + 10);
        rawPicture->setHeight(mh + 10);
        if (auto h = weakHolder.lock())
            h->refresh();
    });
    box->addChild(frame);
    box->addChild(holder);
    return box;
}

void Utilities::fixInputEditor(TextInput& inputText)
{
    inputText.setEditorFactory([](TextInput& in) { return std::make_unique<TextFieldTextEditor>(in); });
}

} // namespace mirvo
