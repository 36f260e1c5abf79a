// The Nellymoser decoder: 64-byte blocks to 256 16-bit mono samples, handed on block by block.
#pragma once

#include "audio/dct4.h"
#include "audio/nellymoser_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tovarel {

// The pseudo-random generator whose values choose the signs of noise-filled coefficients:
// state x 214013 + 2531011, value (state >> 16) & 0x7FFF, seeded with 1. Each decoder owns one,
// so the same stream always decodes to the same samples, whatever else runs in the process.
class NoiseSignGenerator {
public:
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_ = 1;
};

// The 23 band levels a block's header codes (a 6-bit first level, then 5-bit deltas).
std::array<std::int32_t, nellymoser::kBands> nellymoserBandLevels(const std::uint8_t* block);

// A synthesised value as a 16-bit sample: clamped to the 16-bit range, truncated toward zero,
// and 0 for a value that is not a number.
std::int16_t nellymoserSample(float value);

// Fed the Nellymoser bytes of one sound in order, in chunks of any size; every complete 64-byte
// block is decoded and its 256 samples are handed to the output (if any) at once.
class NellymoserDecoder {
public:
    // Takes each block's samples; returning false says they could not be kept.
    using Output = std::function<bool(const std::int16_t* samples, std::size_t count)>;

    // Without an output, decodes into nothing.
    explicit NellymoserDecoder(Output output = {});

    // Appends bytes; false when the output refused decoded samples.
    bool feed(const std::uint8_t* data, std::size_t size);
    // Completes a pending partial block with zero bytes and hands it on; with nothing pending it
    // gives nothing (decoding the last block again would repeat its audio). False when the output
    // refused the samples.
    bool flush();

    // Decodes one block into 256 samples, carrying the overlap to the next block.
    void decodeBlock(const std::uint8_t* block, std::int16_t* samples);

private:
    bool emitBlock();

    Output output_;
    std::array<std::uint8_t, nellymoser::kBlockBytes> block_{};
    std::size_t filled_ = 0;
    std::array<std::int16_t, nellymoser::kBlockSamples> samples_{};
    std::array<float, nellymoser::kHalfSamples / 2> overlap_{}; // carried from half-block to half-block
    NoiseSignGenerator noise_;
    Dct4x128 dct_;
};

} // namespace tovarel
