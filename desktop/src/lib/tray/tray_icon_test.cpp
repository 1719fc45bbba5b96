/*
 * Exercises the tray picture functions on known bitmaps, and the badge and flash logic against
 * FakePlatform. FakePlatform records tooltips, icons, call names and pending timers, and fires
 * timers on demand. Pixel cases sit at the edges of each shape, so an off-by-one in a radius or a
 * centre shows up as one wrong pixel.
 */
#include "tray/tray_icon.hpp"

#include <gtest/gtest.h>

#include <array>

#include "shell/fake_platform.hpp"

namespace norvale {
namespace {

// Builds the buffer pixel by pixel, to exactly w x h x 4 bytes.
RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    RgbaImage image{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) {
        image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    }
    return image;
}

// Row-major, four bytes a pixel: the same layout the code under test indexes.
std::array<std::uint8_t, 4> pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

constexpr std::array<std::uint8_t, 4> grey{40, 50, 60, 255};
constexpr std::array<std::uint8_t, 4> cleared{0, 0, 0, 0};
constexpr std::array<std::uint8_t, 4> red{239, 68, 68, 255};

// Uses radius 7.04, as base_tray_rgba does. (0, 0) and (1, 1) lie outside the arc, and (2, 2) just
// inside it: distance squared 41.2 against 49.6. (7, 7) lies past the corner band. (30, 30) and
// (29, 29) mirror (1, 1) and (2, 2) at the far corner, and the edge midpoints stay.
TEST(RoundedCorners, ThirtyTwoPixelVectors) {
    RgbaImage image = solid(32, 32, grey);
    apply_rounded_corners(image, 32 * 0.22);
    struct Case {
        std::uint32_t x, y;
        std::array<std::uint8_t, 4> want;
    };
    for (const Case& c : {Case{0, 0, cleared}, Case{7, 7, grey}, Case{1, 1, cleared}, Case{2, 2, grey},
                          // the other three corners mirror the first
                          Case{31, 0, cleared}, Case{0, 31, cleared}, Case{31, 31, cleared}, Case{30, 30, cleared},
                          Case{29, 29, grey}, Case{16, 0, grey}, Case{0, 16, grey}}) {
        EXPECT_EQ(pixel(image, c.x, c.y), c.want) << "pixel (" << c.x << ", " << c.y << ")";
    }
}

TEST(RoundedCorners, RadiusIsCappedAtHalfTheShortSideAndEmptyImagesAreLeftAlone) {
    // A 4-pixel-high image caps r at 2, so every row is in a corner band. (1, 1) is kept with
    // distance squared 0.5 < 4; (0, 3) is cleared with 4.5 > 4.
    RgbaImage image = solid(10, 4, grey);
    apply_rounded_corners(image, 100.0);  // acts as r = 2
    EXPECT_EQ(pixel(image, 0, 0), cleared);
    EXPECT_EQ(pixel(image, 0, 3), cleared);
    EXPECT_EQ(pixel(image, 9, 3), cleared);
    EXPECT_EQ(pixel(image, 1, 1), grey);
    EXPECT_EQ(pixel(image, 5, 0), grey);
    // A zero-size image returns before check_buffer and is left as it is.
    RgbaImage empty{0, 0, {}};
    apply_rounded_corners(empty, 3.0);
    EXPECT_TRUE(empty.rgba.empty());
}

TEST(TrayIcon, UnreadDotVectors) {
    // With the dot centred at (24, 8) and radius squared 36, the four points at distance exactly 6
    // are painted.
    auto dotted = tray_icon_pixels(solid(32, 32, grey), true, 1.0);
    ASSERT_TRUE(dotted.ok()) << dotted.error();
    for (auto [x, y] : {std::pair{24U, 2U}, {18U, 8U}, {30U, 8U}, {24U, 14U}, {24U, 8U}}) {
        EXPECT_EQ(pixel(*dotted, x, y), red) << "(" << x << ", " << y << ") should be red";
    }
    // One step further out, at distance 7 (49 > 36), the pixels stay untouched.
    for (auto [x, y] : {std::pair{24U, 15U}, {31U, 8U}, {17U, 8U}, {24U, 1U}}) {
        EXPECT_EQ(pixel(*dotted, x, y), grey) << "(" << x << ", " << y << ") should be untouched";
    }
    auto plain = tray_icon_pixels(solid(32, 32, grey), false, 1.0);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(pixel(*plain, 24, 8), grey);
}

TEST(TrayIcon, DotOnAnImageNarrowerThanItsInset) {
    // cx = width - min(width, 8) = 0 for a 5-pixel image; no out-of-range writes.
    auto dotted = tray_icon_pixels(solid(5, 20, grey), true, 1.0);
    ASSERT_TRUE(dotted.ok());
    // (0, 8) is the dot's centre; (4, 19) lies at distance squared 137, outside the dot.
    EXPECT_EQ(pixel(*dotted, 0, 8), red);
    EXPECT_EQ(pixel(*dotted, 4, 19), grey);
}

TEST(TrayIcon, OpacityScalesAlphaOnlyWithRoundingAndClamping) {
    struct Case {
        double opacity;
        std::uint8_t alpha_in;
        std::uint8_t alpha_out;
    };
    // 255 x 0.18 = 45.9 gives 46. lround takes halves away from zero, so 3 x 0.5 = 1.5 gives 2 and
    // 1 x 0.5 gives 1. 1.7 clamps to 1 and leaves alpha alone, and -0.3 clamps to 0.
    for (const Case& c : {Case{0.18, 255, 46}, Case{0.5, 255, 128}, Case{0.5, 1, 1}, Case{0.5, 3, 2},
                          Case{1.7, 200, 200}, Case{-0.3, 200, 0}, Case{0.0, 255, 0}, Case{1.0, 77, 77}}) {
        auto out = tray_icon_pixels(solid(2, 2, {10, 20, 30, c.alpha_in}), false, c.opacity);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(pixel(*out, 1, 1), (std::array<std::uint8_t, 4>{10, 20, 30, c.alpha_out}))
            << "opacity " << c.opacity << " alpha " << int(c.alpha_in);
    }
}

TEST(TrayIcon, InconsistentBufferIsRefused) {
    // One byte short of 32 x 32 x 4 is refused before any PNG work.
    RgbaImage bad{32, 32, std::vector<std::uint8_t>(32 * 32 * 4 - 1)};
    auto bytes = tray_icon_bytes_from(bad, false, 1.0);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(), "invalid tray icon buffer");
    // 4 x (2^32 - 1)^2 bytes far exceed the 16 given, so the check fails before the dot or opacity
    // code is reached.
    RgbaImage huge{0xFFFFFFFFU, 0xFFFFFFFFU, std::vector<std::uint8_t>(16)};
    EXPECT_EQ(tray_icon_bytes_from(huge, true, 0.5).error(), "invalid tray icon buffer");
}

TEST(TrayIcon, PngRoundTripKeepsEveryPixel) {
    // The real mark with the dot and faint alpha makes the codec carry both partial alpha and the
    // dot colour.
    auto source = tray_icon_pixels(base_tray_rgba(), true, 0.18);
    ASSERT_TRUE(source.ok());
    auto bytes = encode_rgba_png(*source);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    ASSERT_GT(bytes->size(), 8U);
    // Byte 1 of the PNG signature is 'P'.
    EXPECT_EQ((*bytes)[1], 'P');
    auto decoded = decode_png_to_rgba(bytes->data(), bytes->size());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, source->width);
    EXPECT_EQ(decoded->rgba, source->rgba);
    // Three bytes are no PNG, and the failure carries the decode prefix.
    const std::uint8_t junk[] = {1, 2, 3};
    auto broken = decode_png_to_rgba(junk, sizeof junk);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("png decode failed"), std::string::npos);
}

TEST(TrayIcon, CompiledMarkIsA32PixelDarkSquareWithRoundedCorners) {
    const RgbaImage& base = base_tray_rgba();
    ASSERT_EQ(base.width, 32U);
    ASSERT_EQ(base.height, 32U);
    // The rounding is present in the shipped bitmap: (0, 0) and (1, 1) are cleared and (2, 2) is
    // opaque.
    EXPECT_EQ(pixel(base, 0, 0), cleared);
    EXPECT_EQ(pixel(base, 1, 1), cleared);
    EXPECT_EQ(pixel(base, 2, 2)[3], 255);
    const auto corner = pixel(base, 3, 3);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 80) << "the square is dark";
    // Built once: every caller sees the same bitmap.
    EXPECT_EQ(&base_tray_rgba(), &base);
    // The service image is the base plus the dot after the PNG round trip.
    auto image = tray_icon_image(true);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(pixel(*image, 24, 8), red);
    auto faint = tray_flash_icon_image(false);
    ASSERT_TRUE(faint.ok());
    EXPECT_EQ(pixel(*faint, 24, 8)[3], 46) << "no dot while flashing, alpha 255 -> 46";
}

TEST(TrayBadge, TooltipTable) {
    struct Case {
        std::int64_t count;
        const char* tooltip;
    };
    // Covers both sides of each boundary: negatives and 0, 1, 99 and 100.
    for (const Case& c :
         {Case{0, "Norvale"}, Case{-3, "Norvale"}, Case{1, "Norvale (1 条未读)"}, Case{99, "Norvale (99 条未读)"},
          Case{100, "Norvale (99+ 条未读)"}, Case{250, "Norvale (99+ 条未读)"}}) {
        EXPECT_EQ(tray_tooltip_for_count(c.count), c.tooltip) << c.count;
    }
}

TEST(TrayBadge, UpdateSetsTooltipIconWithDotAndClearsTheDockBadge) {
    testing::FakePlatform platform;
    ASSERT_TRUE(apply_unread_badge(platform, 3).ok());
    ASSERT_EQ(platform.tooltips.size(), 1U);
    EXPECT_EQ(platform.tooltips[0], "Norvale (3 条未读)");
    ASSERT_EQ(platform.icons.size(), 1U);
    EXPECT_EQ(pixel(platform.icons[0], 24, 8), red);
    // The order tooltip, icon, dock badge is checked as part of the contract.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"tray_tooltip", "tray_icon", "clear_dock_badge"}));

    ASSERT_TRUE(apply_unread_badge(platform, 0).ok());
    EXPECT_EQ(platform.tooltips.back(), "Norvale");
    // A zero count redraws the icon without the dot.
    EXPECT_NE(pixel(platform.icons.back(), 24, 8), red);
}

TEST(TrayBadge, MissingTrayOrWindowSkipsItsStepAndFailuresCarryTheirText) {
    testing::FakePlatform no_tray;
    // Without a tray, only the dock-badge step is recorded.
    no_tray.has_tray = false;
    ASSERT_TRUE(apply_unread_badge(no_tray, 5).ok());
    EXPECT_EQ(no_tray.calls, (std::vector<std::string>{"clear_dock_badge"}));

    testing::FakePlatform no_window;
    // This FakePlatform records no clear_dock_badge call when it has no window, and the update
    // still succeeds.
    no_window.has_window = false;
    ASSERT_TRUE(apply_unread_badge(no_window, 5).ok());
    EXPECT_EQ(no_window.calls, (std::vector<std::string>{"tray_tooltip", "tray_icon"}));

    testing::FakePlatform broken;
    // The tooltip's failure text comes back unchanged, and the icon is never set.
    broken.fail_tooltip = "tooltip refused";
    auto answer = apply_unread_badge(broken, 5);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "tooltip refused");
    EXPECT_TRUE(broken.icons.empty()) << "stops at the first failure";
}

// Counts how often done ran and keeps its last result. The callback captures this, so a FlashRun
// must outlive its loop.
struct FlashRun {
    testing::FakePlatform platform;
    DesktopState state;
    int answers = 0;
    std::optional<result<void>> last;
    std::function<void(result<void>)> done() {
        return [this](result<void> r) {
            ++answers;
            last = std::move(r);
        };
    }
};

TEST(TrayFlash, AlternatesPlainAndFaintEvery500msUntilStoppedAndKeepsTheLastFrame) {
    FlashRun run;
    // The first frame is drawn synchronously, and a single 500 ms timer is left pending.
    start_tray_flash(run.platform, run.state, run.done());
    EXPECT_TRUE(run.state.flash_running.load());
    ASSERT_EQ(run.platform.icons.size(), 1U);
    // (16, 3) is opaque in the plain mark and far from the dot, so its alpha tells plain (255)
    // from faint (46).
    EXPECT_EQ(pixel(run.platform.icons[0], 16, 3)[3], 255) << "starts with the plain mark";
    ASSERT_EQ(run.platform.timers.size(), 1U);
    EXPECT_EQ(run.platform.timers[0].delay, std::chrono::milliseconds(500));
    // Each fired timer runs one turn: faint first, then plain again.
    ASSERT_TRUE(run.platform.fire_next_timer());
    ASSERT_TRUE(run.platform.fire_next_timer());
    ASSERT_EQ(run.platform.icons.size(), 3U);
    EXPECT_EQ(pixel(run.platform.icons[1], 16, 3)[3], 46);
    EXPECT_EQ(pixel(run.platform.icons[2], 16, 3)[3], 255);
    EXPECT_NE(pixel(run.platform.icons[2], 24, 8), red) << "no dot while flashing";
    EXPECT_EQ(run.answers, 0) << "the call resolves only when the flash ends";

    // The next turn sees the stop: it answers done, draws nothing and schedules no timer.
    run.state.flash_stop.store(true);
    ASSERT_TRUE(run.platform.fire_next_timer());
    EXPECT_EQ(run.answers, 1);
    EXPECT_TRUE(run.last->ok());
    EXPECT_FALSE(run.state.flash_running.load());
    EXPECT_EQ(run.platform.icons.size(), 3U) << "no restore of the badge icon";
    EXPECT_TRUE(run.platform.timers.empty());
}

TEST(TrayFlash, SecondStartWhileRunningAnswersAtOnceAndStartsNothing) {
    FlashRun run;
    start_tray_flash(run.platform, run.state, run.done());
    int second_answers = 0;
    // The second start answers synchronously and leaves the first loop's done uncalled.
    start_tray_flash(run.platform, run.state, [&](const result<void>& r) {
        EXPECT_TRUE(r.ok());
        ++second_answers;
    });
    EXPECT_EQ(second_answers, 1);
    EXPECT_EQ(run.answers, 0);
    EXPECT_EQ(run.platform.timers.size(), 1U) << "one loop only";
}

TEST(TrayFlash, StopSetWhileIdleIsResetByTheNextStart) {
    FlashRun run;
    // A stop left over while no loop runs.
    run.state.flash_stop.store(true);  // a clear while idle
    start_tray_flash(run.platform, run.state, run.done());
    // start resets the stop, so the loop draws its first frame and keeps going.
    EXPECT_FALSE(run.state.flash_stop.load());
    EXPECT_EQ(run.answers, 0);
    EXPECT_EQ(run.platform.icons.size(), 1U);
}

TEST(TrayFlash, WithoutATrayTheLoopKeepsTurningUntilStopped) {
    FlashRun run;
    run.platform.has_tray = false;
    start_tray_flash(run.platform, run.state, run.done());
    // A turn without a tray draws nothing and still reschedules.
    ASSERT_TRUE(run.platform.fire_next_timer());
    EXPECT_EQ(run.answers, 0);
    EXPECT_TRUE(run.platform.icons.empty());
    run.state.flash_stop.store(true);
    ASSERT_TRUE(run.platform.fire_next_timer());
    EXPECT_EQ(run.answers, 1);
}

TEST(TrayFlash, AFailedFrameSetIsIgnored) {
    FlashRun run;
    // A failing tray_set_icon does not end the loop: no answer comes, and the loop is still
    // running.
    run.platform.fail_icon = "tray gone";
    start_tray_flash(run.platform, run.state, run.done());
    ASSERT_TRUE(run.platform.fire_next_timer());
    EXPECT_EQ(run.answers, 0);
    EXPECT_TRUE(run.state.flash_running.load());
}

}  // namespace
}  // namespace norvale
