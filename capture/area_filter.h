// Scaling an image down by area: each output pixel is the average of the source
// pixels it overlaps, each weighted by its share of the overlap, per channel of a
// 32-bit pixel. Separable: the source rows of one output row are blended first
// (blendRows), then that row is filtered along (filterRow).
#pragma once

#include <stdint.h>

// How each pixel of a scaled row (or column) averages the source pixels it
// overlaps, each by its share of the overlap in 256ths. The shares of one pixel sum
// to exactly 256, so a flat area keeps its colour exactly.
struct AreaFilter {
    int* first = nullptr;        // per output pixel: its first source pixel
    int* count = nullptr;        // per output pixel: how many source pixels it overlaps
    uint32_t* weights = nullptr; // per output pixel: `taps` entries
    int taps = 0;
    // The same shares for filterRow: per output pixel, groups of four, each share
    // four times over (one per channel), the unused ones 0.
    uint16_t* lanes = nullptr;
    int groups = 0;
    // No output pixel overlaps more than two source pixels, as for every ratio up to
    // 2:1 whose pixels line up (3:2, 2:1): filterRow then takes a pass of its own.
    bool twoTaps = false;
    // The passes take AVX2's 256-bit registers, twice SSE2's pixels an instruction,
    // where the processor and the system have them (buildFilter finds out); the
    // texels are the same either way.
    bool avx2 = false;
};

// Whether this processor and system run AVX2.
bool avx2Available();

// For one dimension, sourceLength pixels down to outputLength (not more). Returns
// false when the tables cannot be allocated; releaseFilter frees them either way.
bool buildFilter(AreaFilter& filter, int sourceLength, int outputLength);
void releaseFilter(AreaFilter& filter);

// Output row y of `rows` from the source rows it overlaps, each `width` pixels:
// sourceRows[k] is source row rows.first[y] + k.
void blendRows(const uint32_t* const* sourceRows, const AreaFilter& rows, int y, int width, uint32_t* output);

// One row of `columns`' source length into outputWidth pixels. The source is read
// up to 4 x columns.groups pixels past its end (their shares are 0), so it must
// have them. Whichever pass it takes, each channel is the same exact sum of shares
// times pixels, rounded the same way.
void filterRow(const uint32_t* source, const AreaFilter& columns, int outputWidth, uint32_t* output);
