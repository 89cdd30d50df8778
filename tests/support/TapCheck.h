#pragma once

#include <QPointF>
#include <QStringList>

namespace platform {
class DisplayObject;
class Stage;
} // namespace platform

namespace testsupport {

// A click as a real mouse gives it: the press, a move by a pixel, another by
// two, and the release where the pointer stopped.
void click(platform::Stage& stage, QPointF at, int touchId = 11);
// The same at the middle of the object's bounds on the stage.
void click(platform::Stage& stage, const platform::DisplayObject& target, int touchId = 11);

// Every object under `root` that listens for touches and is on show (visible
// and touchable up to the stage, its middle on the screen and inside every
// clipping parent) must take a tap at its middle: the stage's hit there is
// the object or inside it. Answers those whose tap falls through to what
// holds them (no part of them takes touches) or to nothing; an object that
// something else covers is not counted.
QStringList tapsThatFallThrough(platform::Stage& stage, const platform::DisplayObject& root);

} // namespace testsupport
