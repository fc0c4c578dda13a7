/*
 * Converts rows of planar YUV to 0xffRRGGBB pixels in 16-bit fixed point. The constructor turns
 * range and matrix into factors. row() gives whole 16-pixel blocks to the AVX2 routine when the
 * processor has it and the chroma shift is 1 or 2. plainRow() finishes the rest pixel by pixel
 * with scalar copies of the same saturating, rounding operations, so both paths give the same
 * levels.
 */
#include "platform/yuv_to_rgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WAKELINE_X86_VECTORS 1
#endif

namespace wl::ff {
namespace {

// A factor in 16384ths, rounded: 1.0 becomes 16384. A factor must stay below 2, since 2 would be
// 32768, beyond int16.
std::int16_t fixedFactor(double k) { return static_cast<std::int16_t>(std::lround(k * 16384)); }

// The vector instructions' arithmetic on single 16-bit values.
int mulhrs(int a, int b) { return (a * b + 0x4000) >> 15; }
int addSaturated(int a, int b) { return std::clamp(a + b, -32768, 32767); }
int subtractSaturated(int a, int b) { return std::clamp(a - b, -32768, 32767); }
// From 64ths back to a level, clamped to 0..255: 6400 >> 6 is 100.
std::uint32_t levelOf(int v) { return static_cast<std::uint32_t>(std::clamp(v >> 6, 0, 255)); }

constexpr int kCentre = 128 << 7;  // U and V of no colour
// It is added to Y only; it reaches R, G and B because each of them starts from Y.
constexpr int kHalf = 32;          // half a level in 64ths: the results are rounded

#if WAKELINE_X86_VECTORS
// The whole blocks of 16 pixels of a row; returns the pixels done.
__attribute__((target("avx2"))) int vectorRow(const YuvToRgb& c, const std::uint8_t* y, const std::uint8_t* u,
                                               const std::uint8_t* v, std::uint32_t* out, int width, int shift) {
    const __m256i yOffset = _mm256_set1_epi16(c.yOffset), yScale = _mm256_set1_epi16(c.yScale);
    const __m256i half = _mm256_set1_epi16(kHalf), centre = _mm256_set1_epi16(kCentre);
    const __m256i vToR = _mm256_set1_epi16(c.vToR), uToG = _mm256_set1_epi16(c.uToG);
    const __m256i vToG = _mm256_set1_epi16(c.vToG), uToB = _mm256_set1_epi16(c.uToB);
    const __m256i opaque = _mm256_set1_epi16(255);
    // A shuffle mask that repeats each of the low four bytes four times, for samples that each
    // cover 4 pixels.
    const __m128i fourEach = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i Y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x)));
        // Y in 64ths, plus kHalf. For limited range, Y 235 gives (219 << 7) times 19077, about
        // 16320, plus 32, which is level 255. Y 16 gives 0, plus 32, which is level 0.
        Y = _mm256_add_epi16(_mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_slli_epi16(Y, 7), yOffset), yScale), half);
        __m128i u16, v16;  // a colour sample for each of the 16 pixels
        if (shift == 1) {
            u16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
            v16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
            u16 = _mm_unpacklo_epi8(u16, u16);
            v16 = _mm_unpacklo_epi8(v16, v16);
        } else {
            std::int32_t u4 = 0, v4 = 0;
            // memcpy reads the four sample bytes whatever their alignment.
            std::memcpy(&u4, u + x / 4, 4);
            std::memcpy(&v4, v + x / 4, 4);
            u16 = _mm_shuffle_epi8(_mm_cvtsi32_si128(u4), fourEach);
            v16 = _mm_shuffle_epi8(_mm_cvtsi32_si128(v4), fourEach);
        }
        const __m256i U = _mm256_sub_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(u16), 7), centre);
        const __m256i V = _mm256_sub_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(v16), 7), centre);
        const __m256i R = _mm256_srai_epi16(_mm256_adds_epi16(Y, _mm256_mulhrs_epi16(V, vToR)), 6);
        const __m256i G = _mm256_srai_epi16(
            _mm256_subs_epi16(_mm256_subs_epi16(Y, _mm256_mulhrs_epi16(U, uToG)), _mm256_mulhrs_epi16(V, vToG)), 6);
        __m256i B = _mm256_adds_epi16(Y, _mm256_mulhrs_epi16(U, uToB));
        // U is in 128ths of a level, so U >> 1 is U times 1 in 64ths: the whole unit that uToB
        // leaves out.
        if (c.uToBPlusOne) B = _mm256_adds_epi16(B, _mm256_srai_epi16(U, 1));
        B = _mm256_srai_epi16(B, 6);
        // Levels clamped to 0..255 and laid out as pixels; each 128-bit half
        // of a register holds pixels 0-7 or 8-15.
        const __m256i br = _mm256_packus_epi16(B, R);       // B0-7 R0-7
        const __m256i ga = _mm256_packus_epi16(G, opaque);  // G0-7 255
        const __m256i bg = _mm256_unpacklo_epi8(br, ga);
        const __m256i ra = _mm256_unpackhi_epi8(br, ga);
        const __m256i first = _mm256_unpacklo_epi16(bg, ra);   // pixels 0-3 | 8-11
        const __m256i second = _mm256_unpackhi_epi16(bg, ra);  // pixels 4-7 | 12-15
        // 0x20 joins the low halves (pixels 0-3, then 4-7) and 0x31 the high halves (8-11, then
        // 12-15), so the pixels are stored in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return x;
}
#endif

}  // namespace

YuvToRgb::YuvToRgb(bool fullRange, bool bt709) {
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double luma = fullRange ? 1.0 : 255.0 / 219.0, chroma = fullRange ? 1.0 : 255.0 / 224.0;
    // 16 levels, on the same << 7 scale as Y.
    yOffset = static_cast<std::int16_t>(fullRange ? 0 : 16 << 7);
    yScale = fixedFactor(luma);
    vToR = fixedFactor(2 * (1 - kr) * chroma);
    uToG = fixedFactor(2 * kb * (1 - kb) / kg * chroma);
    vToG = fixedFactor(2 * kr * (1 - kr) / kg * chroma);
    // Blue takes 2.02 U (BT.601, limited range), beyond what a factor can
    // hold: U itself, exact, and the rest.
    const double toB = 2 * (1 - kb) * chroma;
    // Limited-range BT.601 gives 2 × 0.886 × 255/224 ≈ 2.017, so the flag is set and uToB holds
    // 1.017. Full-range BT.601 gives 1.772, which is kept whole.
    uToBPlusOne = toB >= 1.99;
    uToB = fixedFactor(uToBPlusOne ? toB - 1 : toB);
}

bool YuvToRgb::vectorsAvailable() {
#if WAKELINE_X86_VECTORS
    // __builtin_cpu_supports is asked once, on the first call; the static keeps the answer.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

void YuvToRgb::plainRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t* out,
                        int width, int shift, int from) const {
    for (int x = from; x < width; ++x) {
        const int Y = mulhrs((y[x] << 7) - yOffset, yScale) + kHalf;
        // x >> shift picks the sample that covers pixel x; with shift 2, pixels 0-3 share sample
        // 0.
        const int U = (u[x >> shift] << 7) - kCentre;
        const int V = (v[x >> shift] << 7) - kCentre;
        const int R = addSaturated(Y, mulhrs(V, vToR));
        const int G = subtractSaturated(subtractSaturated(Y, mulhrs(U, uToG)), mulhrs(V, vToG));
        int B = addSaturated(Y, mulhrs(U, uToB));
        if (uToBPlusOne) B = addSaturated(B, U >> 1);
        out[x] = 0xff000000u | levelOf(R) << 16 | levelOf(G) << 8 | levelOf(B);
    }
}

void YuvToRgb::row(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t* out, int width,
                   int shift) const {
    int done = 0;
#if WAKELINE_X86_VECTORS
    // With another shift, or without AVX2, done stays 0 and plainRow converts the whole row.
    // Otherwise plainRow takes only the last width % 16 pixels.
    if ((shift == 1 || shift == 2) && vectorsAvailable()) done = vectorRow(*this, y, u, v, out, width, shift);
#endif
    plainRow(y, u, v, out, width, shift, done);
}

}  // namespace wl::ff
