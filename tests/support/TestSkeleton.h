/*
 * Supplies one skeleton in three matching pieces: the JSON description, the atlas text and the
 * page picture. Attachments in the JSON find their region by name, or by path where one is given,
 * and the atlas gives the rectangle of that region on the page. Names, sizes and positions must
 * therefore be changed in all three together.
 */
#pragma once

// A small skeleton for tests: a body with an arm that waves, a hat that
// appears, a colour fade, a draw-order swap and a second skin. Its page is a
// 128 x 64 picture with four coloured regions.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>

namespace testsupport {

inline QByteArray testSkeletonJson()
{
    // The hat slot starts without an attachment and gets one at 0.5 s of "walk". The body's scale
    // is stepped, so it holds 1 until 1 s and then jumps to 2. At that same second the body moves
    // two places in the draw order, from body, arm, hat to arm, hat, body.
    return R"({
  "skeleton": {"width": 80, "height": 100},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10},
    {"name": "arm", "parent": "body", "x": 20, "rotation": 90, "length": 30}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "arm", "bone": "arm", "attachment": "arm"},
    {"name": "hat", "bone": "body", "color": "ffffffff"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"x": 0, "y": 30, "width": 40, "height": 60}},
      "arm": {"arm": {"x": 15, "width": 30, "height": 10}},
      "hat": {"hat": {"y": 70, "width": 30, "height": 20}}
    },
    "red": {
      "arm": {"arm": {"path": "arm_red", "x": 15, "width": 30, "height": 10}}
    }
  },
  "animations": {
    "wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}, {"time": 1, "angle": 0}]}}
    },
    "walk": {
      "bones": {
        "body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 100, "y": 0}],
                 "scale": [{"time": 0, "x": 1, "y": 1, "curve": "stepped"}, {"time": 1, "x": 2, "y": 2}]}
      },
      "slots": {
        "hat": {"attachment": [{"time": 0.5, "name": "hat"}],
                "color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "ff000000"}]}
      },
      "drawOrder": [{"time": 1, "offsets": [{"slot": "body", "offset": 2}]}]
    }
  }
})";
}

inline QString testSkeletonAtlas()
{
    // The regions use both notations, xy with size and the single bounds line. The hat is rotated:
    // its size is given upright as 30 x 20, but it takes up 20 x 30 on the page.
    return QStringLiteral("\nhero.png\nsize: 128,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                          "body\n  rotate: false\n  xy: 0, 0\n  size: 40, 60\n  orig: 40, 60\n  offset: 0, 0\n  index: -1\n"
                          "arm\n  rotate: false\n  xy: 40, 0\n  size: 30, 10\n"
                          "arm_red\n  bounds: 40, 10, 30, 10\n"
                          "hat\n  rotate: true\n  xy: 80, 0\n  size: 30, 20\n");
}

inline QImage testSkeletonPage()
{
    QImage img(128, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Each region has its own flat colour, so a drawn pixel tells which one it came from.
    p.fillRect(0, 0, 40, 60, QColor(60, 120, 220));
    p.fillRect(40, 0, 30, 10, QColor(240, 200, 40));
    p.fillRect(40, 10, 30, 10, QColor(220, 40, 40));
    p.fillRect(80, 0, 20, 30, QColor(40, 180, 80)); // stored turned: 20 wide, 30 high
    return img;
}

} // namespace testsupport
