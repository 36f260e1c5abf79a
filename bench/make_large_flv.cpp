// Writes a large FLV file: video tags (25 per second, about 20 KB each, of filler data) interleaved
// with MP3 audio tags, as a long recorded show is. Usage: make_large_flv MEGABYTES PATH
#include "core/sound_format.h"
#include "tests/support/flv_builder.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace tovarel;
    using namespace tovarel::testing;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MEGABYTES PATH\n", argv[0]);
        return 2;
    }
    const long megabytes = std::strtol(argv[1], nullptr, 10);
    if (megabytes <= 0)
        return 2;
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({57, 60, 64, 69, 64, 60}, 0.5, 44100), 44100, 2, 128));
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 3, true, true);
    constexpr double kFrameMs = 1152 * 1000.0 / 44100;
    constexpr std::uint32_t kVideoMs = 40;
    Bytes filler(20'000);
    std::uint32_t state = 1;
    for (auto& byte : filler) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    filler[0] = 0x22; // an inter frame of Sorenson H.263 video

    FlvBuilder flv;
    std::size_t audioFrame = 0;
    for (std::uint32_t videoMs = 0; flv.bytes().size() < (static_cast<std::size_t>(megabytes) << 20); videoMs += kVideoMs) {
        flv.video(filler, videoMs);
        while (audioFrame * kFrameMs < videoMs + kVideoMs) {
            flv.audio(mp3, frames[audioFrame % frames.size()], static_cast<std::uint32_t>(audioFrame * kFrameMs));
            ++audioFrame;
        }
    }
    return writeFile(argv[2], flv.bytes()) ? 0 : 1;
}
