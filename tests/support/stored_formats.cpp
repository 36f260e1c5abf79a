// A source of every format a sound is stored in.
#include "tests/support/stored_formats.h"

#include "tests/support/adpcm_encoder.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

namespace tovarel::testing {
namespace {

// A movie that holds the clip's packets as the stream of its main timeline, a block a packet.
Bytes streamMovieOf(const std::vector<FlvAudioTag>& tags) {
    const std::uint8_t format = tags.front().formatByte;
    const bool mp3 = SoundFormatByte::parse(format).format == SoundFormat::Mp3;
    Bytes stream = streamHeadTag(format, 1152);
    for (const FlvAudioTag& packet : tags)
        appendBytes(stream, mp3 ? mp3StreamBlockTag(1152, packet.payload) : tag(SwfTag::SoundStreamBlock, packet.payload));
    SwfBuilder movie;
    movie.add(stream).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::Zlib);
}

// A movie of one event sound.
Bytes eventMovie(std::uint8_t format, std::uint32_t samples, const Bytes& data) {
    SwfBuilder movie;
    movie.add(defineSoundTag(1, format, samples, data)).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::None);
}

} // namespace

std::vector<StoredFormatSource> everyStoredFormat() {
    // Decoded ones (PCM 8 and 16-bit, ADPCM, the three Nellymoser rates, G.711 both laws, Speex,
    // AAC) and MP3, which is copied.
    const char* clips[] = {
        "flv/pcm8-stereo-11025",        "flv/pcm16-mono-22050",         "codecs/adpcm-chirp-mono-22050",
        "codecs/adpcm-mix-stereo-44100", "codecs/nelly-tone-8000",       "codecs/nelly-tone-16000",
        "codecs/nelly-tones-22050",     "codecs/g711-alaw-chirp-8000",  "codecs/g711-mulaw-tones-8000",
        "codecs/speex-pairs-16000",     "flv/aac-stereo-44100",         "flv/mp3-mono-22050",
    };
    std::vector<StoredFormatSource> sources;
    for (const char* clip : clips) {
        const Bytes flv = readFile(testDataPath(std::string(clip) + ".flv"));
        const std::vector<FlvAudioTag> tags = flvAudioTags(flv);
        if (tags.empty())
            continue;
        const SoundFormat format = SoundFormatByte::parse(tags.front().formatByte).format;
        sources.push_back({std::string(clip) + " in an FLV file", SourceKind::Flv, format, flv});
        if (format != SoundFormat::Aac)
            sources.push_back({std::string(clip) + " as a movie's stream", SourceKind::Swf, format, streamMovieOf(tags)});
    }
    const AdpcmStream adpcm = encodeSwfAdpcm(chime(440, 1.0, 22050), 1, 3, true);
    sources.push_back({"an ADPCM event sound", SourceKind::Swf, SoundFormat::Adpcm,
                       eventMovie(soundFormatByte(SoundFormat::Adpcm, 2, true, false),
                                  static_cast<std::uint32_t>(adpcm.expected.size()), adpcm.bytes)});
    sources.push_back({"an 8-bit PCM event sound", SourceKind::Swf, SoundFormat::PcmNative,
                       eventMovie(soundFormatByte(SoundFormat::PcmNative, 1, false, false), 11025, Bytes(11025, 0x90))});
    return sources;
}

} // namespace tovarel::testing
