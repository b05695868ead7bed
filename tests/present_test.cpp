#include "present.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "png_writer.h"
#include "random.h"
#include "surface.h"

namespace vx {
namespace {

std::uint32_t expected_argb(const Rgb6& c) {
    return 0xFF000000u | std::uint32_t{component_8bit(c.r)} << 16 | std::uint32_t{component_8bit(c.g)} << 8 |
           std::uint32_t{component_8bit(c.b)};
}

// Rows of random indices of the mode, with stretches of indices below 16
// and stretches that mix in higher ones, so that every way through the
// conversion is taken.
Surface random_picture(ScreenMode mode, std::uint32_t seed) {
    Surface s;
    s.set_mode(mode);
    Random random(seed);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const bool low_only = (x / 16 + y) % 3 == 0;
            const float colour = random.next() * static_cast<float>(low_only ? 16 : s.colour_count());
            s.plot_pixel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(static_cast<int>(colour)));
        }
    }
    return s;
}

const char* kernel_name(PresentKernel kernel) {
    switch (kernel) {
    case PresentKernel::pairs: return "pairs";
    case PresentKernel::shuffles: return "shuffles";
    case PresentKernel::permutes: return "permutes";
    }
    return "?";
}

// Converts with a pitch wider than the surface, by every kernel this CPU
// runs and by the default one, and checks every pixel against its palette
// entry and that the padding is left alone.
void expect_converted(const Surface& s, const char* what) {
    const int pitch = s.width() + 7;
    const std::uint32_t padding = 0x12345678;
    std::vector<std::optional<PresentKernel>> kernels{std::nullopt};
    for (PresentKernel kernel : present_kernels()) kernels.emplace_back(kernel);
    for (const std::optional<PresentKernel>& kernel : kernels) {
        SCOPED_TRACE(kernel ? kernel_name(*kernel) : "default");
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(s.height()), padding);
        if (kernel) {
            convert_frame(s, out.data(), pitch, *kernel);
        } else {
            convert_frame(s, out.data(), pitch);
        }
        int wrong = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < pitch; ++x) {
                const std::uint32_t got = out[static_cast<std::size_t>(y * pitch + x)];
                const std::uint32_t want = x < s.width()
                                               ? expected_argb(s.palette()[static_cast<std::size_t>(
                                                     s.read_pixel(static_cast<float>(x), static_cast<float>(y)))])
                                               : padding;
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << std::hex << " " << got << " != " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }
}

TEST(Present, PaletteComponentsBecomeEightBits) {
    Surface s;
    s.set_mode(ScreenMode::low);
    s.set_palette_rgb(1, 63, 0, 32);
    s.set_palette_rgb(2, 1, 62, 31);
    const auto colours = palette_argb(s);
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFFFF0082u);  // 63 -> 255, 0 -> 0, 32 -> 129.52 -> 130
    EXPECT_EQ(colours[2], 0xFF04FB7Du);  // 1 -> 4.05 -> 4, 62 -> 250.95 -> 251, 31 -> 125.48 -> 125
}

TEST(Present, EveryPixelThroughItsPaletteInBothModes) {
    expect_converted(random_picture(ScreenMode::high, 1), "640 x 480");
    expect_converted(random_picture(ScreenMode::low, 2), "320 x 200");
}

// The conversion keeps what it worked out from the palette between frames;
// a palette changed in one entry, in most entries, or a change of mode must
// show in the very next frame.
TEST(Present, PaletteChangesShowInTheNextFrame) {
    Surface s = random_picture(ScreenMode::low, 3);
    expect_converted(s, "first frame");
    s.set_palette_rgb(7, 1, 2, 3);
    expect_converted(s, "one entry changed");
    s.set_palette_rgb(7, 1, 2, 3);
    s.set_palette_rgb(200, 63, 63, 0);
    s.set_palette_rgb(3, 0, 0, 63);
    expect_converted(s, "two more entries changed");
    for (int i = 0; i < 256; ++i) s.set_palette_rgb(i, i & 63, (i * 3) & 63, 63 - (i & 63));
    expect_converted(s, "whole palette changed");
    Surface high = random_picture(ScreenMode::high, 4);
    expect_converted(high, "other mode");
    expect_converted(s, "back to the first surface");
}

}  // namespace
}  // namespace vx
