#pragma once

#include "platform/extensions/NativeExtension.h"

#include <memory>

namespace mirvo {

// The one native context and the one event dispatcher of an extension whose
// interface is static; the tag gives each extension its own pair.
template <class Tag>
struct StaticExtension {
    static std::shared_ptr<platform::NativeExtension>& context()
    {
        static std::shared_ptr<platform::NativeExtension> c;
        return c;
    }
    static platform::EventDispatcher& dispatcher()
    {
        static platform::EventDispatcher d;
        return d;
    }
};

} // namespace mirvo
