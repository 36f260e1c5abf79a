// Writes the small demo movies of examples/: real Flash-style movies with sound in them.
//
// chime.swf        plain, an uncompressed PCM event sound (a bell), played by StartSound
// melody.swf       zlib-compressed, an MP3 stream sound spread over the frames of the main timeline
// sprite-lzma.swf  LZMA-compressed, an MP3 event sound and an MP3 stream inside a sprite
#include "core/sound_format.h"
#include "swf/swf_tag.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"

#include <cstdio>
#include <string>

namespace {

using namespace tovarel;
using namespace tovarel::testing;

constexpr std::uint16_t kFrameRate = 12;
constexpr std::uint32_t kMp3Rate = 22050;
constexpr std::uint8_t kRateCode22050 = 2;
constexpr std::uint8_t kRateCode11025 = 1;

// SoundStreamHead2 announcing 22050 Hz mono MP3 in blocks of one frame's worth of samples.
Bytes mp3StreamHead() {
    return streamHeadTag(soundFormatByte(SoundFormat::Mp3, kRateCode22050, true, false),
                         static_cast<std::uint16_t>(kMp3Rate / kFrameRate));
}

// The timeline of a stream: per movie frame one SoundStreamBlock with the MP3 frames that start
// within that frame's time, then ShowFrame. Returns the tags and counts the frames.
Bytes mp3StreamTimeline(const Samples& samples, std::uint16_t& frameCount) {
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(samples, kMp3Rate, 1, 32));
    constexpr std::uint32_t kSamplesPerMp3Frame = 576;
    Bytes tags = mp3StreamHead();
    std::size_t next = 0;
    frameCount = 0;
    while (next < frames.size()) {
        const double frameEnd = (frameCount + 1.0) * kMp3Rate / kFrameRate;
        Bytes block;
        std::uint16_t count = 0;
        while (next < frames.size() && next * kSamplesPerMp3Frame < frameEnd) {
            appendBytes(block, frames[next++]);
            count += kSamplesPerMp3Frame;
        }
        appendBytes(tags, mp3StreamBlockTag(count, block));
        appendBytes(tags, tag(SwfTag::ShowFrame, {}));
        ++frameCount;
    }
    return tags;
}

Bytes chimeMovie() {
    const Samples bell = chime(659.25, 1.2, 11025);
    SwfBuilder movie;
    movie.version(6).header({.frameRate = kFrameRate << 8, .frameCount = 15});
    movie.add(tag(SwfTag::SetBackgroundColor, {0x20, 0x30, 0x48}));
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, kRateCode11025, true, false),
                             static_cast<std::uint32_t>(bell.size()), littleEndianBytes(bell)));
    movie.add(tag(SwfTag::StartSound, {1, 0, 0}));
    for (int frame = 0; frame < 15; ++frame)
        movie.add(tag(SwfTag::ShowFrame, {}));
    movie.add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::None);
}

Bytes melodyMovie() {
    const Samples tune = melody({72, 76, 79, 84, 79, 76, 72, 67, 72}, 0.45, kMp3Rate);
    std::uint16_t frames = 0;
    const Bytes timeline = mp3StreamTimeline(tune, frames);
    SwfBuilder movie;
    movie.version(8).header({.frameRate = kFrameRate << 8, .frameCount = frames});
    movie.add(tag(SwfTag::SetBackgroundColor, {0xF0, 0xE8, 0xD8})).add(timeline).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::Zlib);
}

Bytes spriteMovie() {
    const Samples pop = chime(880, 0.5, kMp3Rate);
    const Bytes popMp3 = encodeMp3(pop, kMp3Rate, 1, 32);
    const Samples tune = melody({64, 67, 71, 74, 71, 67}, 0.35, kMp3Rate);
    std::uint16_t spriteFrames = 0;
    Bytes spriteTags = mp3StreamTimeline(tune, spriteFrames);
    appendBytes(spriteTags, tag(SwfTag::End, {}));

    SwfBuilder movie;
    movie.version(13).header({.xMax = 6400, .yMax = 4800, .frameRate = kFrameRate << 8, .frameCount = 1});
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::Mp3, kRateCode22050, true, false),
                             static_cast<std::uint32_t>(pop.size()), popMp3));
    movie.add(spriteTag(2, spriteTags, spriteFrames));
    movie.add(tag(SwfTag::PlaceObject2, {0x02, 1, 0, 2, 0})); // place the sprite at depth 1
    movie.add(tag(SwfTag::StartSound, {1, 0, 0}));
    movie.add(tag(SwfTag::ShowFrame, {})).add(tag(SwfTag::End, {}));
    return movie.lzmaEndMarker(false).build(SwfCompression::Lzma);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        Bytes (*make)();
    } movies[] = {{"chime.swf", chimeMovie}, {"melody.swf", melodyMovie}, {"sprite-lzma.swf", spriteMovie}};
    for (const auto& movie : movies) {
        const std::string path = folder + "/" + movie.name;
        if (!writeFile(path, movie.make())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
