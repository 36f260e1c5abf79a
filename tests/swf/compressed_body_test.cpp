// Decoding compressed bodies with a bounded first LZMA dictionary: streams whose matches reach
// further back are decoded again with the dictionary they ask for, never cut short.
#include "platform/file.h"
#include "swf/compressed_body.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;
using testing::SwfBuilder;
using testing::TempFolder;

// A linear congruential generator keeping the high byte of each state, so a seed gives the same
// bytes every run, with little for LZMA to match.
Bytes noise(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// A movie whose tag repeats 200 KiB of noise after 100 KiB of other noise: the second copy
// decodes only with a dictionary of more than 300 KiB.
SwfBuilder farRepeatMovie() {
    // Layout: 200 KiB of seed 1, 100 KiB of seed 2, then seed 1's 200 KiB again, whose matches lie
    // 300 KiB back.
    Bytes body = noise(200 * 1024, 1);
    const Bytes other = noise(100 * 1024, 2);
    const Bytes repeat = body;
    body.insert(body.end(), other.begin(), other.end());
    body.insert(body.end(), repeat.begin(), repeat.end());
    SwfBuilder movie;
    constexpr std::uint16_t kDefineBinaryData = 87;
    // Type 87 serves only as a container; the long form is needed because the body is far beyond
    // the short length.
    movie.add(testing::tag(kDefineBinaryData, body, true)).add(testing::tag(SwfTag::End, {}));
    return movie;
}

BodyDecodeResult decode(const std::string& path, std::size_t firstDictionary, ByteBuffer& out) {
    platform::File file = platform::File::openRead(path);
    EXPECT_TRUE(file && file.seek(kSwfHeaderSize));
    // Four times the compressed file size serves as the declared length.
    const auto declared = static_cast<std::size_t>(*file.size() * 4);
    return decodeCompressedBody(file, SwfCompression::Lzma, declared, out, kSwfHeaderSize, 4096, firstDictionary);
}

TEST(CompressedBodyTest, FarMatchesDecodeWithTheDictionaryTheStreamAsksFor) {
    TempFolder folder;
    const SwfBuilder movie = farRepeatMovie();
    const Bytes image = movie.image();
    // Both LZMA endings, with and without the end marker, are checked.
    for (const bool endMarker : {false, true}) {
        SwfBuilder variant = movie;
        const std::string path = folder.file("far.swf");
        ASSERT_TRUE(testing::writeFile(path, variant.lzmaEndMarker(endMarker).build(SwfCompression::Lzma)));
        // 4 KiB and 64 KiB are well below the 300 KiB reach, so those runs must decode again with
        // the stream's own dictionary.
        for (const std::size_t firstDictionary : {std::size_t{4096}, std::size_t{64 * 1024}, kFirstLzmaDictionary}) {
            ByteBuffer out;
            const BodyDecodeResult result = decode(path, firstDictionary, out);
            ASSERT_EQ(result.produced, image.size() - kSwfHeaderSize) << firstDictionary;
            // The output is laid out as the whole file, so the body is compared from
            // kSwfHeaderSize on.
            EXPECT_TRUE(std::equal(image.begin() + kSwfHeaderSize, image.end(), out.data() + kSwfHeaderSize))
                << "first dictionary " << firstDictionary;
        }
    }
}

TEST(CompressedBodyTest, DamagedStreamsStillStopAtTheDamage) {
    TempFolder folder;
    const SwfBuilder movie = farRepeatMovie();
    Bytes bytes = movie.build(SwfCompression::Lzma);
    const std::size_t half = bytes.size() / 2;
    // XOR with 0x5A over 64 bytes from the middle spoils the stream partway through.
    for (std::size_t i = half; i < half + 64; ++i)
        bytes[i] ^= 0x5A;
    const std::string path = folder.file("damaged.swf");
    ASSERT_TRUE(testing::writeFile(path, bytes));
    ByteBuffer small, large;
    const BodyDecodeResult first = decode(path, 4096, small);
    const BodyDecodeResult second = decode(path, kFirstLzmaDictionary, large);
    EXPECT_GT(first.produced, 0u);
    // A restart with a larger dictionary must stop at the same byte as the first try.
    EXPECT_EQ(first.produced, second.produced) << "the same prefix whatever the first dictionary";
    EXPECT_TRUE(std::equal(small.data() + kSwfHeaderSize, small.data() + small.size(), large.data() + kSwfHeaderSize));
    const Bytes image = movie.image();
    // The damage must stop the decode before the full body.
    EXPECT_LT(first.produced, image.size() - kSwfHeaderSize);
}

} // namespace
} // namespace tovarel
