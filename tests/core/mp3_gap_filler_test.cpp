// Silent MP3 frames in the middle of a copied stream: shaped like the stream's frames, silent
// when decoded, and carrying the bit reservoir that the frame after the gap takes its data from.
#include "core/mp3_gap_filler.h"

#include "audio/audio_library.h"
#include "core/bit_reader.h"
#include "tests/support/audio_files.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

struct MainData {
    std::size_t start = 0; // in the frame
    std::size_t begin = 0; // main_data_begin: bytes taken from before the frame
};

MainData mainDataOf(const Bytes& frame) {
    const auto header = parseMp3FrameHeader(frame.data(), frame.size());
    const bool crc = (frame[1] & 0x01) == 0;
    const bool mpeg1 = header->version == 10;
    const std::size_t sideInfo = mpeg1 ? (header->channels == 1 ? 17 : 32) : (header->channels == 1 ? 9 : 17);
    BitReader bits(frame.data() + 4 + (crc ? 2 : 0), sideInfo);
    return {4 + (crc ? 2u : 0u) + sideInfo, bits.readBits(mpeg1 ? 9 : 8)};
}

// The bytes frame `index` takes from the frames before it.
Bytes reservoirTakenBy(const std::vector<Bytes>& frames, std::size_t index) {
    Bytes mainData;
    for (std::size_t i = 0; i < index; ++i)
        mainData.insert(mainData.end(), frames[i].begin() + static_cast<std::ptrdiff_t>(mainDataOf(frames[i]).start), frames[i].end());
    const std::size_t begin = mainDataOf(frames[index]).begin;
    return Bytes(mainData.end() - static_cast<std::ptrdiff_t>(std::min(begin, mainData.size())), mainData.end());
}

TEST(Mp3GapFillerTest, SilentFramesFitTheStreamAndKeepItsReservoir) {
    ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    const struct {
        std::uint32_t rate;
        int channels;
        int kbps;
    } streams[] = {{44100, 2, 128}, {22050, 1, 32}, {11025, 1, 16}}; // MPEG-1, MPEG-2, MPEG-2.5
    constexpr std::size_t kGap = 6;
    for (const auto& s : streams) {
        SCOPED_TRACE(std::to_string(s.rate) + " Hz, " + std::to_string(s.kbps) + " kbps");
        const Samples signal = melody({60, 64, 67, 72, 76}, 0.25, s.rate);
        const std::vector<Bytes> frames =
            splitMp3Frames(encodeMp3(s.channels == 2 ? interleave(signal, signal) : signal, s.rate, s.channels, s.kbps));
        // The gap goes before a frame that takes data from the reservoir.
        std::size_t at = 10;
        while (at < frames.size() && mainDataOf(frames[at]).begin == 0)
            ++at;
        ASSERT_LT(at + 3, frames.size()) << "LAME used the reservoir";

        Mp3GapFiller filler;
        for (std::size_t i = 0; i < at; ++i)
            filler.noteFrames(frames[i].data(), frames[i].size());
        Bytes silent;
        filler.appendSilentFrames(kGap, silent);
        const std::vector<Bytes> silentFrames = splitMp3Frames(silent);
        ASSERT_EQ(silentFrames.size(), kGap);
        const auto shape = parseMp3FrameHeader(frames[at - 1].data(), 4);
        for (const Bytes& frame : silentFrames) {
            const auto header = parseMp3FrameHeader(frame.data(), frame.size());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->version, shape->version);
            EXPECT_EQ(header->sampleRate, s.rate);
            EXPECT_EQ(header->channels, s.channels);
            EXPECT_EQ(header->bitrate, std::uint32_t(s.kbps) * 1000);
        }

        std::vector<Bytes> gapped(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(at));
        gapped.insert(gapped.end(), silentFrames.begin(), silentFrames.end());
        gapped.insert(gapped.end(), frames.begin() + static_cast<std::ptrdiff_t>(at), frames.end());
        EXPECT_EQ(reservoirTakenBy(gapped, at + kGap), reservoirTakenBy(frames, at))
            << "the frame after the gap takes the same bytes";

        // Decoded: silent once the overlap and the synthesis filter's memory (about a thousand
        // samples) have passed, and the same as the stream without the gap from as far after it.
        TempFolder folder;
        ASSERT_TRUE(writeFile(folder.file("plain.mp3"), joinedBytes(frames)));
        ASSERT_TRUE(writeFile(folder.file("gapped.mp3"), joinedBytes(gapped)));
        const Samples plain = decodeSoundFile(folder.file("plain.mp3"));
        const Samples withGap = decodeSoundFile(folder.file("gapped.mp3"));
        const std::size_t frameSamples = std::size_t{shape->samplesPerFrame} * static_cast<std::size_t>(s.channels);
        ASSERT_EQ(withGap.size(), plain.size() + kGap * frameSamples);
        for (std::size_t i = (at + 2) * frameSamples; i < (at + kGap) * frameSamples; ++i)
            ASSERT_EQ(withGap[i], 0) << "sample " << i;
        EXPECT_TRUE(std::equal(plain.begin() + static_cast<std::ptrdiff_t>((at + 2) * frameSamples), plain.end(),
                               withGap.begin() + static_cast<std::ptrdiff_t>((at + 2 + kGap) * frameSamples)));
    }
}

TEST(Mp3GapFillerTest, NothingBeforeAFrameWasNoted) {
    Mp3GapFiller filler;
    filler.noteFrames(Bytes(100, 0).data(), 100);
    Bytes silent;
    filler.appendSilentFrames(3, silent);
    EXPECT_TRUE(silent.empty());
    EXPECT_FALSE(filler.lastFrame());
}

} // namespace
} // namespace tovarel
