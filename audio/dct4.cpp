// The 128-point DCT-IV through a 64-point complex FFT.
//
// With t[n] = (x[2n] + i x[127 - 2n]) exp(-i pi (4n + 1) / 512) and T its 64-point DFT,
// u[k] = T[k] exp(-i pi k / 128) gives X[2k] = Re u[k] and X[127 - 2k] = -Im u[k].
//
// Every complex product is the plain one, (ar br - ai bi) + i (ar bi + ai br): std::complex's
// operator* takes a slow path to handle infinities.
#include "audio/dct4.h"

#include <cmath>
#include <numbers>

namespace tovarel {
namespace {

void setTwiddle(std::array<float, 64>& re, std::array<float, 64>& im, int index, double angle, double scale = 1.0) {
    re[static_cast<std::size_t>(index)] = static_cast<float>(scale * std::cos(angle));
    im[static_cast<std::size_t>(index)] = static_cast<float>(scale * std::sin(angle));
}

} // namespace

Dct4x128::Dct4x128(float scale) {
    const double pi = std::numbers::pi;
    for (int n = 0; n < kHalf; ++n) {
        setTwiddle(pre_.re, pre_.im, n, -pi * (4 * n + 1) / (4.0 * kSize), scale);
        setTwiddle(post_.re, post_.im, n, -pi * n / kSize);
        int reversed = 0;
        for (int bit = 0; bit < 6; ++bit)
            reversed |= ((n >> bit) & 1) << (5 - bit);
        bitReversed_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(reversed);
    }
    for (int half = 1; half < kHalf; half <<= 1) {
        for (int j = 0; j < half; ++j) {
            const int m = j * (kHalf / (2 * half)); // exp(-2 pi i m / 64)
            setTwiddle(fft_.re, fft_.im, half + j, -2 * pi * m / kHalf);
        }
    }
}

void Dct4x128::transform(const float* in, float* out) const {
    float re[kHalf], im[kHalf];
    for (int n = 0; n < kHalf; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const float a = in[2 * n], b = in[kSize - 1 - 2 * n];
        re[bitReversed_[i]] = a * pre_.re[i] - b * pre_.im[i];
        im[bitReversed_[i]] = a * pre_.im[i] + b * pre_.re[i];
    }

    // Radix-2 decimation in time over the bit-reversed input, a stage at a time: butterflies
    // `half` apart, their twiddles side by side.
    for (int half = 1; half < kHalf; half <<= 1) {
        const float* wr = fft_.re.data() + half;
        const float* wi = fft_.im.data() + half;
        for (int start = 0; start < kHalf; start += 2 * half) {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (int j = 0; j < half; ++j) {
                const float tr = wr[j] * br[j] - wi[j] * bi[j];
                const float ti = wr[j] * bi[j] + wi[j] * br[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
    }

    for (int k = 0; k < kHalf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        out[2 * k] = re[k] * post_.re[i] - im[k] * post_.im[i];
        out[kSize - 1 - 2 * k] = -(re[k] * post_.im[i] + im[k] * post_.re[i]);
    }
}

} // namespace tovarel
