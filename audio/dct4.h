// The 128-point DCT-IV that Nellymoser synthesis needs, computed through a 64-point complex FFT.
#pragma once

#include <array>
#include <cstdint>

namespace tovarel {

// out[m] = scale * sum over k of in[k] * cos(pi / 128 * (m + 0.5) * (k + 0.5)), in O(n log n).
class Dct4x128 {
public:
    static constexpr int kSize = 128;

    explicit Dct4x128(float scale);
    void transform(const float* in, float* out) const;

private:
    static constexpr int kHalf = kSize / 2;
    // Complex values kept as separate real and imaginary parts, so that the compiler can work on
    // several at once.
    struct Twiddles {
        std::array<float, kHalf> re, im;
    };
    Twiddles pre_;  // scale * exp(-i pi (4n + 1) / 512)
    Twiddles post_; // exp(-i pi k / 128)
    // The FFT's: for a stage of butterflies `half` apart, exp(-2 pi i j / (2 half)) at half + j
    // (the first place is not used).
    Twiddles fft_;
    std::array<std::uint8_t, kHalf> bitReversed_;
};

} // namespace tovarel
