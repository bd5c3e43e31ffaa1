/*
 * Exchanges bits 0-7 with bits 16-23 of each pixel, four pixels at a time with SSE2, then the
 * remainder singly.
 */
#include "texel_order.h"

#include <emmintrin.h>

void reorderForTexture(uint32_t* pixels, size_t count)
{
    const __m128i greenAndFourth = _mm_set1_epi32(0xFF00FF00);
    const __m128i lowByte = _mm_set1_epi32(0x000000FF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(at);
        const __m128i redDown = _mm_and_si128(_mm_srli_epi32(p, 16), lowByte);
        const __m128i blueUp = _mm_slli_epi32(_mm_and_si128(p, lowByte), 16);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, greenAndFourth), _mm_or_si128(redDown, blueUp)));
    }
    // With count 7, the loop above took pixels 0 to 3 and this one takes 4 to 6.
    for (; i < count; ++i) {
        const uint32_t p = pixels[i];
        // 0x11223344 becomes 0x11443322.
        pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}
