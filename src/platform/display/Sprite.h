#pragma once

// Sprite is the plain container; the name is kept for the code that expects it.
#include "platform/display/DisplayObjectContainer.h"
