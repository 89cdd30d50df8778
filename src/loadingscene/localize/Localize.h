#pragma once

#include "platform/display/TextFormat.h"

#include <optional>

namespace platform {
class Label;
}

namespace mirvo::loadingscene {

// The loading scene's own label styling: one format per script, picked by
// the current language code (Myanmar, Khmer, everything else).
class Localize {
public:
    static void fixFontLocalizeLabel(platform::Label& label, const std::optional<platform::TextFormat>& formatEn = std::nullopt,
                                     const std::optional<platform::TextFormat>& formatKm = std::nullopt,
                                     const std::optional<platform::TextFormat>& formatMy = std::nullopt);
};

} // namespace mirvo::loadingscene
