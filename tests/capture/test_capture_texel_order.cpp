// The byte swap into the texture's order, both of its ways whatever the processor
// that runs the test (SSSE3 only where it has it): every length's tail of fewer than
// four pixels, and every byte value in every position.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture/texel_order.h"

namespace {

// The plain reference the fast ways are compared with: the first and third bytes change places,
// the second and fourth stay. 0x44332211 becomes 0x44112233.
std::uint32_t swappedByHand(std::uint32_t p)
{
    const std::uint32_t blue = p & 0xFF, green = (p >> 8) & 0xFF, red = (p >> 16) & 0xFF, fourth = p >> 24;
    return red | (green << 8) | (blue << 16) | (fourth << 24);
}

struct Way {
    const char* name;
    void (*swap)(std::uint32_t*, size_t);
    // False makes the tests skip this way before calling it, since SSSE3 instructions fault on a
    // processor that lacks them.
    bool available;
};

class TexelOrder : public ::testing::TestWithParam<Way> { };

INSTANTIATE_TEST_SUITE_P(Ways, TexelOrder,
                         ::testing::Values(Way{"Sse2", reorderForTextureSse2, true},
                                           Way{"Ssse3", reorderForTextureSsse3, processorHasSsse3()},
                                           Way{"ChosenByCpuid", reorderForTexture, true}),
                         [](const ::testing::TestParamInfo<Way>& info) { return info.param.name; });

TEST_P(TexelOrder, swapsTheFirstAndThirdByteOfEveryPixelAndTouchesNothingPastTheEnd)
{
    if (!GetParam().available)
        GTEST_SKIP() << "this processor has no SSSE3";
    // Zero, lengths below one four-pixel register, whole multiples of four, and lengths that leave
    // a tail: 1343 is 335 registers and 3 pixels.
    for (size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 1344u, 1343u, 4099u}) {
        SCOPED_TRACE(count);
        // The four extra pixels are one register's width, so a swap that rounds its length up is
        // caught writing there.
        std::vector<std::uint32_t> pixels(count + 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint32_t>(i * 0x01030507u + 0x89ABCDEFu * (i & 3));
        // The swap works in place, so the input has to be copied first.
        const std::vector<std::uint32_t> before = pixels;
        GetParam().swap(pixels.data(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(pixels[i], swappedByHand(before[i])) << "pixel " << i;
        for (size_t i = count; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], before[i]) << "past the end, pixel " << i;
    }
}

TEST_P(TexelOrder, keepsEveryByteValueInEveryPosition)
{
    if (!GetParam().available)
        GTEST_SKIP() << "this processor has no SSSE3";
    std::vector<std::uint32_t> pixels(256 * 4);
    // Each pixel carries v in one byte and 255 - v in the next, wrapping from the fourth to the
    // first. The two always differ, so a misplaced byte shows. For v = 0x12 at position 3 the
    // pixel is 0x120000ED, swapped to 0x12ED0000.
    for (std::uint32_t v = 0; v < 256; ++v)
        for (std::uint32_t at = 0; at < 4; ++at)
            pixels[v * 4 + at] = (v << (8 * at)) | ((255 - v) << (8 * ((at + 1) & 3)));
    const std::vector<std::uint32_t> before = pixels;
    GetParam().swap(pixels.data(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], swappedByHand(before[i])) << "pixel " << i;
}

} // namespace
