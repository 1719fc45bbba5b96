/*
 * Builds the tray icon bitmaps and drives the unread badge and the flash loop. The compiled-in PNG
 * is decoded once into RGBA and given rounded corners. Each picture copies that base, paints the
 * dot, scales alpha, then goes through a PNG encode and decode before reaching Platform.
 * apply_unread_badge sets the tooltip, then the icon, then the dock badge. start_tray_flash runs a
 * self-rescheduling FlashLoop on main-thread timers, coordinated through DesktopState's
 * flash_running and flash_stop atomics.
 */
#include "tray/tray_icon.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

#include "shell/embedded_bytes.hpp"

namespace norvale {

namespace {

// The dot's RGBA, copied over each covered pixel without blending.
constexpr std::uint8_t dot_rgba[4] = {239, 68, 68, 255};
// The dot's centre lies this far from the right edge and the top. With radius 6 (36 is 6 squared),
// a 32-pixel image gets its dot centred at (24, 8).
constexpr std::int64_t dot_inset = 8;
constexpr std::int64_t dot_radius_squared = 36;
// Corner radius as a share of the shorter side; for a 32-pixel side, 32 x 0.22 = 7.04.
constexpr double base_corner_ratio = 0.22;

// Every function that indexes rgba calls this first, so width x height x 4 bytes must be present;
// a larger buffer passes and its tail is ignored.
result<void> check_buffer(const RgbaImage& image) {
    const auto w = static_cast<std::uint64_t>(image.width);
    const auto h = static_cast<std::uint64_t>(image.height);
    // w, h < 2^32, so w * 4 * h cannot overflow 64 bits; the size_t check
    // matters on 32-bit targets.
    const std::uint64_t needed = w * 4U * h;
    if (needed > std::numeric_limits<std::size_t>::max() || needed > image.rgba.size()) {
        return fail("invalid tray icon buffer");
    }
    return success();
}

}  // namespace

void apply_rounded_corners(RgbaImage& image, double radius) {
    if (image.width == 0 || image.height == 0) {
        return;
    }
    if (!check_buffer(image)) {
        return;
    }
    const double w = image.width;
    const double h = image.height;
    // Capped at half the short side so opposite arcs never overlap; a 10 x 4 image with radius 100
    // acts as r = 2.
    const double r = std::min(radius, std::min(w, h) / 2.0);
    const double right = w - r;
    const double bottom = h - r;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Rows whose centre lies between the top and bottom arcs keep every pixel, so only the
        // corner bands are scanned.
        const double py = y + 0.5;
        if (r <= py && py <= bottom) {
            continue;
        }
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const double px = x + 0.5;
            if (r <= px && px <= right) {
                continue;
            }
            // Picks the nearest arc centre. With r = 7.04, pixel (1, 1) has centre (1.5, 1.5) and
            // distance squared 61.4 > 49.6, so it is cleared; pixel (2, 2) gives 41.2 and stays.
            const double cx = px < r ? r : right;
            const double cy = py < r ? r : bottom;
            const double dx = px - cx;
            const double dy = py - cy;
            if (dx * dx + dy * dy > r * r) {
                const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
                std::fill_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{0});
            }
        }
    }
}

result<std::vector<std::uint8_t>> encode_rgba_png(const RgbaImage& image) {
    if (auto checked = check_buffer(image); !checked) {
        return fail(checked.error());
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass, with no buffer, only reports the encoded size. The second writes into a
    // buffer of that size, and the resize after it keeps the bytes actually written.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) == 0) {
        std::string message = "png encode failed: ";
        message += png.message;
        png_image_free(&png);
        return fail(message);
    }
    std::vector<std::uint8_t> out(size);
    if (png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr) == 0) {
        std::string message = "png encode failed: ";
        message += png.message;
        png_image_free(&png);
        return fail(message);
    }
    out.resize(size);
    return out;
}

result<RgbaImage> decode_png_to_rgba(const std::uint8_t* data, std::size_t size) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        std::string message = "png decode failed: ";
        message += png.message;
        png_image_free(&png);
        return fail(message);
    }
    // Setting the format after begin_read makes libpng convert whatever the file holds to 8-bit
    // RGBA; PNG_IMAGE_SIZE then sizes the buffer for that format.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = png.width;
    image.height = png.height;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        std::string message = "png decode failed: ";
        message += png.message;
        png_image_free(&png);
        return fail(message);
    }
    return image;
}

const RgbaImage& base_tray_rgba() {
    static std::once_flag once;
    static RgbaImage base;
    // call_once makes concurrent first callers wait for the single decode, and the returned
    // reference stays valid for the whole process.
    std::call_once(once, [] {
        auto decoded = decode_png_to_rgba(embedded::tray_base_png.data(), embedded::tray_base_png.size());
        if (!decoded) {
            std::fprintf(stderr, "tray icon decode: %s\n", decoded.error().c_str());
            // A mark that does not decode cannot be recovered from, so the process stops rather
            // than hand out an empty base.
            std::abort();
        }
        base = std::move(decoded.value());
        apply_rounded_corners(base, std::min(base.width, base.height) * base_corner_ratio);
    });
    return base;
}

result<RgbaImage> tray_icon_pixels(const RgbaImage& base, bool dot, double opacity) {
    RgbaImage image = base;
    if (auto checked = check_buffer(image); !checked) {
        return fail(checked.error());
    }
    const auto w = static_cast<std::int64_t>(image.width);
    const auto h = static_cast<std::int64_t>(image.height);
    if (dot && w > 0 && h > 0) {
        // min keeps cx at 0 or above when the image is narrower than the inset. The loops only
        // visit in-range pixels, so any part of the dot past an edge is clipped.
        const std::int64_t cx = w - std::min<std::int64_t>(w, dot_inset);
        const std::int64_t cy = dot_inset;
        for (std::int64_t y = 0; y < h; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= dot_radius_squared) {
                    std::copy_n(dot_rgba, 4, image.rgba.begin() + (y * w + x) * 4);
                }
            }
        }
    }
    // NaN compares false everywhere; treat it as "no change" like 1.0.
    const double alpha_scale = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
    // Skipped at 1.0, so NaN and opacities over 1 leave alpha exactly as is. Only alpha changes:
    // 255 x 0.18 = 45.9 rounds to 46, and 3 x 0.5 = 1.5 rounds to 2.
    if (alpha_scale < 1.0) {
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        for (std::size_t i = 0; i < pixels; ++i) {
            std::uint8_t& a = image.rgba[i * 4 + 3];
            a = static_cast<std::uint8_t>(std::min<long>(std::lround(a * alpha_scale), 255));
        }
    }
    return image;
}

result<std::vector<std::uint8_t>> tray_icon_bytes_from(const RgbaImage& base, bool dot, double opacity) {
    auto pixels = tray_icon_pixels(base, dot, opacity);
    if (!pixels) {
        return fail(pixels.error());
    }
    return encode_rgba_png(pixels.value());
}

result<std::vector<std::uint8_t>> tray_icon_bytes(bool dot, double opacity) {
    return tray_icon_bytes_from(base_tray_rgba(), dot, opacity);
}

namespace {
// The round trip means the tray gets exactly what the PNG codec yields, and an encode failure
// surfaces here as well.
result<RgbaImage> decoded_tray_icon(bool dot, double opacity) {
    auto bytes = tray_icon_bytes(dot, opacity);
    if (!bytes) {
        return fail(bytes.error());
    }
    return decode_png_to_rgba(bytes->data(), bytes->size());
}
}  // namespace

result<RgbaImage> tray_icon_image(bool dot) {
    return decoded_tray_icon(dot, 1.0);
}

result<RgbaImage> tray_flash_icon_image(bool shown) {
    // Flash frames never carry the dot; the faint frame only lowers alpha.
    return decoded_tray_icon(false, shown ? 1.0 : tray_flash_faint_opacity);
}

std::string tray_tooltip_for_count(std::int64_t count) {
    if (count <= 0) {
        return "Norvale";
    }
    // Counts of 100 and up collapse to 99+; 1 through 99 are shown as they are.
    const std::string shown = count >= 100 ? std::string("99+") : std::to_string(count);
    return "Norvale (" + shown + " 条未读)";
}

result<void> apply_unread_badge(Platform& platform, std::int64_t count) {
    // Without a tray both tray steps are skipped, but the dock-badge call still runs.
    if (platform.tray_exists()) {
        // The first failing step returns its own error, and later steps are not attempted.
        if (auto set = platform.tray_set_tooltip(tray_tooltip_for_count(count)); !set) {
            return set;
        }
        auto image = tray_icon_image(count >= 1);
        if (!image) {
            return fail(image.error());
        }
        if (auto set = platform.tray_set_icon(image.value()); !set) {
            return set;
        }
    }
    // Once the tray steps succeed, this call's result is the function's answer.
    return platform.clear_dock_badge();
}

namespace {

// One flash run. Each pending timer closure holds a shared_ptr to the loop, which keeps it alive
// between turns. When a turn ends without scheduling, the last reference goes and the loop is
// freed. The loop must be owned by a shared_ptr before turn is first called, as shared_from_this
// requires.
struct FlashLoop : std::enable_shared_from_this<FlashLoop> {
    // Held by reference, so the platform and state must outlive the loop's last pending timer.
    Platform& platform;
    DesktopState& state;
    std::function<void(result<void>)> done;
    bool shown = true;

    FlashLoop(Platform& p, DesktopState& s, std::function<void(result<void>)> d)
        : platform(p), state(s), done(std::move(d)) {}

    void turn() {
        // The stop is checked at the start of each turn, so it takes effect at the next tick, up
        // to one period later. flash_running is cleared before done runs.
        if (state.flash_stop.load(std::memory_order_acquire)) {
            state.flash_running.store(false, std::memory_order_release);
            done(success());
            return;
        }
        // With no tray nothing is drawn, but the loop still reschedules itself until it is
        // stopped. A failed tray_set_icon is ignored and does not end the loop.
        if (platform.tray_exists()) {
            auto frame = tray_flash_icon_image(shown);
            if (!frame) {
                state.flash_running.store(false, std::memory_order_release);
                done(fail(frame.error()));
                return;
            }
            (void)platform.tray_set_icon(frame.value());
        }
        // The first turn draws the plain mark; every later turn draws the other frame.
        shown = !shown;
        platform.run_on_main_thread_after(std::chrono::milliseconds(tray_flash_period_ms),
                                          [self = shared_from_this()] { self->turn(); });
    }
};

}  // namespace

void start_tray_flash(Platform& platform, DesktopState& state, std::function<void(result<void>)> done) {
    bool expected = false;
    // Only the caller that flips flash_running from false to true starts a loop; any other caller
    // answers success at once.
    if (!state.flash_running.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        done(success());
        return;
    }
    // Reset only after winning the exchange. A stop set while idle would otherwise end the new
    // loop on its first turn, and resetting before the exchange could cancel a stop meant for a
    // loop already running.
    state.flash_stop.store(false, std::memory_order_release);
    // turn runs synchronously, so the first frame is on the tray before start_tray_flash returns.
    std::make_shared<FlashLoop>(platform, state, std::move(done))->turn();
}

}  // namespace norvale
