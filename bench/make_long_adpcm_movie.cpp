// Writes a small zlib-compressed movie whose single event sound is a very long ADPCM sound: mono,
// 44100 Hz, 2-bit codes, all of its bits zero (a valid signal: each packet climbs from silence),
// MEBIBYTES MiB of 16-bit samples once decoded. Zero bytes compress about a thousand to one, so
// 1024 MiB of sound (3 h 23 min) is a movie of about 130 KB with a 128 MiB image.
// Usage: make_long_adpcm_movie MEBIBYTES PATH
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace tovarel;
    using namespace tovarel::testing;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MEBIBYTES PATH\n", argv[0]);
        return 2;
    }
    const long mebibytes = std::strtol(argv[1], nullptr, 10);
    // 512 Ki frames of 16-bit mono per MiB; the frame count must fit DefineSound's 32-bit field.
    constexpr std::uint64_t kFramesPerMebibyte = (std::uint64_t{1} << 20) / 2;
    if (mebibytes <= 0 || static_cast<std::uint64_t>(mebibytes) * kFramesPerMebibyte > UINT32_MAX) {
        std::fprintf(stderr, "%s: MEBIBYTES must be 1 to %llu\n", argv[0],
                     static_cast<unsigned long long>(UINT32_MAX / kFramesPerMebibyte));
        return 2;
    }
    const std::uint64_t frames = static_cast<std::uint64_t>(mebibytes) * kFramesPerMebibyte;

    // The code size field (0: 2-bit codes), then whole packets of 4096 frames: a 16-bit initial
    // sample and a 6-bit step index, then one 2-bit code for each further frame.
    constexpr std::uint64_t kPacketFrames = 4096;
    constexpr std::uint64_t kPacketBits = 16 + 6 + (kPacketFrames - 1) * 2;
    const std::uint64_t bits = 2 + frames / kPacketFrames * kPacketBits;
    Bytes sound = defineSoundTag(1, soundFormatByte(SoundFormat::Adpcm, 3, true, false),
                                 static_cast<std::uint32_t>(frames), Bytes((bits + 7) / 8, 0));

    SwfBuilder movie;
    movie.add(sound).add(tag(SwfTag::ShowFrame, {})).add(tag(SwfTag::End, {}));
    sound = Bytes();
    return writeFile(argv[2], movie.build(SwfCompression::Zlib)) ? 0 : 1;
}
