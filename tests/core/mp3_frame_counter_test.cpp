// Counting the frames of an MP3 stream fed in pieces: every split gives what a walk over the
// whole stream gives, whatever the headers and the junk between frames.
#include "core/mp3_frame_counter.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;

struct Count {
    std::uint64_t frames = 0;
    std::uint64_t samples = 0;
};

// The plain rule: a frame header counts and its frame is passed over; any other byte is dropped.
Count walk(const Bytes& stream) {
    Count count;
    for (std::size_t offset = 0; offset < stream.size();) {
        const auto header = parseMp3FrameHeader(stream.data() + offset, stream.size() - offset);
        if (!header) {
            ++offset;
            continue;
        }
        ++count.frames;
        count.samples += header->samplesPerFrame;
        offset += header->frameLength;
    }
    return count;
}

// A frame of the given header, its body zeros.
void appendFrame(Bytes& stream, std::initializer_list<std::uint8_t> header) {
    const Bytes bytes(header);
    const auto parsed = parseMp3FrameHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    stream.resize(stream.size() + parsed->frameLength - bytes.size(), 0);
}

TEST(Mp3FrameCounterTest, EverySplitCountsWhatTheWholeStreamHolds) {
    Bytes mixed;
    appendFrame(mixed, {0xFF, 0xFB, 0x90, 0x64}); // MPEG-1 layer III 128 kbps 44.1 kHz
    appendFrame(mixed, {0xFF, 0xFB, 0x92, 0x64}); // the same, padded
    appendFrame(mixed, {0xFF, 0xFB, 0x90, 0xC4}); // mono this time
    mixed.insert(mixed.end(), {0x00, 0xFF, 0x00, 0x12}); // junk between frames
    appendFrame(mixed, {0xFF, 0xFF, 0x92, 0x00}); // MPEG-1 layer I, padded by a 4-byte slot
    appendFrame(mixed, {0xFF, 0xFF, 0x90, 0x00});
    appendFrame(mixed, {0xFF, 0xFD, 0x50, 0x00}); // MPEG-1 layer II
    appendFrame(mixed, {0xFF, 0xF3, 0x42, 0xC4}); // MPEG-2 layer III, padded
    appendFrame(mixed, {0xFF, 0xE3, 0x40, 0xC4}); // MPEG-2.5 layer III
    mixed.push_back(0xFF);                         // a header cut short at the end

    const struct {
        const char* name;
        Bytes stream;
    } streams[] = {
        {"LAME at 44.1 kHz, padding toggling", testing::encodeMp3(testing::tone(440, 0.6, 44100), 44100, 2, 128)},
        {"LAME at 22.05 kHz", testing::encodeMp3(testing::tone(440, 0.6, 22050), 22050, 1, 32)},
        {"every layer and version, with junk", mixed},
    };
    for (const auto& s : streams) {
        const Count expected = walk(s.stream);
        ASSERT_GT(expected.frames, 3u) << s.name;
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
                                        std::size_t{64}, std::size_t{1000}, s.stream.size()}) {
            Mp3FrameCounter counter;
            for (std::size_t offset = 0; offset < s.stream.size(); offset += piece)
                counter.feed(s.stream.data() + offset, std::min(piece, s.stream.size() - offset));
            EXPECT_EQ(counter.frames(), expected.frames) << s.name << ", pieces of " << piece;
            EXPECT_EQ(counter.samples(), expected.samples) << s.name << ", pieces of " << piece;
            ASSERT_TRUE(counter.firstFrame()) << s.name;
            EXPECT_EQ(counter.firstFrame()->frameLength, parseMp3FrameHeader(s.stream.data(), 4)->frameLength);
        }
    }
}

} // namespace
} // namespace tovarel
