/*
 * Builds the tables of shares that one dimension of a downscale needs, and runs the two passes
 * that use them: blendRows mixes several source rows into one, and filterRow averages along a row.
 * buildFilter must have succeeded on a filter before either pass reads it, and releaseFilter ends
 * its use. All passes rest on one rule: the shares of an output pixel sum to 256, so a channel's
 * sum is at most 255 x 256 = 65280 and, even with 128 added for rounding, fits an unsigned 16-bit
 * lane. Each pass starts with its widest registers and hands the index x on to narrower loops,
 * which finish the row with the same arithmetic.
 */
#include "capture/area_filter.h"

#include <immintrin.h>
#include <stdlib.h>

namespace {

// Two channels at a time: each 16-bit lane holds one channel times its shares, at
// most 255 x 256, so neither lane overflows into the other.
void addShare(uint32_t pixel, uint32_t share, uint32_t& redBlue, uint32_t& alphaGreen)
{
    // Bytes 0 and 2 of the pixel, each with a clear byte above it to take the product.
    redBlue += (pixel & 0x00FF00FFu) * share;
    // Bytes 1 and 3, moved down to the same two positions first.
    alphaGreen += ((pixel >> 8) & 0x00FF00FFu) * share;
}

// Adds half of 256 to each lane, then keeps its high byte. Values 200 and 100 with shares 171 and
// 85 sum to 42700; with 128 added, the high byte is 167. The second pair already has its high
// bytes where bytes 1 and 3 belong, so it is masked without a shift.
uint32_t rounded(uint32_t redBlue, uint32_t alphaGreen)
{
    return (((redBlue + 0x00800080u) >> 8) & 0x00FF00FFu) | ((alphaGreen + 0x00800080u) & 0xFF00FF00u);
}

} // namespace

bool avx2Available()
{
    // GCC's check asks the system too (XGETBV) whether it saves the 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Both lengths must be positive, since outputLength is a divisor. The table pointers are
// overwritten without being freed, so a filter that was built before has to go through
// releaseFilter first.
bool buildFilter(AreaFilter& filter, int sourceLength, int outputLength)
{
    // Kept in the filter so that the passes test a flag for each row instead of asking the
    // processor again.
    filter.avx2 = avx2Available();
    // The ratio rounded up, plus one because a span can start and end inside a source pixel. For 5
    // to 3 that is 2 + 1 = 3, and the middle output pixel does overlap three.
    filter.taps = (sourceLength + outputLength - 1) / outputLength + 1;
    filter.first = static_cast<int*>(malloc(sizeof(int) * outputLength));
    filter.count = static_cast<int*>(malloc(sizeof(int) * outputLength));
    // Zeroed, so the entries beyond a pixel's count are shares of 0.
    filter.weights = static_cast<uint32_t*>(calloc(static_cast<size_t>(outputLength) * filter.taps, sizeof(uint32_t)));
    filter.groups = (filter.taps + 3) / 4;
    // Sixteen lanes a group: four source pixels of four channels. The zeroing matters here,
    // because filterPixels multiplies whole groups whatever the pixel's count, and a stray share
    // would mix in pixels outside the span.
    filter.lanes =
        static_cast<uint16_t*>(calloc(static_cast<size_t>(outputLength) * filter.groups * 16, sizeof(uint16_t)));
    // The tables that were allocated stay in the filter for releaseFilter; free accepts the null
    // ones.
    if (!filter.first || !filter.count || !filter.weights || !filter.lanes)
        return false;
    filter.twoTaps = true;
    // Lengths in units of 1 / outputLength source pixels: output pixel x spans
    // [x * sourceLength, (x + 1) * sourceLength), source pixel i [i * outputLength, ...).
    for (int x = 0; x < outputLength; ++x) {
        // Widened before multiplying, as the product of two lengths can exceed an int.
        const long long start = static_cast<long long>(x) * sourceLength;
        const long long end = start + sourceLength;
        const int firstSource = static_cast<int>(start / outputLength);
        // The span's end is exclusive, hence the - 1. For 4 to 2, pixel 1 spans [4, 8) and ends in
        // source pixel 7 / 2 = 3; 8 / 2 would name pixel 4, past the source.
        const int lastSource = static_cast<int>((end - 1) / outputLength);
        filter.first[x] = firstSource;
        filter.count[x] = lastSource - firstSource + 1;
        // One wider pixel rules out the two-tap pass for the whole row. A ratio below 2:1 is no
        // guarantee: 5 to 3 has a pixel that overlaps three.
        if (filter.count[x] > 2)
            filter.twoTaps = false;
        long long covered = 0;
        uint32_t given = 0;
        for (int i = firstSource; i <= lastSource; ++i) {
            const long long from = i * static_cast<long long>(outputLength);
            const long long to = from + outputLength;
            // Adds the length that source pixel i and the span have in common. The last one brings
            // the total to sourceLength, which makes the running total exactly 256.
            covered += (end < to ? end : to) - (start > from ? start : from);
            // Rounded running totals: the shares sum to 256 whatever the rounding.
            const uint32_t total = static_cast<uint32_t>((covered * 256 + sourceLength / 2) / sourceLength);
            const int tap = i - firstSource;
            // For 3 to 2, pixel 0 covers 2 and then 3 of 3 units: the totals are 171 and 256, the
            // shares 171 and 85. Pixel 1 gets 85 and 171.
            filter.weights[static_cast<size_t>(x) * filter.taps + tap] = total - given;
            // Tap 5, for example, is in group 1 at place 1, so its four lanes start at 16 + 4 = 20
            // of this pixel's lanes.
            uint16_t* lanes = filter.lanes + (static_cast<size_t>(x) * filter.groups + tap / 4) * 16 + (tap % 4) * 4;
            lanes[0] = lanes[1] = lanes[2] = lanes[3] = static_cast<uint16_t>(total - given);
            given = total;
        }
    }
    return true;
}

void releaseFilter(AreaFilter& filter)
{
    free(filter.first);
    free(filter.count);
    free(filter.weights);
    free(filter.lanes);
    // Clears the pointers, so a second release frees only nulls and the filter can be built again.
    filter = AreaFilter();
}

namespace {

// One output pixel at a time from four source pixels at a time: pixels 0 and 1 of
// a group in one register, 2 and 3 in another, a channel in each 16-bit lane.
void filterPixels(const uint32_t* source, const AreaFilter& columns, int from, int to, uint32_t* output)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    for (int x = from; x < to; ++x) {
        // Whole groups are loaded from here, so pixels beyond the span are read too, at the row's
        // end beyond the row itself. Their shares of 0 keep them out of the sum, but the memory
        // must be readable.
        const uint32_t* pixels = source + columns.first[x];
        const __m128i* shares =
            reinterpret_cast<const __m128i*>(columns.lanes + static_cast<size_t>(x) * columns.groups * 16);
        __m128i sum = zero;
        for (int g = 0; g < columns.groups; ++g) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * g));
            const __m128i low = _mm_unpacklo_epi8(four, zero), high = _mm_unpackhi_epi8(four, zero);
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(low, _mm_loadu_si128(shares + 2 * g)));
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(high, _mm_loadu_si128(shares + 2 * g + 1)));
        }
        // Each half of the register holds a partial sum of the same output pixel; this folds the
        // upper half onto the lower. The full sum is still within 65280.
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        output[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
    }
}

// Four output pixels at a time, as filterPixelPairs's two: pixels 0 and 2 in one
// register, 1 and 3 in the other, so that each lane's sums come out in order.
__attribute__((target("avx2"))) void filterPixelQuads(const uint32_t* source, const AreaFilter& columns,
                                                      int outputWidth, uint32_t* output, int& x)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const size_t stride = static_cast<size_t>(columns.groups) * 16;
    // Just the two source pixels a two-tap output pixel can need, 8 bytes.
    const auto pixels = [&](int at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns.first[at]));
    };
    const auto shares = [&](int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.lanes + at * stride));
    };
    for (; x + 4 <= outputWidth; x += 4) {
        // Output pixel x's two source pixels fill the lower 128 bits, those of x + 2 the upper.
        const __m256i a = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pixels(x), pixels(x + 2)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(pixels(x + 1), pixels(x + 3)));
        const __m256i sharesA = _mm256_inserti128_si256(_mm256_castsi128_si256(shares(x)), shares(x + 2), 1);
        const __m256i sharesB = _mm256_inserti128_si256(_mm256_castsi128_si256(shares(x + 1)), shares(x + 3), 1);
        const __m256i productsA = _mm256_mullo_epi16(a, sharesA);
        const __m256i productsB = _mm256_mullo_epi16(b, sharesB);
        // The unpacks gather the first products of neighbouring output pixels in one register and
        // the second products in another, so one addition finishes four sums, in the order x, x +
        // 1, x + 2, x + 3.
        __m256i sums =
            _mm256_add_epi16(_mm256_unpacklo_epi64(productsA, productsB), _mm256_unpackhi_epi64(productsA, productsB));
        sums = _mm256_srli_epi16(_mm256_add_epi16(sums, half), 8);
        // Packing works within each 128-bit half, leaving two pixels at the bottom of each. 0x08
        // picks quarters 0 and 2, which brings the four pixels together in the lower half.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums, zero), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + x), _mm256_castsi256_si128(packed));
    }
}

// Two output pixels at a time, each from its two source pixels (the second's share
// is 0 where it overlaps one), whose shares are the first eight lanes of its own:
// about half the work per pixel of four taps each.
void filterPixelPairs(const uint32_t* source, const AreaFilter& columns, int outputWidth, uint32_t* output)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const size_t stride = static_cast<size_t>(columns.groups) * 16;
    int x = 0;
    // Advances x past the pixels it wrote, leaving at most three for the loops below.
    if (columns.avx2)
        filterPixelQuads(source, columns, outputWidth, output, x);
    for (; x + 2 <= outputWidth; x += 2) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns.first[x]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + columns.first[x + 1]));
        const __m128i sharesA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.lanes + x * stride));
        const __m128i sharesB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.lanes + (x + 1) * stride));
        const __m128i productsA = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), sharesA);
        const __m128i productsB = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), sharesB);
        __m128i sums =
            _mm_add_epi16(_mm_unpacklo_epi64(productsA, productsB), _mm_unpackhi_epi64(productsA, productsB));
        sums = _mm_srli_epi16(_mm_add_epi16(sums, half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(output + x), _mm_packus_epi16(sums, zero));
    }
    // At most one pixel is left, when outputWidth is odd.
    filterPixels(source, columns, x, outputWidth, output);
}

} // namespace

void filterRow(const uint32_t* source, const AreaFilter& columns, int outputWidth, uint32_t* output)
{
    // The flag belongs to the filter, so every row filtered with the same columns takes the same
    // pass.
    if (columns.twoTaps)
        filterPixelPairs(source, columns, outputWidth, output);
    else
        filterPixels(source, columns, 0, outputWidth, output);
}

namespace {

// Eight pixels at a time, as blendRows's four: AVX2 unpacks and packs each 128-bit
// half on its own, so the pixels come out in order.
__attribute__((target("avx2"))) void blendEights(const uint32_t* const* sourceRows, const uint32_t* shares, int count,
                                                 int width, uint32_t* output, int& x)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    if (count == 2) {
        // A share of 256, a row taken whole, still fits the lane, and the low 16 bits that the
        // multiplication keeps are the whole product.
        const __m256i first = _mm256_set1_epi16(static_cast<short>(shares[0]));
        const __m256i second = _mm256_set1_epi16(static_cast<short>(shares[1]));
        // Loads only full groups of eight inside the width, so unlike the pass along a row it
        // reads nothing past a row's end.
        for (; x + 8 <= width; x += 8) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRows[0] + x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRows[1] + x));
            __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), first),
                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), second));
            __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), first),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), second));
            low = _mm256_srli_epi16(_mm256_add_epi16(low, half), 8);
            high = _mm256_srli_epi16(_mm256_add_epi16(high, half), 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + x), _mm256_packus_epi16(low, high));
        }
        return;
    }
    for (; x + 8 <= width; x += 8) {
        __m256i low = zero, high = zero;
        for (int k = 0; k < count; ++k) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRows[k] + x));
            const __m256i share = _mm256_set1_epi16(static_cast<short>(shares[k]));
            low = _mm256_add_epi16(low, _mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), share));
            high = _mm256_add_epi16(high, _mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), share));
        }
        low = _mm256_srli_epi16(_mm256_add_epi16(low, half), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, half), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + x), _mm256_packus_epi16(low, high));
    }
}

} // namespace

// Four pixels at a time, a channel in each 16-bit lane, with the same rounding as
// addShare and rounded: the shares of one output row are the same across it.
void blendRows(const uint32_t* const* sourceRows, const AreaFilter& rows, int y, int width, uint32_t* output)
{
    // Uses the plain weights, not the lanes: one share serves the entire row and is spread over a
    // register when needed.
    const uint32_t* shares = rows.weights + static_cast<size_t>(y) * rows.taps;
    const int count = rows.count[y];
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    int x = 0;
    // Moves x on by whole eights; the loops below take up the remaining pixels, or the full row
    // without AVX2.
    if (rows.avx2)
        blendEights(sourceRows, shares, count, width, output, x);
    if (count == 2) {
        // The commonest case, with its two shares kept in registers.
        const __m128i first = _mm_set1_epi16(static_cast<short>(shares[0]));
        const __m128i second = _mm_set1_epi16(static_cast<short>(shares[1]));
        for (; x + 4 <= width; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRows[0] + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRows[1] + x));
            __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), first),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), second));
            __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), first),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), second));
            low = _mm_srli_epi16(_mm_add_epi16(low, half), 8);
            high = _mm_srli_epi16(_mm_add_epi16(high, half), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output + x), _mm_packus_epi16(low, high));
        }
    }
    // After the two-row loop fewer than four pixels remain, so this one does work only for other
    // counts.
    for (; x + 4 <= width; x += 4) {
        __m128i low = zero, high = zero;
        for (int k = 0; k < count; ++k) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRows[k] + x));
            const __m128i share = _mm_set1_epi16(static_cast<short>(shares[k]));
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), share));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), share));
        }
        low = _mm_srli_epi16(_mm_add_epi16(low, half), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + x), _mm_packus_epi16(low, high));
    }
    // The last pixels, up to three, one by one. addShare and rounded give the same results as the
    // lanes above, so no seam shows where the loops change over.
    for (; x < width; ++x) {
        uint32_t redBlue = 0, alphaGreen = 0;
        for (int k = 0; k < count; ++k)
            addShare(sourceRows[k][x], shares[k], redBlue, alphaGreen);
        output[x] = rounded(redBlue, alphaGreen);
    }
}
