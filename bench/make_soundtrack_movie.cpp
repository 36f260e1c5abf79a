// Writes a movie of MINUTES minutes (10 by default) at 24 fps as an animation's soundtrack is
// made: an MP3 stream (22050 Hz mono, 32 kbps) on the main timeline for its whole length, and 40
// event sounds (chimes of 0.3 to 2 s, 22050 Hz 16-bit PCM) started every few frames, some looping,
// some with envelopes, some from a sprite placed again and again. "scripted" has frame scripts
// start the event sounds instead (through a function making a Sound object each time), with an
// enter-frame handler and an interval timer running all along, as games do.
// Usage: make_soundtrack_movie MINUTES PATH [scripted]
#include "core/soundtrack_score.h"
#include "tests/support/avm1_assembler.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace tovarel;
    using namespace tovarel::testing;
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "scripted")) {
        std::fprintf(stderr, "usage: %s MINUTES PATH [scripted]\n", argv[0]);
        return 2;
    }
    const bool scripted = argc == 4;
    const long minutes = std::strtol(argv[1], nullptr, 10);
    if (minutes <= 0 || minutes > 60) {
        std::fprintf(stderr, "%s: MINUTES must be 1 to 60\n", argv[0]);
        return 2;
    }
    constexpr std::uint32_t kRate = 22050;
    constexpr std::uint16_t kFps = 24;
    const std::size_t frames = static_cast<std::size_t>(minutes) * 60 * kFps;

    SwfBuilder movie;
    MovieHeader header;
    header.frameRate = kFps << 8;
    header.frameCount = static_cast<std::uint16_t>(std::min<std::size_t>(frames, 65535));
    movie.version(scripted ? 8 : 10).header(header);
    constexpr int kSounds = 40;
    for (int id = 1; id <= kSounds; ++id) {
        const Samples chord = chime(220.0 * (1.0 + id % 12 / 12.0), 0.3 + (id % 9) * 0.2, kRate);
        movie.add(defineSoundTag(static_cast<std::uint16_t>(id), soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false),
                                 static_cast<std::uint32_t>(chord.size()), littleEndianBytes(chord)));
    }
    // A sprite of 12 frames that starts two of the sounds, placed every 5 seconds.
    Bytes sprite;
    for (int frame = 0; frame < 12; ++frame) {
        if (frame == 0 || frame == 6)
            appendBytes(sprite, startSoundTag(static_cast<std::uint16_t>(frame == 0 ? 3 : 7)));
        appendBytes(sprite, tag(SwfTag::ShowFrame, {}));
    }
    appendBytes(sprite, tag(SwfTag::End, {}));
    movie.add(spriteTag(100, sprite, 12));
    if (scripted) {
        std::vector<std::pair<std::uint16_t, std::string>> names;
        for (int id = 1; id <= kSounds; ++id)
            names.emplace_back(static_cast<std::uint16_t>(id), "s" + std::to_string(id));
        movie.add(namesTag(SwfTag::ExportAssets, names));
        // function playSound(name, loops) { var s = new Sound(); s.attachSound(name); s.start(0, loops); }
        Avm1Code setUp;
        Avm1Code body;
        body.setNew("s", "Sound").callMethod("s", "attachSound", {Register{1}}).callMethod("s", "start", {0, Register{2}});
        setUp.function2("playSound", {"name", "loops"}, 0, 3, body);
        // onEnterFrame = function () { frames = frames + 1; }; setInterval(function () { ticks++; }, 100)
        Avm1Code count;
        count.push({"frames", "frames"}).op(avm1::Action::GetVariable).op(avm1::Action::Increment).op(avm1::Action::SetVariable);
        setUp.push({"this"}).op(avm1::Action::GetVariable).push({"onEnterFrame"}).function("", {}, count).op(avm1::Action::SetMember);
        Avm1Code tick;
        tick.push({"ticks", "ticks"}).op(avm1::Action::GetVariable).op(avm1::Action::Increment).op(avm1::Action::SetVariable);
        setUp.push({100}).function("", {}, tick).push({2, "setInterval"}).op(avm1::Action::CallFunction).op(avm1::Action::Pop);
        movie.add(doActionTag(setUp));
    }

    // The stream: MP3 frames of 576 samples, as many in each frame's block as are due by then.
    const std::vector<Bytes> mp3 = splitMp3Frames(encodeMp3(melody({57, 60, 64, 67, 69, 72, 76, 79}, 0.5, kRate), kRate, 1, 32));
    const std::uint8_t format = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    movie.add(streamHeadTag(format, kRate / kFps));
    std::uint64_t delivered = 0;
    std::size_t next = 0;
    SoundStyle twice, fading;
    twice.loops = 2;
    fading.envelope = {{0, 32768, 0}, {44100, 0, 32768}};
    for (std::size_t frame = 0; frame < frames; ++frame) {
        Bytes block = {0, 0, 0, 0}; // sample count, seek
        std::uint16_t samples = 0;
        while (delivered < (frame + 1) * kRate / kFps) {
            appendBytes(block, mp3[next++ % mp3.size()]);
            delivered += 576;
            samples += 576;
        }
        block[0] = static_cast<std::uint8_t>(samples);
        block[1] = static_cast<std::uint8_t>(samples >> 8);
        movie.add(streamBlockTag(block));
        if (frame % 7 == 0) {
            const auto id = static_cast<std::uint16_t>(1 + frame / 7 % kSounds);
            if (scripted)
                movie.add(doActionTag(Avm1Code().callFunction("playSound", {"s" + std::to_string(id), frame % 21 == 0 ? 2 : 1})));
            else
                movie.add(startSoundTag(id, frame % 21 == 0 ? twice : frame % 35 == 0 ? fading : SoundStyle{}));
        }
        if (frame % (5 * kFps) == 0)
            movie.add(placeObjectTag(1, 100));
        movie.add(tag(SwfTag::ShowFrame, {}));
    }
    movie.add(tag(SwfTag::End, {}));
    return writeFile(argv[2], movie.build(SwfCompression::Zlib)) ? 0 : 1;
}
