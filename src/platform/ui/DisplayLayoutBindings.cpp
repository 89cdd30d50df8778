/*
 * Teaches a LayoutBuilder to make the basic display objects from JSON. Each registration gives a
 * class name, a factory that reads positional constructor arguments from an array and, where the
 * class has keys of its own, a setter called with one key and value. A setter returns true when it
 * has taken the key and false when the key is not one of its own. The objects are reached only
 * through the one public function at the end, which hands the same builder to each helper.
 */
#include "platform/ui/LayoutBindings.h"

#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/ui/LayoutBuilder.h"

#include <QJsonArray>

namespace platform {

namespace {

void registerSprite(LayoutBuilder& builder)
{
    // One factory serves both names, so a layout asking for a DisplayObjectContainer gets a Sprite
    // too. No setter is passed, as neither name adds keys here.
    auto sprite = [](const QJsonArray&, LayoutBuilder&) -> DisplayObjectPtr { return std::make_shared<Sprite>(); };
    builder.registerClass(QStringLiteral("Sprite"), sprite);
    builder.registerClass(QStringLiteral("DisplayObjectContainer"), sprite);
}

void registerImage(LayoutBuilder& builder)
{
    // The Boolean keys default to true: "smoothing" with a value that is not a Boolean turns
    // smoothing on.
    builder.registerClass(
        QStringLiteral("Image"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr { return std::make_shared<Image>(b.texture(a.at(0))); },
        LayoutBuilder::typed<Image>([](Image& img, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("texture")) {
                img.setTexture(b.texture(v));
                // The image would otherwise keep the size it had with the previous texture.
                img.readjustSize();
            } else if (k == QLatin1String("scale9Grid"))
                img.setScale9Grid(LayoutBuilder::rect(v));
            else if (k == QLatin1String("smoothing"))
                img.setSmoothing(v.toBool(true));
            else
                return false;
            return true;
        }));
}

void registerQuad(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("Quad"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            // White stands when there are fewer than three arguments or when the third cannot be
            // read as a colour.
            QColor c = Qt::white;
            if (a.size() > 2)
                if (auto col = b.color(a.at(2)))
                    c = *col;
            // QJsonArray::at() gives an undefined value past the end, so missing sizes fall back
            // to 10: [] makes a 10 x 10 quad and [50] one of 50 x 10.
            return std::make_shared<Quad>(a.at(0).toDouble(10), a.at(1).toDouble(10), c);
        },
        LayoutBuilder::typed<Quad>([](Quad& q, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k != QLatin1String("color"))
                return false;
            // An unreadable colour leaves the quad as it was, yet the key still counts as taken.
            if (auto c = b.color(v))
                q.setColor(*c);
            return true;
        }));
}

void registerTextField(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("TextField"),
        [](const QJsonArray& a, LayoutBuilder&) -> DisplayObjectPtr {
            // Missing sizes fall back as for a quad: [200] makes a field 200 wide and 30 high.
            return std::make_shared<TextField>(a.at(0).toDouble(100), a.at(1).toDouble(30), LayoutBuilder::text(a.at(2)));
        },
        LayoutBuilder::typed<TextField>([](TextField& t, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("text"))
                t.setText(LayoutBuilder::text(v));
            else if (k == QLatin1String("wordWrap"))
                t.setWordWrap(v.toBool());
            else if (k == QLatin1String("autoScale"))
                t.setAutoScale(v.toBool());
            else {
                // Remaining keys are tried as text format keys on a copy, so a key that
                // applyTextFormat() refuses leaves the field's format untouched.
                TextFormat f = *t.format();
                if (!b.applyTextFormat(f, k, v))
                    return false;
                t.setFormat(f);
            }
            return true;
        }));
}

void registerButton(LayoutBuilder& builder)
{
    builder.registerClass(
        QStringLiteral("Button"),
        [](const QJsonArray& a, LayoutBuilder& b) -> DisplayObjectPtr {
            // The third argument is looked up only when given; a button with two arguments gets a
            // null down texture.
            return std::make_shared<Button>(b.texture(a.at(0)), LayoutBuilder::text(a.at(1)),
                                            a.size() > 2 ? b.texture(a.at(2)) : nullptr);
        },
        LayoutBuilder::typed<Button>([](Button& btn, const QString& k, const QJsonValue& v, LayoutBuilder& b) {
            if (k == QLatin1String("upTexture"))
                btn.setUpState(b.texture(v));
            else if (k == QLatin1String("downTexture"))
                btn.setDownState(b.texture(v));
            else if (k == QLatin1String("text"))
                btn.setText(LayoutBuilder::text(v));
            else if (k == QLatin1String("enabled"))
                btn.setEnabled(v.toBool(true));
            else {
                // The button may have no format yet, in which case the key is applied on top of a
                // default one.
                TextFormat f = btn.textFormat() ? *btn.textFormat() : TextFormat();
                if (!b.applyTextFormat(f, k, v))
                    return false;
                btn.setTextFormat(makeTextFormat(f));
            }
            return true;
        }));
}

} // namespace

void registerDisplayLayoutBindings(LayoutBuilder& builder)
{
    registerSprite(builder);
    registerImage(builder);
    registerQuad(builder);
    registerTextField(builder);
    registerButton(builder);
}

} // namespace platform
