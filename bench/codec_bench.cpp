// Decoding speed of our codecs: SWF ADPCM in frames per second, Nellymoser in blocks per second.
#include "audio/nellymoser_decoder.h"
#include "audio/adpcm_decoder.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/signals.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace tovarel;

// Times SWF ADPCM decoding, with range(0) as the code size in bits (2 to 5) and range(1) as the
// channel count (1 or 2). The test sound is built and encoded once, outside the timed loop: a mono
// melody, or for stereo that melody interleaved with a chime. Each iteration then decodes every
// frame into a buffer of frames * frameBytes() bytes.
void adpcm(benchmark::State& state) {
    const auto codeBits = static_cast<unsigned>(state.range(0));
    const bool stereo = state.range(1) == 2;
    const testing::Samples left = testing::melody({60, 64, 67, 72, 76, 79}, 1.0, 44100);
    const testing::Samples input = stereo ? testing::interleave(left, testing::chime(220, 6.0, 44100)) : left;
    const auto stream = testing::encodeSwfAdpcm(input, stereo ? 2 : 1, codeBits, true);
    const AdpcmDecoder decoder(stereo, true);
    const auto frames = static_cast<std::uint32_t>(input.size() / (stereo ? 2 : 1));
    std::vector<std::uint8_t> output(frames * decoder.frameBytes());
    for (auto _ : state) {
        // A fresh reader on every iteration, so each pass decodes the stream from its first bit.
        BitReader reader(stream.bytes.data(), stream.bytes.size());
        decoder.decode(reader, frames, output.data());
        benchmark::DoNotOptimize(output.data());
    }
    // Each item is a frame, so the reported rate is frames per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * frames);
    state.SetLabel("frames");
}
BENCHMARK(adpcm)->ArgsProduct({{2, 3, 4, 5}, {1, 2}})->Unit(benchmark::kMillisecond);

void nellymoser(benchmark::State& state) {
    // Realistic headers (moderate levels) with random coefficient bits.
    std::mt19937 random(1);
    // 4096 blocks of 64 bytes, filled with seeded random bytes so every run decodes the same data.
    std::vector<std::uint8_t> blocks(64 * 4096);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<std::uint8_t>(random());
    // Each block's first byte keeps its top two bits and has its low six bits set to 30.
    for (std::size_t i = 0; i < blocks.size(); i += 64)
        blocks[i] = static_cast<std::uint8_t>((blocks[i] & 0xC0) | 30);
    std::int16_t samples[256];
    for (auto _ : state) {
        // A new decoder on each iteration, so every pass starts from the same state.
        NellymoserDecoder decoder;
        for (std::size_t i = 0; i < blocks.size(); i += 64)
            decoder.decodeBlock(blocks.data() + i, samples);
        benchmark::DoNotOptimize(samples);
    }
    // 4096 blocks per iteration, so each item is a block.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
    state.SetLabel("blocks");
}
BENCHMARK(nellymoser)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
