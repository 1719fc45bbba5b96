#pragma once
// Files compiled into the executable by the build's embedding tool.

#include <cstdint>
#include <span>

namespace norvale::embedded {

// The 32 x 32 RGBA application mark of the tray (desktop/icons/32x32.png).
extern const std::span<const std::uint8_t> tray_base_png;

}  // namespace norvale::embedded
