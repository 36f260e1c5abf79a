// The 128-point DCT-IV that Nellymoser synthesis needs, computed through a 64-point complex FFT.
#pragma once

#include <array>
#include <complex>

namespace tovarel {

// out[m] = scale * sum over k of in[k] * cos(pi / 128 * (m + 0.5) * (k + 0.5)), in O(n log n).
class Dct4x128 {
public:
    static constexpr int kSize = 128;

    explicit Dct4x128(float scale);
    void transform(const float* in, float* out) const;

private:
    static constexpr int kHalf = kSize / 2;
    std::array<std::complex<float>, kHalf> preTwiddle_;  // scale * exp(-i pi (4n + 1) / 512)
    std::array<std::complex<float>, kHalf> postTwiddle_; // exp(-i pi k / 128)
    std::array<std::complex<float>, kHalf / 2> fftTwiddle_; // exp(-2 pi i j / 64)
    std::array<std::uint8_t, kHalf> bitReversed_;
};

} // namespace tovarel
