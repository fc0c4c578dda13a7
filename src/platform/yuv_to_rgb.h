#pragma once
// Rows of planar 8-bit YUV whose colour samples each cover 2 or 4 pixels
// across (4:2:0 and 4:2:2, DV's 4:1:1) to RGB32 pixels (0xffRRGGBB): the
// pictures of nearly every video the player shows. Private to the picture
// conversion (picture_conversion.h).
//
// The arithmetic is 16-bit fixed point, the same in the vector code (AVX2,
// where the processor has it; 16 pixels at a time) and in the plain code, so
// that a picture is the same whichever converts it. Every channel is within
// one level of the exact conversion formula, rounded, for every Y, U and V.
//
// The fixed point: a value v of 0..255 enters as v << 7; a factor k below 2
// as round(k * 2^14); their product, rounded to 16 bits as the vector
// multiply does ((a * b + 2^14) >> 15), is k * v in 64ths of a level.
#include <cstdint>

namespace wl::ff {

class YuvToRgb {
public:
    // The colour of limited-range ("TV", Y 16..235) or full-range (JPEG)
    // pictures, with the matrix of BT.601 or of BT.709.
    YuvToRgb(bool fullRange, bool bt709);

    // Converts one row of `width` pixels; `u` and `v` hold a sample for every
    // 1 << chromaShift pixels (the last one may cover fewer). The vector code
    // takes chromaShift 1 and 2, the plain code any.
    void row(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t* out, int width,
             int chromaShift) const;

    // The same, pixel by pixel from `from` on, without vector instructions.
    void plainRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t* out, int width,
                  int chromaShift, int from = 0) const;

    // Whether row() uses vector instructions on this processor.
    static bool vectorsAvailable();

    // The factors, public for the vector code.
    std::int16_t yOffset = 0;  // 16 << 7 for limited range, 0 for full range
    std::int16_t yScale = 0;   // luma: 255 / 219 (limited range), 1 (full range)
    std::int16_t vToR = 0, uToG = 0, vToG = 0, uToB = 0;
    bool uToBPlusOne = false;  // the factor from U to blue is 2 or more: uToB holds it less 1
};

}  // namespace wl::ff
