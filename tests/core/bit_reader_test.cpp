// The bounded bit and byte reader.
#include "core/bit_reader.h"

#include <gtest/gtest.h>
#include <vector>

namespace tovarel {
namespace {

// Fields straddle bytes, with the earlier byte giving the high bits. The first 3 bits of
// 0b1011'0011 give 101, and the 7-bit field takes the remaining 10011 and then 11 from the second
// byte. A zero-width read returns 0.
TEST(BitReaderTest, ReadsFieldsMostSignificantBitFirstAcrossBytes) {
    const std::vector<std::uint8_t> data = {0b1011'0011, 0b1100'0101, 0b0000'1111, 0xFF, 0x00};
    BitReader reader(data.data(), data.size());
    EXPECT_EQ(reader.readBits(0), 0u);
    EXPECT_EQ(reader.readBits(3), 0b101u);
    EXPECT_EQ(reader.readBits(7), 0b1'0011'11u);
    EXPECT_EQ(reader.readBits(6), 0b00'0101u);
    // After 16 bits both bytes count as fetched. The 12-bit read then takes all of 0b0000'1111 and
    // the top four bits of 0xFF.
    EXPECT_EQ(reader.position(), 2u) << "two bytes fetched";
    EXPECT_EQ(reader.bitPosition(), 16u);
    EXPECT_EQ(reader.readBits(12), 0b0000'1111'1111u);
    EXPECT_EQ(reader.bitPosition(), 28u);
    EXPECT_FALSE(reader.overrun());
}

TEST(BitReaderTest, SignedFieldsExtendTheirTopBit) {
    const struct {
        std::uint8_t byte;
        unsigned bits;
        std::int32_t value;
    } cases[] = {
        {0b1000'0000, 1, -1}, {0b0100'0000, 2, 1}, {0b1100'0000, 2, -1}, {0b1000'0000, 2, -2},
        {0b0111'1111, 8, 127}, {0b1000'0000, 8, -128}, {0b1111'1110, 7, -1},
    };
    // Each case reads its byte alone, so the field starts at the top bit. Read as 7 bits,
    // 0b1111'1110 gives 1111111, which sign-extends to -1, while 01 from 0b0100'0000 stays
    // positive.
    for (const auto& c : cases) {
        BitReader reader(&c.byte, 1);
        EXPECT_EQ(reader.readSignedBits(c.bits), c.value) << int(c.byte) << "/" << c.bits;
    }
}

TEST(BitReaderTest, ThirtyTwoBitFields) {
    const std::vector<std::uint8_t> data = {0x80, 0x00, 0x00, 0x01, 0xF0};
    BitReader reader(data.data(), data.size());
    EXPECT_EQ(reader.readBits(32), 0x80000001u);
    EXPECT_EQ(reader.readBits(4), 0xFu);
    BitReader again(data.data(), data.size());
    EXPECT_EQ(again.readBits(4), 0x8u);
    // After the 4-bit read, the 32-bit field is 0000, 0x00, 0x00, 0x01 and the top nibble 1111 of
    // 0xF0. That is 0x1F, whose sign bit is clear.
    EXPECT_EQ(again.readSignedBits(32), 0x1F) << "a field that does not start on a byte";
    const std::vector<std::uint8_t> minusTwo = {0xFF, 0xFF, 0xFF, 0xFE};
    BitReader negative(minusTwo.data(), minusTwo.size());
    EXPECT_EQ(negative.readSignedBits(32), -2);
}

TEST(BitReaderTest, ByteReadsDropLeftoverBitsAndAreLittleEndian) {
    const std::vector<std::uint8_t> data = {0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x99};
    BitReader reader(data.data(), data.size());
    EXPECT_EQ(reader.readBits(4), 0xAu);
    // readU16 first discards the 0xB nibble left in the first byte, then takes 0x34 as the low
    // byte and 0x12 as the high one.
    EXPECT_EQ(reader.readU16(), 0x1234u) << "the rest of 0xAB is dropped";
    EXPECT_EQ(reader.readU32(), 0x12345678u);
    EXPECT_EQ(reader.readU8(), 0x99u);
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_FALSE(reader.overrun());
}

TEST(BitReaderTest, ReadsPastTheEndGiveZeroAndStickyOverrun) {
    const std::vector<std::uint8_t> data = {0xFF, 0xFF, 0xFF};
    const struct {
        const char* what;
        std::uint32_t (*read)(BitReader&);
    } reads[] = {
        {"bits", [](BitReader& r) { return r.readBits(31); }},
        {"u16", [](BitReader& r) { return std::uint32_t{r.readU16()}; }},
        {"u32", [](BitReader& r) { return r.readU32(); }},
    };
    // Every reader has one byte left after readU16, so each of these reads asks for more than
    // exists.
    for (const auto& read : reads) {
        BitReader reader(data.data(), data.size());
        reader.readU16();
        EXPECT_FALSE(reader.overrun());
        const std::uint32_t value = read.read(reader);
        EXPECT_TRUE(reader.overrun()) << read.what;
        EXPECT_EQ(reader.position(), 3u) << read.what << ": the position stops at the end";
        // readBits keeps the bits that do exist, as the next test shows, so only the byte reads
        // are checked for returning zero.
        if (read.read != reads[0].read) {
            EXPECT_EQ(value, 0u) << read.what;
        }
        EXPECT_EQ(reader.readU8(), 0u) << read.what;
        EXPECT_TRUE(reader.overrun()) << read.what << ": the flag sticks";
    }
}

TEST(BitReaderTest, PartialFieldAtTheEndKeepsTheBitsThatExist) {
    const std::uint8_t byte = 0b1010'1010;
    BitReader reader(&byte, 1);
    // The eight real bits fill the top of the 12-bit field, and the four missing ones become zero.
    EXPECT_EQ(reader.readBits(12), 0b1010'1010'0000u) << "missing bits read as zero";
    EXPECT_TRUE(reader.overrun());
}

TEST(BitReaderTest, SeekAndSkipStayInsideTheBuffer) {
    const std::vector<std::uint8_t> data = {1, 2, 3, 4};
    BitReader reader(data.data(), data.size());
    reader.readBits(3);
    // The three consumed bits leave byte 0 partly read. Skipping drops it, moving to position 1,
    // and then 2 more bytes reach index 3, which holds 4.
    reader.skip(2);
    EXPECT_EQ(reader.readU8(), 4u) << "skip drops the partial byte first";
    reader.seek(1);
    EXPECT_EQ(reader.readU8(), 2u);
    // Skipping past the end clamps the position to the buffer size of 4 and raises overrun;
    // seeking past it does the same below.
    reader.skip(100);
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_TRUE(reader.overrun());

    BitReader other(data.data(), data.size());
    other.seek(5);
    EXPECT_EQ(other.position(), 4u);
    EXPECT_TRUE(other.overrun());
}

TEST(BitReaderTest, EmptyReaderReadsNothing) {
    // A default-constructed reader has no bytes, so its reads overrun and return 0.
    BitReader reader;
    EXPECT_EQ(reader.readBits(8), 0u);
    EXPECT_EQ(reader.readU32(), 0u);
    EXPECT_TRUE(reader.overrun());
}

} // namespace
} // namespace tovarel
