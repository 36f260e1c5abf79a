// The packed sound-format byte and the sample rates it stands for.
#include "core/sound_format.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(SoundFormatTest, PackedByteAndRates) {
    const struct {
        std::uint8_t byte;
        std::uint8_t format, rateCode;
        bool sixteenBit, stereo;
        std::uint32_t rate;
    } cases[] = {
        {0x00, 0, 0, false, false, 5512},   // rate code 0 is 5512 Hz, not 5513 or 5500
        {0x36, 3, 1, true, false, 11025},
        {0x2F, 2, 3, true, true, 44100},
        {0x1A, 1, 2, true, false, 22050},
        {0x42, 4, 0, true, false, 16000},   // Nellymoser 16 kHz whatever the code says
        {0x5E, 5, 3, true, false, 8000},    // Nellymoser 8 kHz likewise
        {0x6D, 6, 3, false, true, 44100},   // Nellymoser at the rate of the code
    };
    for (const auto& c : cases) {
        const SoundFormatByte parsed = SoundFormatByte::parse(c.byte);
        EXPECT_EQ(codeOf(parsed.format), c.format) << std::hex << int(c.byte);
        EXPECT_EQ(parsed.rateCode, c.rateCode) << std::hex << int(c.byte);
        EXPECT_EQ(parsed.sixteenBit, c.sixteenBit) << std::hex << int(c.byte);
        EXPECT_EQ(parsed.stereo, c.stereo) << std::hex << int(c.byte);
        EXPECT_EQ(swfSampleRate(parsed.format, parsed.rateCode), c.rate) << std::hex << int(c.byte);
    }
}

TEST(SoundFormatTest, OnlyFormatsZeroToEightAndSpeexComeOutOfSwfMovies) {
    for (std::uint8_t code = 0; code < 16; ++code) {
        const auto format = static_cast<SoundFormat>(code);
        EXPECT_EQ(isSwfSoundFormatHandled(format), code <= 8 || code == 11) << int(code);
        EXPECT_EQ(isNellymoser(format), code >= 4 && code <= 6) << int(code);
        EXPECT_FALSE(soundFormatName(format).empty());
    }
}

// What each format decodes to: the WAV layout that SWF and FLV sounds of it get alike.
TEST(SoundFormatTest, DecodedLayoutOfEachFormat) {
    const struct {
        std::uint8_t byte;
        DecodedLayout expected;
    } cases[] = {
        {0x3F, {44100, 16, 2}}, // PCM: as the size and type bits say
        {0x04, {11025, 8, 1}},
        {0x1B, {22050, 16, 2}}, // ADPCM likewise; 8-bit ADPCM decodes to 8-bit samples
        {0x15, {11025, 8, 2}},
        {0x4D, {16000, 16, 1}}, // Nellymoser: mono 16-bit whatever the bits say
        {0x51, {8000, 16, 1}},
        {0x69, {22050, 16, 1}},
        {0x7D, {8000, 16, 1}},  // G.711: mono 16-bit at 8 kHz whatever the bits say
        {0x86, {8000, 16, 1}},
        {0xB6, {16000, 16, 1}}, // Speex: wideband, whatever the rate code says
    };
    for (const auto& c : cases) {
        const DecodedLayout layout = decodedLayout(SoundFormatByte::parse(c.byte));
        EXPECT_EQ(layout.sampleRate, c.expected.sampleRate) << std::hex << int(c.byte);
        EXPECT_EQ(layout.bitsPerSample, c.expected.bitsPerSample) << std::hex << int(c.byte);
        EXPECT_EQ(layout.channels, c.expected.channels) << std::hex << int(c.byte);
    }
}

} // namespace
} // namespace tovarel
