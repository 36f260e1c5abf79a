// Decodes every ADPCM or Nellymoser audio tag of an FLV file to 16-bit PCM written to a file
// (/dev/null for timing): our side of the comparison with `ffmpeg -i long.flv -f s16le`.
#include "audio/nellymoser_decoder.h"
#include "core/sound_format.h"
#include "platform/file.h"
#include "audio/adpcm_decoder.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/swf_builder.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    using namespace tovarel;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.flv OUTPUT.s16le\n", argv[0]);
        return 2;
    }
    const auto tags = testing::flvAudioTags(testing::readFile(argv[1]));
    platform::File out = platform::File::createAlways(argv[2]);
    NellymoserDecoder nellymoser([&out](const std::int16_t* s, std::size_t n) { return out.write(s, n * 2); });
    std::vector<std::uint8_t> pcm;
    for (const auto& tag : tags) {
        const SoundFormatByte format = SoundFormatByte::parse(tag.formatByte);
        if (format.format == SoundFormat::Adpcm) {
            const AdpcmDecoder adpcm(format.stereo, true);
            pcm.resize(adpcm.framesInPayload(tag.payload.data(), tag.payload.size()) * adpcm.frameBytes());
            BitReader reader(tag.payload.data(), tag.payload.size());
            out.write(pcm.data(), adpcm.decodeToEnd(reader, tag.payload.size(), pcm.data(), pcm.size()));
        } else if (isNellymoser(format.format)) {
            nellymoser.feed(tag.payload.data(), tag.payload.size());
        }
    }
    nellymoser.flush();
    return out.close() ? 0 : 1;
}
