// Finding Speex frames in sound data however the movie laid them out: in padded packets of one or
// more frames, or back to back; FFmpeg's libspeex encoder made the real packets.
#include "core/speex_frames.h"

#include "tests/support/flv_audio_tags.h"
#include "tests/support/speex_packing.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <random>

namespace tovarel {
namespace {

using namespace testing;

std::vector<Bytes> packetsOf(const char* clip) {
    std::vector<Bytes> packets;
    for (FlvAudioTag& tag : flvAudioTags(readFile(testDataPath(std::string("codecs/") + clip + ".flv"))))
        packets.push_back(std::move(tag.payload));
    return packets;
}

std::vector<SpeexFrameSpan> evenlySpaced(std::size_t count, std::uint64_t spacing, std::uint32_t bits) {
    std::vector<SpeexFrameSpan> frames;
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back({i * spacing, bits});
    return frames;
}

// The encoder's frames here are wideband mode 6 over narrowband mode 6: 364 + 192 = 556 bits.
constexpr std::uint32_t kEncodedFrameBits = 556;

TEST(SpeexFramesTest, FindsEveryFrameOfEncodedPacketsHoweverTheyAreLaidOut) {
    const std::vector<Bytes> single = packetsOf("speex-chirp-16000"); // a frame a packet, padded
    const std::vector<Bytes> pairs = packetsOf("speex-pairs-16000");  // two frames a packet
    ASSERT_EQ(single.size(), 100u);
    ASSERT_EQ(pairs.size(), 50u);
    const struct {
        const char* layout;
        Bytes data;
        std::uint64_t spacing; // from frame to frame, in bits
    } cases[] = {
        {"one frame a packet, each padded to a byte", joinedBytes(single), 70 * 8},
        {"two frames a packet (1112 bits: no padding)", joinedBytes(pairs), kEncodedFrameBits},
        {"back to back", speexFramesBackToBack(single), kEncodedFrameBits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::vector<SpeexFrameSpan> frames = speexFrames(c.data.data(), c.data.size());
        EXPECT_EQ(frames, evenlySpaced(100, c.spacing, kEncodedFrameBits));
    }
    // A frame made a packet again is the encoder's packet, padding and all.
    const Bytes packed = speexFramesBackToBack(single);
    const std::vector<SpeexFrameSpan> frames = speexFrames(packed.data(), packed.size());
    ASSERT_EQ(frames.size(), single.size());
    std::vector<std::uint8_t> packet;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        speexFramePacket(packed.data(), packed.size(), frames[i], packet);
        ASSERT_EQ(packet, single[i]) << "frame " << i;
    }
}

// Narrowband mode 8 frames are 79 bits: a frame ends one bit before its byte does, and that bit,
// a 0, may be padding or the first bit of the next frame. Only the whole data tells which.
Bytes mode8Frames(std::size_t count, bool paddedToBytes) {
    std::mt19937 random(7);
    BitWriter out;
    for (std::size_t i = 0; i < count; ++i) {
        out.bits(0, 1);    // narrowband layer
        out.bits(8, 4);    // mode 8
        for (int bit = 0; bit < 74; ++bit)
            out.bits(random() & 1u, 1);
        if (paddedToBytes)
            out.bits(0, 1); // a 0 and no ones: the padding of a packet ending one bit short
    }
    return out.finish();
}

TEST(SpeexFramesTest, APaddingBitThatCouldStartAFrameIsReadAsTheWholeDataNeeds) {
    for (const bool padded : {true, false}) {
        SCOPED_TRACE(padded ? "padded" : "back to back");
        const Bytes data = mode8Frames(40, padded);
        EXPECT_EQ(speexFrames(data.data(), data.size()), evenlySpaced(40, padded ? 80 : 79, 79));
    }
}

TEST(SpeexFramesTest, DamagedDataYieldsTheFramesBeforeTheDamage) {
    const std::vector<Bytes> single = packetsOf("speex-chirp-16000");
    ASSERT_GE(single.size(), 3u);
    const Bytes three = joinedBytes({single[0], single[1], single[2]});
    Bytes cutShort(three.begin(), three.end() - 20);
    Bytes garbageAfter = three;
    appendBytes(garbageAfter, Bytes(12, 0xFF)); // a 1 bit cannot start a frame
    Bytes garbageBetween = joinedBytes({single[0], Bytes{0xF0, 0x00}, single[1]});
    const struct {
        const char* what;
        Bytes data;
        std::size_t frames;
    } cases[] = {
        {"nothing", {}, 0},
        {"a byte that cannot start a frame", {0x80}, 0},
        {"the last frame cut short", cutShort, 2},
        {"bytes after the last frame", garbageAfter, 3},
        {"bytes between frames", garbageBetween, 1},
        {"no frame at all", Bytes(64, 0xFF), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SpeexFrameSpan> frames = speexFrames(c.data.data(), c.data.size());
        EXPECT_EQ(frames, evenlySpaced(c.frames, 70 * 8, kEncodedFrameBits));
    }
}

} // namespace
} // namespace tovarel
