// Deterministic test signals.
#include "tests/support/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovarel::testing {
namespace {

// Clamps to [-1, 1], scales to ±32767 and rounds to nearest; 0.5 gives 16383.5, which rounds away
// from zero to 16384.
std::int16_t toSample(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// Truncates the product: 0.4 s at 22050 Hz gives 8820 samples.
std::size_t sampleCount(double seconds, std::uint32_t rate) { return static_cast<std::size_t>(seconds * rate); }

} // namespace

Samples tone(double frequency, double seconds, std::uint32_t rate, double amplitude) {
    Samples out(sampleCount(seconds, rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = toSample(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return out;
}

Samples chime(double frequency, double seconds, std::uint32_t rate) {
    // Each row is a frequency ratio, a level and a decay rate per second; the higher partials are
    // quieter and die away faster.
    constexpr double kPartials[][3] = {{1.0, 0.5, 2.0}, {2.76, 0.25, 4.0}, {5.4, 0.12, 7.0}, {8.93, 0.06, 11.0}};
    Samples out(sampleCount(seconds, rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        for (const auto& [ratio, level, decay] : kPartials)
            value += level * std::exp(-decay * t) * std::sin(2 * std::numbers::pi * frequency * ratio * t);
        // The ramp t × 200 reaches 1 at 5 ms; the levels add up to 0.93, so the sum stays within
        // full scale before clamping.
        out[i] = toSample(value * std::min(1.0, t * 200)); // 5 ms attack, no click
    }
    return out;
}

Samples melody(const std::vector<int>& notes, double noteSeconds, std::uint32_t rate) {
    Samples out;
    for (const int note : notes) {
        // Equal-tempered pitch with note 69 at 440 Hz: note 81 gives 880 Hz, and note 60 about
        // 261.6 Hz.
        const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const Samples pluck = chime(frequency, noteSeconds, rate);
        // Notes are joined end to end, each with its own attack and decay.
        out.insert(out.end(), pluck.begin(), pluck.end());
    }
    return out;
}

Samples interleave(const Samples& left, const Samples& right) {
    Samples out;
    out.reserve(left.size() * 2);
    // Stops at the shorter channel, so the tail of the longer one is dropped.
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

std::vector<std::uint8_t> littleEndianBytes(const Samples& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples) {
        // Low byte first, then high byte: -2 (0xFFFE) gives FE FF.
        out.push_back(static_cast<std::uint8_t>(sample));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    return out;
}

} // namespace tovarel::testing
