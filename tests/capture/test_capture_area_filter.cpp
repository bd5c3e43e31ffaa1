// The area filter's shares against each source pixel's overlap with each output
// pixel, worked out here in double precision; and its vector code against the
// arithmetic it stands for: per channel, the shares of each output pixel times the
// source pixels it overlaps, rounded to eight bits after the rows are blended and
// again after the row is filtered, with SSE2's registers and AVX2's alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "capture/area_filter.h"

namespace {

struct Scaling {
    const char* name;
    int sourceWidth, sourceHeight, outputWidth, outputHeight;
};

class AreaFilterScalings : public ::testing::TestWithParam<Scaling> {
protected:
    void TearDown() override
    {
        releaseFilter(columns);
        releaseFilter(rows);
    }
    AreaFilter columns, rows;
};

INSTANTIATE_TEST_SUITE_P(SourceToOutput, AreaFilterScalings,
                         ::testing::Values(Scaling{"supersampled2016x2240", 2016, 2240, 1344, 1493},
                                           // Two source pixels an output pixel, lined up: the pass of pairs.
                                           Scaling{"halved2688x3200", 2688, 3200, 1344, 1600},
                                           Scaling{"halvedToAnOddWidth10x4", 10, 4, 5, 2},
                                           Scaling{"justOver1345x1601", 1345, 1601, 1344, 1600},
                                           // More than four taps: two groups of shares per pixel.
                                           Scaling{"fiveFold6721x41", 6721, 41, 1343, 7},
                                           // Odd output widths end on a pixel of its own.
                                           Scaling{"oddWidths7x5", 7, 5, 3, 2}, Scaling{"oneColumn9x9", 9, 9, 1, 1},
                                           // Shares that are no multiple of a 256th, each side of a half.
                                           Scaling{"sevenToThree7x11", 7, 11, 3, 7}),
                         [](const ::testing::TestParamInfo<Scaling>& info) { return info.param.name; });

std::uint32_t channel(std::uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// Each output pixel's shares are the overlaps of the source pixels under it, in
// 256ths of the pixel: over exactly the source pixels it overlaps, each within a
// 256th of its exact value, and rounded so that no running total of them is more
// than half a 256th from the exact one.
std::string differencesFromExactShares(const AreaFilter& filter, int sourceLength, int outputLength)
{
    const double scale = static_cast<double>(sourceLength) / outputLength; // source pixels per output pixel
    char text[160];
    for (int x = 0; x < outputLength; ++x) {
        const double start = x * scale, end = (x + 1) * scale;
        std::vector<double> exact;
        int first = -1;
        for (int i = std::max(0, static_cast<int>(start) - 2); i < std::min(sourceLength, static_cast<int>(end) + 3);
             ++i) {
            const double overlap = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
            if (overlap <= 1e-9)
                continue;
            if (first < 0)
                first = i;
            exact.push_back(overlap / scale * 256.0);
        }
        if (filter.first[x] != first || filter.count[x] != static_cast<int>(exact.size())) {
            std::snprintf(text, sizeof text, "pixel %d takes %d source pixels from %d; it overlaps %d from %d", x,
                          filter.count[x], filter.first[x], static_cast<int>(exact.size()), first);
            return text;
        }
        double exactTotal = 0.0;
        long total = 0;
        for (size_t k = 0; k < exact.size(); ++k) {
            const long share = filter.weights[static_cast<size_t>(x) * filter.taps + k];
            exactTotal += exact[k];
            total += share;
            if (std::fabs(share - exact[k]) >= 1.0 || std::fabs(total - exactTotal) > 0.5 + 1e-9) {
                std::snprintf(text, sizeof text,
                              "pixel %d's share of source pixel %d is %ld, exactly %.4f; the running total %ld, "
                              "exactly %.4f",
                              x, first + static_cast<int>(k), share, exact[k], total, exactTotal);
                return text;
            }
        }
    }
    return "";
}

TEST_P(AreaFilterScalings, shareEachOutputPixelAmongTheSourcePixelsItOverlapsByTheirOverlap)
{
    const Scaling& s = GetParam();
    ASSERT_TRUE(buildFilter(columns, s.sourceWidth, s.outputWidth));
    ASSERT_TRUE(buildFilter(rows, s.sourceHeight, s.outputHeight));
    EXPECT_EQ(differencesFromExactShares(columns, s.sourceWidth, s.outputWidth), "") << "along a row";
    EXPECT_EQ(differencesFromExactShares(rows, s.sourceHeight, s.outputHeight), "") << "down a column";
}

TEST_P(AreaFilterScalings, giveEachChannelItsRoundedShareWeightedSumAndKeepFlatColoursExactly)
{
    const Scaling& s = GetParam();
    ASSERT_TRUE(buildFilter(columns, s.sourceWidth, s.outputWidth));
    ASSERT_TRUE(buildFilter(rows, s.sourceHeight, s.outputHeight));
    // Which pass filterRow takes: pairs where no pixel overlaps three.
    const bool halvedOrLess = s.sourceWidth <= 2 * s.outputWidth && s.sourceWidth % s.outputWidth == 0;
    if (halvedOrLess || std::string(s.name) == "supersampled2016x2240")
        EXPECT_TRUE(columns.twoTaps);
    if (std::string(s.name) == "fiveFold6721x41" || std::string(s.name) == "oddWidths7x5")
        EXPECT_FALSE(columns.twoTaps);
    for (const AreaFilter* filter : {&columns, &rows}) {
        const int sourceLength = filter == &columns ? s.sourceWidth : s.sourceHeight;
        const int outputLength = filter == &columns ? s.outputWidth : s.outputHeight;
        for (int x = 0; x < outputLength; ++x) {
            std::uint32_t sum = 0;
            for (int k = 0; k < filter->count[x]; ++k)
                sum += filter->weights[static_cast<size_t>(x) * filter->taps + k];
            ASSERT_EQ(sum, 256u) << "pixel " << x;
            ASSERT_LE(filter->count[x], filter->taps);
            ASSERT_LE(filter->first[x] + filter->count[x], sourceLength);
        }
    }

    // Both instruction sets where the processor has AVX2: the same texels.
    std::vector<bool> avx2 = {false};
    if (avx2Available())
        avx2.push_back(true);
    else
        std::printf("this processor has no AVX2: only the SSE2 passes are tested\n");
    std::mt19937 random(20261222);
    for (const bool wide : avx2)
        for (const bool flat : {false, true}) {
            columns.avx2 = rows.avx2 = wide;
            SCOPED_TRACE(std::string(wide ? "AVX2, " : "SSE2, ") + (flat ? "a flat colour" : "random pixels"));
            std::vector<std::uint32_t> source(static_cast<size_t>(s.sourceWidth) * s.sourceHeight);
            for (std::uint32_t& pixel : source)
                pixel = flat ? 0xC07F01FEu : static_cast<std::uint32_t>(random());
            // filterRow reads up to 4 x groups pixels past the row.
            std::vector<std::uint32_t> blended(s.sourceWidth + 4 * columns.groups, 0xFFFFFFFFu);
            std::vector<std::uint32_t> output(s.outputWidth);
            std::vector<const std::uint32_t*> taps(rows.taps);
            std::string report;
            for (int y = 0; y < s.outputHeight && report.empty(); ++y) {
                for (int k = 0; k < rows.count[y]; ++k)
                    taps[k] = &source[static_cast<size_t>(rows.first[y] + k) * s.sourceWidth];
                blendRows(taps.data(), rows, y, s.sourceWidth, blended.data());
                filterRow(blended.data(), columns, s.outputWidth, output.data());
                for (int x = 0; x < s.outputWidth && report.empty(); ++x) {
                    std::uint32_t expected = 0;
                    for (int c = 0; c < 4; ++c) {
                        std::uint32_t along = 0;
                        for (int j = 0; j < columns.count[x]; ++j) {
                            const int column = columns.first[x] + j;
                            std::uint32_t down = 0;
                            for (int k = 0; k < rows.count[y]; ++k)
                                down +=
                                    rows.weights[static_cast<size_t>(y) * rows.taps + k] * channel(taps[k][column], c);
                            along += columns.weights[static_cast<size_t>(x) * columns.taps + j] * ((down + 128) >> 8);
                        }
                        expected |= ((along + 128) >> 8) << (8 * c);
                    }
                    if (flat)
                        expected = 0xC07F01FEu;
                    if (output[x] != expected) {
                        char text[96];
                        std::snprintf(text, sizeof text, "pixel (%d, %d) is %08x, expected %08x", x, y, output[x],
                                      expected);
                        report = text;
                    }
                }
            }
            EXPECT_EQ(report, "");
        }
}

} // namespace
