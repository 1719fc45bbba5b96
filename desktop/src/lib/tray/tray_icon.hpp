#pragma once
// The tray icon's pictures (the rounded application mark, the unread dot,
// the faint flash frame), the badge rule and the flash loop.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/desktop_state.hpp"
#include "shell/platform.hpp"
#include "support/result.hpp"

namespace norvale {

inline constexpr double tray_flash_faint_opacity = 0.18;
inline constexpr std::uint32_t tray_flash_period_ms = 500;

// Clears (to transparent black) every pixel whose centre lies outside the
// rounded-corner outline of the given radius; no anti-aliasing.
void apply_rounded_corners(RgbaImage& image, double radius);

// The base bitmap: the compiled-in 32 x 32 mark, decoded and rounded once
// per process (radius min(w, h) * 0.22). A mark that does not decode stops
// the process with "tray icon decode".
const RgbaImage& base_tray_rgba();

// `base` with the unread dot (when `dot`) and the opacity applied; no PNG.
result<RgbaImage> tray_icon_pixels(const RgbaImage& base, bool dot, double opacity);

// PNG bytes of the base mark with the unread dot and opacity applied.
result<std::vector<std::uint8_t>> tray_icon_bytes(bool dot, double opacity);
result<std::vector<std::uint8_t>> tray_icon_bytes_from(const RgbaImage& base, bool dot, double opacity);

// The tray service's image: tray_icon_bytes decoded again.
result<RgbaImage> tray_icon_image(bool dot);
result<RgbaImage> tray_flash_icon_image(bool shown);

// 8-bit RGBA PNG codec.
result<std::vector<std::uint8_t>> encode_rgba_png(const RgbaImage& image);
result<RgbaImage> decode_png_to_rgba(const std::uint8_t* data, std::size_t size);

// "Norvale" for count <= 0, "Norvale (n 条未读)" up to 99, "Norvale (99+ 条未读)" above.
std::string tray_tooltip_for_count(std::int64_t count);

// The badge update: tooltip, icon with the dot exactly when count >= 1, and
// no dock badge. Steps whose tray or window is missing are skipped. Main
// thread only.
result<void> apply_unread_badge(Platform& platform, std::int64_t count);

// The flash loop. Starts a loop unless one is running (then `done` gets
// success at once). A running loop alternates the plain and the faint mark
// every 500 ms, starting with the plain one, on main-thread timers (no
// thread is blocked), until `flash_stop` is set; then `done` gets success.
// A frame that cannot be built ends the loop with that error. The loop
// leaves its last frame on the tray. Call on the main thread; `done` is
// called exactly once, on the main thread.
void start_tray_flash(Platform& platform, DesktopState& state, std::function<void(result<void>)> done);

}  // namespace norvale
