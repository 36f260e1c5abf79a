// The 128-point DCT-IV through a 64-point complex FFT.
//
// With t[n] = (x[2n] + i x[127 - 2n]) exp(-i pi (4n + 1) / 512) and T its 64-point DFT,
// u[k] = T[k] exp(-i pi k / 128) gives X[2k] = Re u[k] and X[127 - 2k] = -Im u[k].
#include "audio/dct4.h"

#include <cmath>
#include <numbers>

namespace tovarel {
namespace {

// The plain product: std::complex's operator* takes a slow path to handle infinities.
std::complex<float> multiply(std::complex<float> a, std::complex<float> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

} // namespace

Dct4x128::Dct4x128(float scale) {
    const double pi = std::numbers::pi;
    for (int n = 0; n < kHalf; ++n) {
        const double pre = -pi * (4 * n + 1) / (4.0 * kSize);
        preTwiddle_[static_cast<std::size_t>(n)] = {static_cast<float>(scale * std::cos(pre)), static_cast<float>(scale * std::sin(pre))};
        const double post = -pi * n / kSize;
        postTwiddle_[static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(post)), static_cast<float>(std::sin(post))};
        int reversed = 0;
        for (int bit = 0; bit < 6; ++bit)
            reversed |= ((n >> bit) & 1) << (5 - bit);
        bitReversed_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(reversed);
    }
    for (int j = 0; j < kHalf / 2; ++j) {
        const double angle = -2 * pi * j / kHalf;
        fftTwiddle_[static_cast<std::size_t>(j)] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
}

void Dct4x128::transform(const float* in, float* out) const {
    std::array<std::complex<float>, kHalf> z;
    for (int n = 0; n < kHalf; ++n)
        z[bitReversed_[static_cast<std::size_t>(n)]] =
            multiply({in[2 * n], in[kSize - 1 - 2 * n]}, preTwiddle_[static_cast<std::size_t>(n)]);

    // Radix-2 decimation in time over the bit-reversed input.
    for (int length = 2; length <= kHalf; length <<= 1) {
        const int half = length / 2;
        const int stride = kHalf / length;
        for (int start = 0; start < kHalf; start += length) {
            for (int j = 0; j < half; ++j) {
                const std::complex<float> w = fftTwiddle_[static_cast<std::size_t>(j * stride)];
                std::complex<float>& a = z[static_cast<std::size_t>(start + j)];
                std::complex<float>& b = z[static_cast<std::size_t>(start + j + half)];
                const std::complex<float> t = multiply(w, b);
                b = a - t;
                a += t;
            }
        }
    }

    for (int k = 0; k < kHalf; ++k) {
        const std::complex<float> u = multiply(z[static_cast<std::size_t>(k)], postTwiddle_[static_cast<std::size_t>(k)]);
        out[2 * k] = u.real();
        out[kSize - 1 - 2 * k] = -u.imag();
    }
}

} // namespace tovarel
