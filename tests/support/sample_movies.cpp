// Small whole movies with sounds.
#include "tests/support/sample_movies.h"

#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"

namespace tovarel::testing {

Bytes mp3Movie(int sounds) {
    // Encoded once per process (0.4 s of a 330 Hz tone at 32 kbps), and the frames are shared by
    // every later call.
    static const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(tone(330, 0.4, 22050), 22050, 1, 32));
    SwfBuilder movie;
    for (int id = 1; id <= sounds; ++id) {
        Bytes data;
        // Sound id gets 2 + id frames, starting over from frame 0 if the stream is shorter; sound
        // 1 gets frames 0 to 2.
        for (int i = 0; i < 2 + id; ++i)
            appendBytes(data, frames[static_cast<std::size_t>(i) % frames.size()]);
        // The sample count is 576 per frame, the layer III frame length at 22050 Hz; sound 3
        // claims 576 × 5 = 2880.
        movie.add(defineSoundTag(static_cast<std::uint16_t>(id), soundFormatByte(SoundFormat::Mp3, 2, true, false),
                                 static_cast<std::uint32_t>(576 * (2 + id)), data));
    }
    return movie.add(tag(SwfTag::End, {})).build(SwfCompression::Zlib);
}

Bytes pcmMovie(double seconds) {
    // seconds × 22050, truncated, e.g. 0.5 s gives 11025 samples; with one channel that is also
    // the DefineSound sample count.
    const Samples samples = chime(440, seconds, 22050);
    SwfBuilder movie;
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false),
                             static_cast<std::uint32_t>(samples.size()), littleEndianBytes(samples)));
    return movie.add(tag(SwfTag::End, {})).build(SwfCompression::None);
}

Bytes startedSoundMovie(double seconds, double frequency) {
    const Samples samples = chime(frequency, seconds, 22050);
    SwfBuilder movie;
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false),
                             static_cast<std::uint32_t>(samples.size()), littleEndianBytes(samples)));
    // StartSound comes before the first ShowFrame, so the sound begins in frame one.
    movie.add(startSoundTag(1)).add(tag(SwfTag::ShowFrame, {}));
    return movie.add(tag(SwfTag::End, {})).build(SwfCompression::None);
}

Bytes exportedSoundMovie() {
    SwfBuilder movie;
    for (std::uint16_t id : {1, 2})
        movie.add(defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 100, Bytes(100, 0x80)));
    Bytes names;
    // ExportAssets body: a count of 1, then id 2 and its zero-terminated name.
    appendU16(names, 1);
    appendU16(names, 2);
    names.insert(names.end(), {'H', 'i', 't', 0});
    return movie.add(tag(SwfTag::ExportAssets, names)).add(tag(SwfTag::End, {})).build(SwfCompression::None);
}

Bytes silentMovie(const MovieHeader& header, std::uint8_t version) {
    SwfBuilder movie;
    // The version and header are set before any tag is added.
    movie.version(version).header(header).add(tag(SwfTag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}));
    for (int frame = 0; frame < 3; ++frame)
        movie.add(tag(SwfTag::ShowFrame, {}));
    return movie.add(tag(SwfTag::End, {})).build(SwfCompression::None);
}

} // namespace tovarel::testing
