// A large plain movie for benchmarks.
#include "bench/large_movie.h"

#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"

namespace tovarel::bench {

// Cycles through the MP3 frames of one short melody, putting three in each SoundStreamBlock to
// match the 3 * 576 samples the stream head announces. Each block is followed by a ShowFrame,
// counted as two bytes. The running size covers only these tags, so the loop stops at the first
// block that brings it to `bytes` or more. A `bytes` of 0 gives no blocks.
testing::SwfBuilder largeMp3StreamMovie(std::size_t bytes) {
    using namespace testing;
    const Bytes mp3 = encodeMp3(melody({60, 64, 67, 72, 67, 64}, 0.5, 22050), 22050, 1, 64);
    const std::vector<Bytes> frames = splitMp3Frames(mp3);
    constexpr std::uint16_t kSamplesPerBlock = 3 * 576;
    SwfBuilder movie;
    movie.add(streamHeadTag(soundFormatByte(SoundFormat::Mp3, 2, true, false), kSamplesPerBlock));
    std::size_t size = 0;
    for (std::size_t i = 0; size < bytes; ++i) {
        Bytes block;
        for (std::size_t k = 0; k < 3; ++k)
            appendBytes(block, frames[(i * 3 + k) % frames.size()]);
        const Bytes blockTag = mp3StreamBlockTag(kSamplesPerBlock, block);
        movie.add(blockTag).add(tag(SwfTag::ShowFrame, {}));
        size += blockTag.size() + 2;
    }
    return movie.add(tag(SwfTag::End, {}));
}

} // namespace tovarel::bench
