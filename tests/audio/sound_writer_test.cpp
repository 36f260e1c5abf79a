// The one writer: a sound's packets become an MP3 or WAV file. MP3 settings by the sound's rate,
// 8-bit sound widened, MP3 decoded sample for sample, progress inside a large piece, and every way
// a sound can fail to become its file leaving nothing behind.
#include "audio/audio_library.h"
#include "audio/mp3_encoding.h"
#include "audio/sound_writer.h"
#include "core/mp3_frame_counter.h"
#include "core/mp3_frame_header.h"
#include "flv/flv_track.h"
#include "platform/file_system.h"
#include "platform/write_failure_seam.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/audio_files.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/recording_progress.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// A sound's pieces held in memory; reading stands at the bytes read. It can fail as a source that
// cannot be read any further does, before piece `failAt`.
class PacketList final : public PacketReader {
public:
    explicit PacketList(std::vector<Bytes> pieces, std::optional<std::uint64_t> frames = std::nullopt)
        : pieces_(std::move(pieces)), frames_(frames) {}

    void failAt(std::size_t piece) { failAt_ = piece; }

    bool next(SoundPacket& packet) override {
        if (failAt_ && index_ == *failAt_) {
            failed_ = true;
            return false;
        }
        if (index_ == pieces_.size())
            return false;
        const Bytes& piece = pieces_[index_++];
        packet = {};
        packet.data = piece.data();
        packet.size = piece.size();
        packet.frames = frames_;
        position_ += piece.size();
        packet.progress = position_;
        return true;
    }
    bool rewind() override {
        index_ = 0;
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool failed() const override { return failed_; }
    std::uint64_t position() const override { return position_; }
    std::uint64_t totalBytes() const {
        std::uint64_t total = 0;
        for (const Bytes& piece : pieces_)
            total += piece.size();
        return total;
    }

private:
    std::vector<Bytes> pieces_;
    std::optional<std::uint64_t> frames_;
    std::optional<std::size_t> failAt_;
    std::size_t index_ = 0;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

// A sound as a clip stores it: its format byte and pieces.
struct StoredSound {
    std::uint8_t formatByte = 0;
    std::vector<Bytes> pieces;
    std::optional<std::uint64_t> frames; // per piece (one ADPCM event)
};

StoredSound clipSound(const std::string& relative) {
    StoredSound sound;
    for (FlvAudioTag& tag : flvAudioTags(readFile(testDataPath(relative)))) {
        sound.formatByte = tag.formatByte;
        sound.pieces.push_back(std::move(tag.payload));
    }
    return sound;
}

// 16-bit PCM in pieces of `pieceFrames`.
StoredSound pcmSound(const Samples& interleaved, std::uint8_t rateCode, bool stereo, std::size_t pieceFrames) {
    StoredSound sound;
    sound.formatByte = soundFormatByte(SoundFormat::PcmLittleEndian, rateCode, true, stereo);
    const Bytes bytes = littleEndianBytes(interleaved);
    const std::size_t pieceBytes = pieceFrames * (stereo ? 4 : 2);
    for (std::size_t at = 0; at < bytes.size(); at += pieceBytes)
        sound.pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + pieceBytes)));
    return sound;
}

// MP3 frames of a 22050 Hz mono melody, two frames a piece.
StoredSound mp3Sound() {
    static const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({67, 71, 74, 79, 74, 71, 67, 62}, 0.3, 22050), 22050, 1, 48));
    StoredSound sound;
    sound.formatByte = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        Bytes piece = frames[i];
        if (i + 1 < frames.size())
            appendBytes(piece, frames[i + 1]);
        sound.pieces.push_back(std::move(piece));
    }
    return sound;
}

class SoundWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // Writes the sound to `name` + the extension the writer asks for.
    WrittenSound write(const StoredSound& sound, bool toMp3, const std::string& name, Progress& progress,
                       bool keepStoredForm = false) {
        PacketList packets(sound.pieces, sound.frames);
        return write(sound, packets, toMp3, name, progress, keepStoredForm);
    }
    WrittenSound write(const StoredSound& sound, PacketList& packets, bool toMp3, const std::string& name,
                       Progress& progress, bool keepStoredForm = false) {
        SoundTarget target;
        target.output.format = toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
        target.keepStoredForm = keepStoredForm;
        target.nextName = [this, name](std::string_view extension) { return folder.file(name + std::string(extension)); };
        return writeSound(flvTrackTraits(sound.formatByte), packets, nullptr, target, progress);
    }

    TempFolder folder;
    NullProgress quiet;
};

TEST(Mp3SettingsTest, RateBitrateAndModeFollowTheSourceRate) {
    const struct {
        int rate, channels;
        Mp3Settings settings;
    } cases[] = {
        {5512, 1, {11025, 24, 3}},   {8000, 2, {11025, 48, 1}},   {11025, 1, {11025, 24, 3}},
        {11025, 2, {11025, 48, 1}},  {11026, 1, {22050, 48, 3}},  {16000, 1, {22050, 48, 3}},
        {22050, 2, {22050, 64, 1}},  {22051, 1, {44100, 96, 3}},  {22051, 2, {44100, 128, 1}},
        {44100, 2, {44100, 128, 1}}, {48000, 1, {44100, 96, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mp3SettingsFor(c.rate, c.channels), c.settings) << c.rate << "/" << c.channels;
}

// Decoded sounds of 8, 16 and 44.1 kHz are encoded at their rate's settings, and the element tells
// what the file holds: the encoder's rate and every sample of its frames.
TEST_F(SoundWriterTest, EncodedMp3FollowsTheSoundsRate) {
    const struct {
        const char* clip;
        std::uint32_t mp3Rate, bitrate;
        int modeBits; // MPEG channel mode: 1 joint stereo, 3 mono
        int channels;
    } cases[] = {
        {"codecs/nelly-tone-8000.flv", 11025, 24000, 3, 1},
        {"codecs/speex-pairs-16000.flv", 22050, 48000, 3, 1},
        {"codecs/adpcm-mix-stereo-44100.flv", 44100, 128000, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const StoredSound sound = clipSound(c.clip);
        RecordingProgress progress;
        const WrittenSound written = write(sound, true, std::to_string(c.mp3Rate), progress);
        ASSERT_EQ(written.problem, WriteProblem::None);
        const Bytes mp3 = readFile(written.element.path);
        const auto header = parseMp3FrameHeader(mp3.data(), mp3.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->sampleRate, c.mp3Rate);
        EXPECT_EQ(header->bitrate, c.bitrate);
        EXPECT_EQ(mp3[3] >> 6, c.modeBits);
        Mp3FrameCounter frames;
        frames.feed(mp3.data(), mp3.size());
        EXPECT_EQ(written.element.sampleRate, c.mp3Rate);
        EXPECT_EQ(written.element.channels, c.channels);
        EXPECT_EQ(written.element.isMp3, 1);
        EXPECT_EQ(written.element.sampleCount, frames.samples()) << "the samples of the frames written";
        // Progress runs through the pieces' bytes, in order, to their end.
        ASSERT_FALSE(progress.positions.empty());
        EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
        EXPECT_EQ(progress.positions.back(), PacketList(sound.pieces).totalBytes());
        EXPECT_GE(progress.pumps, static_cast<int>(progress.positions.size()));
    }
}

// 8-bit sound is widened to 16 bits, (x - 128) x 256, on its way into the encoder, mono or stereo:
// the MP3 is the one the widened samples give. A WAV keeps the 8 bits as stored.
TEST_F(SoundWriterTest, EightBitSoundIsWidenedForTheEncoder) {
    for (const bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        Bytes eight(stereo ? 22050 : 11025);
        Samples wide(eight.size());
        for (std::size_t i = 0; i < eight.size(); ++i) {
            eight[i] = static_cast<std::uint8_t>(128 + (stereo && i % 2 ? 60 : 100) * std::sin(double(i / (stereo ? 2 : 1)) * 0.05));
            wide[i] = static_cast<std::int16_t>((eight[i] - 128) * 256);
        }
        StoredSound eightBit;
        eightBit.formatByte = soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, stereo);
        eightBit.pieces = {Bytes(eight.begin(), eight.begin() + 5000), Bytes(eight.begin() + 5000, eight.end())};
        const std::string name = stereo ? "stereo" : "mono";
        const WrittenSound fromEight = write(eightBit, true, name + "-eight", quiet);
        const WrittenSound fromWide = write(pcmSound(wide, 1, stereo, 4000), true, name + "-wide", quiet);
        ASSERT_EQ(fromEight.problem, WriteProblem::None);
        ASSERT_EQ(fromWide.problem, WriteProblem::None);
        EXPECT_EQ(fromEight.element.sampleRate, 11025u);
        EXPECT_EQ(fromEight.element.channels, stereo ? 2 : 1);
        EXPECT_TRUE(readFile(fromEight.element.path) == readFile(fromWide.element.path));

        const WrittenSound wav = write(eightBit, false, name + "-eight", quiet);
        ASSERT_EQ(wav.problem, WriteProblem::None);
        const Bytes file = readFile(wav.element.path);
        EXPECT_EQ(file[34], 8) << "declared 8-bit";
        EXPECT_TRUE(Bytes(file.begin() + 44, file.end()) == eight);
        EXPECT_EQ(wav.element.bitsPerSample, 8);
        EXPECT_EQ(wav.element.sampleCount, eight.size() / (stereo ? 2 : 1));
    }
}

// Stored MP3 decoded to WAV holds what FFmpeg decodes from the same frames, every sample of them.
TEST_F(SoundWriterTest, Mp3DecodedToWavKeepsEverySample) {
    const StoredSound sound = mp3Sound();
    ASSERT_TRUE(writeFile(folder.file("frames.mp3"), joinedBytes(sound.pieces)));
    const Samples expected = decodeSoundFile(folder.file("frames.mp3"));
    ASSERT_FALSE(expected.empty());
    const WrittenSound written = write(sound, false, "tune", quiet);
    ASSERT_EQ(written.problem, WriteProblem::None);
    const Bytes wav = readFile(written.element.path);
    EXPECT_TRUE(samplesFromBytes(Bytes(wav.begin() + 44, wav.end())) == expected);
    EXPECT_EQ(written.element.sampleCount, expected.size());

    const WrittenSound copied = write(sound, true, "tune", quiet);
    ASSERT_EQ(copied.problem, WriteProblem::None);
    EXPECT_TRUE(readFile(copied.element.path) == joinedBytes(sound.pieces)) << "into MP3 the frames are copied";
}

// One ADPCM event is one piece of ten seconds: its decoding reports how far into the piece it is,
// and Cancel stops it there.
TEST_F(SoundWriterTest, ProgressAndCancelReachIntoALargePiece) {
    const AdpcmStream adpcm = encodeSwfAdpcm(chime(440, 10.0, 22050), 1, 4, true);
    StoredSound event;
    event.formatByte = soundFormatByte(SoundFormat::Adpcm, 2, true, false);
    event.pieces = {adpcm.bytes};
    event.frames = adpcm.expected.size();
    RecordingProgress progress;
    const WrittenSound written = write(event, true, "event", progress);
    ASSERT_EQ(written.problem, WriteProblem::None);
    EXPECT_GT(progress.positions.size(), 10u);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(progress.positions.back(), adpcm.bytes.size());

    RecordingProgress cancelling(3);
    EXPECT_EQ(write(event, true, "cancelled", cancelling).problem, WriteProblem::Cancelled);
    EXPECT_EQ(cancelling.positions.size(), 3u) << "stopped at once";
    EXPECT_FALSE(platform::fileExists(folder.file("cancelled.mp3")));
}

// Every form a sound takes to its file: decoded into WAV, encoded to MP3, MP3 copied, MP3 decoded.
struct Form {
    const char* name;
    StoredSound (*sound)();
    bool toMp3;
};
const Form kForms[] = {
    {"PCM to MP3", [] { return pcmSound(chime(440, 3.0, 22050), 2, false, 2205); }, true},
    {"PCM to WAV", [] { return pcmSound(chime(440, 3.0, 22050), 2, false, 2205); }, false},
    {"MP3 copied", mp3Sound, true},
    {"MP3 to WAV", mp3Sound, false},
};

TEST_F(SoundWriterTest, CancellingLeavesNoFile) {
    for (const Form& form : kForms) {
        for (const long cancelAt : {0L, 1L, 5L}) {
            SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(cancelAt));
            RecordingProgress progress(cancelAt);
            if (cancelAt == 0)
                progress.cancel();
            EXPECT_EQ(write(form.sound(), form.toMp3, "c", progress).problem, WriteProblem::Cancelled);
            EXPECT_EQ(folder.entries(), std::vector<std::string>{});
        }
    }
}

// A full disk fails the sound with the system's reason and removes what was written, wherever it
// fills up; it never passes for success.
TEST_F(SoundWriterTest, AFullDiskFailsTheSoundAndLeavesNothing) {
    for (const Form& form : kForms) {
        const StoredSound sound = form.sound();
        const std::uint64_t whole = platform::bytesWrittenBy([&] {
            const WrittenSound written = write(sound, form.toMp3, "whole", quiet);
            ASSERT_EQ(written.problem, WriteProblem::None);
            platform::removeFile(written.element.path);
        });
        for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{20}, whole / 3, whole - 1}) {
            SCOPED_TRACE(std::string(form.name) + ", room for " + std::to_string(room) + " of " + std::to_string(whole));
            platform::failWritesAfter(room);
            const WrittenSound written = write(sound, form.toMp3, "full", quiet);
            platform::stopFailingWrites();
            EXPECT_EQ(written.problem, WriteProblem::StorageFailed);
            EXPECT_EQ(written.systemError, ENOSPC);
            EXPECT_EQ(folder.entries(), std::vector<std::string>{});
        }
    }
}

// A source that cannot be read to the end of the sound fails it, at its first piece or halfway:
// a cut sound never passes for the whole one. Read again whole, it converts.
TEST_F(SoundWriterTest, ASourceThatStopsReadingFailsTheSound) {
    for (const Form& form : kForms) {
        const StoredSound sound = form.sound();
        for (const std::size_t at : {std::size_t{0}, sound.pieces.size() / 2}) {
            SCOPED_TRACE(std::string(form.name) + ", failing at piece " + std::to_string(at));
            PacketList packets(sound.pieces);
            packets.failAt(at);
            EXPECT_EQ(write(sound, packets, form.toMp3, "cut", quiet).problem, WriteProblem::SourceUnreadable);
            EXPECT_EQ(folder.entries(), std::vector<std::string>{});
        }
        EXPECT_EQ(write(sound, form.toMp3, "whole", quiet).problem, WriteProblem::None);
        for (const std::string& name : folder.entries())
            platform::removeFile(folder.file(name));
    }
}

// A name another program took first is passed over: the sound goes whole to the next free name
// (the same bytes as when its name was free), and the taken file keeps its bytes.
TEST_F(SoundWriterTest, ANameTakenFirstIsPassedOver) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const StoredSound sound = form.sound();
        const std::string extension = form.toMp3 ? ".mp3" : ".wav";
        const std::string taken = folder.file("raced" + extension);
        ASSERT_TRUE(writeFile(taken, {7}));
        const std::vector<std::string> names = {taken, folder.file("raced_1" + extension)};
        std::size_t asked = 0;
        SoundTarget target;
        target.output.format = form.toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
        target.nextName = [&](std::string_view) { return names.at(asked++); };
        PacketList packets(sound.pieces);
        const WrittenSound written = writeSound(flvTrackTraits(sound.formatByte), packets, nullptr, target, quiet);
        ASSERT_EQ(written.problem, WriteProblem::None);
        EXPECT_EQ(written.element.path, names[1]);
        EXPECT_EQ(readFile(taken), Bytes{7});
        const WrittenSound direct = write(sound, form.toMp3, "direct", quiet);
        EXPECT_EQ(readFile(names[1]), readFile(direct.element.path)) << "nothing lost to the first try";
        for (const std::string& name : folder.entries())
            platform::removeFile(folder.file(name));
    }
}

// MP3 frames that do not decode cannot become a WAV file: the sound fails, or, where the caller
// keeps sounds in their stored form (movies), its frames are copied as MP3 instead.
TEST_F(SoundWriterTest, SoundsThatCannotBeConvertedAreKeptAsStoredWhenAsked) {
    StoredSound broken;
    broken.formatByte = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    broken.pieces = {Bytes(3000, 0), Bytes(3000, 0)};
    const WrittenSound failed = write(broken, false, "broken", quiet);
    EXPECT_NE(failed.problem, WriteProblem::None);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});

    const WrittenSound kept = write(broken, false, "broken", quiet, true);
    ASSERT_EQ(kept.problem, WriteProblem::None);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"broken.mp3"});
    EXPECT_TRUE(readFile(kept.element.path) == joinedBytes(broken.pieces));
    EXPECT_EQ(kept.element.isMp3, 1);
}

} // namespace
} // namespace tovarel
