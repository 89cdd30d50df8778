#pragma once

#include "platform/display/Event.h"

namespace platform {

// Something the tween clock moves forward. An animatable that is done
// dispatches REMOVE_FROM_JUGGLER and the juggler lets it go.
class Animatable : public EventDispatcher {
public:
    virtual void advanceTime(double seconds) = 0;
    // The object this animatable works on (for removal by target), or null.
    virtual const void* targetKey() const { return nullptr; }
};

} // namespace platform
