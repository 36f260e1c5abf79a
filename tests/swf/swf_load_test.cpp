// Loading SWF files: signatures, lengths, plain/zlib/LZMA bodies, the movie header, probing.
#include "platform/file_system.h"
#include "swf/output_names.h"
#include "engine/source_jobs.h"
#include "swf/swf_image.h"
#include "tests/support/memory_limit.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;
using testing::MovieHeader;
using testing::SwfBuilder;
using testing::TempFolder;

// Builds movies with SwfBuilder, writes them into temporary folders, and checks SwfImage::load and
// the probeSource path against them. The second argument of load picks probe mode (true: only the
// header is read, no image is kept, and the body must have at least 20 bytes) or conversion mode
// (false: the full image is decoded and kept). The tests cover the three compressions, malformed,
// cut and damaged files, huge declared lengths and dictionaries, how frame rate and frame size are
// derived, how much a probe reads, and the numbering of output names. Within one test, files are
// usually rewritten under a fixed name, so each load sees only the latest bytes.
constexpr SwfCompression kAllCompressions[] = {SwfCompression::None, SwfCompression::Zlib, SwfCompression::Lzma};

// Used only to label traces and failure messages; any value outside the three known cases gets
// "?".
const char* nameOf(SwfCompression compression) {
    switch (compression) {
    case SwfCompression::None: return "plain";
    case SwfCompression::Zlib: return "zlib";
    case SwfCompression::Lzma: return "lzma";
    }
    return "?";
}

// A movie whose long tag holds noise: its compressed form is as long as the image, so a cut in
// the compressed file cuts the image at about the same share.
SwfBuilder sampleMovie() {
    SwfBuilder movie;
    // A frame of 11000 by 8000 twips gives 550 by 400 pixels at 20 twips per pixel, and 0x0C80 as
    // 8.8 fixed point gives a frame rate of 12; later tests expect exactly these values.
    movie.version(9).header({.xMin = 0, .xMax = 11000, .yMin = 0, .yMax = 8000, .frameRate = 0x0C80, .frameCount = 42});
    Bytes body;
    std::uint32_t state = 7;
    for (int i = 0; i < 3000; ++i) {
        // A linear congruential step with a fixed seed, so every run builds the same 3000 noise
        // bytes. Taking the top byte avoids the short cycles of the low bits.
        state = state * 1103515245 + 12345;
        body.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    movie.add(testing::tag(9, {0xFF, 0xFF, 0xFF}));
    // Tag 14 carries the noise body and tag 0 closes the tag list.
    movie.add(testing::tag(14, body));
    movie.add(testing::tag(1, {}));
    movie.add(testing::tag(0, {}));
    return movie;
}

std::string writeMovie(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder.file(name);
    // EXPECT rather than ASSERT, so a failed write is reported but the path is still returned to
    // the caller.
    EXPECT_TRUE(testing::writeFile(path, bytes));
    return path;
}

// Copies exactly length() bytes, leaving out the two zero bytes that load places after the image.
Bytes imageOf(const SwfImage& swf) { return Bytes(swf.data(), swf.data() + swf.length()); }

std::string errorText(const SwfImage& swf) { return describeSwfLoadError(swf.error(), swf.systemError()); }

// The movie header as the programs probe it; `info` is left alone when the file is not a movie.
bool probe(const std::string& path, SwfMovieInfo& info) {
    Failure failure;
    const std::optional<SourceFacts> facts = probeSource(path, SourceKind::Swf, failure);
    if (facts)
        info = facts->movie;
    return facts.has_value();
}

TEST(SwfLoadTest, PlainZlibAndLzmaMoviesLoadToTheSameImage) {
    TempFolder folder;
    const SwfBuilder movie = sampleMovie();
    const Bytes expected = movie.image();
    for (const bool endMarker : {false, true}) {
        for (const SwfCompression compression : kAllCompressions) {
            SCOPED_TRACE(std::string(nameOf(compression)) + (endMarker ? " with end marker" : ""));
            SwfBuilder variant = movie;
            // The builder is copied for each pass, so setting the end marker never changes the
            // shared movie.
            const std::string path = writeMovie(folder, "movie.swf", variant.lzmaEndMarker(endMarker).build(compression));

            SwfImage swf;
            ASSERT_TRUE(swf.load(path, false)) << errorText(swf);
            EXPECT_EQ(swf.compression(), compression);
            const SwfMovieInfo expectedInfo{.width = 550, .height = 400, .frameRate = 12, .frameCount = 42, .version = 9};
            EXPECT_EQ(swf.movie(), expectedInfo);
            EXPECT_EQ(swf.frameRateFixed(), 0x0C80);
            // The body matches the plain image; the signature letter stays as the file had it.
            Bytes image = imageOf(swf);
            ASSERT_EQ(image.size(), expected.size());
            // The comparison starts at index 1 because the first signature letter shows the file's
            // compression and differs from the plain image.
            EXPECT_TRUE(std::equal(image.begin() + 1, image.end(), expected.begin() + 1));
            EXPECT_EQ(swf.data()[swf.length()], 0) << "two zero bytes follow the image";
            EXPECT_EQ(swf.data()[swf.length() + 1], 0);
            // With 15-bit fields the rectangle takes 5 + 4×15 = 65 bits, or 9 bytes; adding 2
            // bytes of rate and 2 of count gives 13 bytes after the 8-byte file header.
            EXPECT_EQ(swf.firstTagOffset(), 8u + 13u) << "15-bit rectangle fields, rate, count";

            SwfMovieInfo probed;
            ASSERT_TRUE(probe(path, probed));
            EXPECT_EQ(probed, expectedInfo);
        }
    }
}

TEST(SwfLoadTest, MalformedFilesAreRejectedInBothModes) {
    TempFolder folder;
    const Bytes good = sampleMovie().build(SwfCompression::None);
    auto withByte = [&](std::size_t index, std::uint8_t value) {
        Bytes bytes = good;
        bytes[index] = value;
        return bytes;
    };
    // Writes the declared length little-endian into bytes 4 to 7 and leaves the rest of the good
    // movie unchanged.
    auto declaring = [&](std::uint32_t length) {
        Bytes bytes = good;
        bytes[4] = static_cast<std::uint8_t>(length);
        bytes[5] = static_cast<std::uint8_t>(length >> 8);
        bytes[6] = static_cast<std::uint8_t>(length >> 16);
        bytes[7] = static_cast<std::uint8_t>(length >> 24);
        return bytes;
    };
    const struct {
        const char* name;
        Bytes bytes;
        SwfLoadError error;
    } cases[] = {
        {"empty", {}, SwfLoadError::ShorterThanHeader},
        {"seven bytes", Bytes(good.begin(), good.begin() + 7), SwfLoadError::ShorterThanHeader},
        {"FWX", withByte(2, 'X'), SwfLoadError::BadSignature},
        {"GWS", withByte(0, 'G'), SwfLoadError::BadSignature},
        {"fws lower case", withByte(0, 'f'), SwfLoadError::BadSignature},
        {"declared 20", declaring(20), SwfLoadError::DeclaredLengthTooSmall},
        {"declared 0", declaring(0), SwfLoadError::DeclaredLengthTooSmall},
        {"zlib body of garbage", Bytes{'C', 'W', 'S', 9, 100, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'},
         SwfLoadError::NothingDecompressed},
        {"zlib with no body", Bytes{'C', 'W', 'S', 9, 100, 0, 0, 0}, SwfLoadError::NothingDecompressed},
        {"lzma without properties", Bytes{'Z', 'W', 'S', 13, 100, 0, 0, 0, 1, 0, 0, 0, 0x5D},
         SwfLoadError::NothingDecompressed},
        {"header only", Bytes(good.begin(), good.begin() + 8), SwfLoadError::TruncatedMovieHeader},
    };
    for (const auto& c : cases) {
        const std::string path = writeMovie(folder, "bad.swf", c.bytes);
        SwfImage swf;
        EXPECT_FALSE(swf.load(path, false)) << c.name;
        EXPECT_EQ(swf.error(), c.error) << c.name;
        // A failed load must leave the image null with length 0, so no caller can use half-loaded
        // data.
        EXPECT_EQ(swf.data(), nullptr) << c.name << ": no partial image survives";
        EXPECT_EQ(swf.length(), 0u) << c.name;
        EXPECT_FALSE(errorText(swf).empty());

        SwfMovieInfo info{.width = 7};
        EXPECT_FALSE(probe(path, info)) << c.name;
        EXPECT_EQ(info.width, 7) << c.name << ": a failed probe leaves the record alone";
    }
}

// The LZMA header names a dictionary size of up to 4 GiB. A movie asking for the most must still
// load, in a process that could not hold such a dictionary, also when it declares a 4 GiB body.
TEST(SwfLoadTest, LzmaMovieAskingForAHugeDictionaryLoadsInLittleMemory) {
    TempFolder folder;
    const SwfBuilder movie = sampleMovie();
    const Bytes expected = movie.image();
    for (const bool claimsFourGigabytes : {false, true}) {
        SCOPED_TRACE(claimsFourGigabytes ? "declaring 4 GiB" : "declaring its length");
        Bytes bytes = SwfBuilder(movie).build(SwfCompression::Lzma);
        // Skips the 8-byte file header, the 4-byte compressed length and the lc/lp/pb byte, so the
        // next 4 bytes set the dictionary size to 0xFFFFFFFF.
        constexpr std::size_t kDictionarySizeOffset = 8 + 4 + 1; // header, compressed length, lc/lp/pb byte
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[kDictionarySizeOffset + i] = 0xFF;
            if (claimsFourGigabytes)
                bytes[4 + i] = 0xFF;
        }
        const std::string path = writeMovie(folder, "huge-dictionary.swf", bytes);

        SwfImage swf;
        ASSERT_TRUE(swf.load(path, false)) << errorText(swf);
        const Bytes image = imageOf(swf);
        ASSERT_EQ(image.size(), expected.size());
        EXPECT_TRUE(std::equal(image.begin() + 8, image.end(), expected.begin() + 8)) << "the body decodes whole";

        const auto status = testing::runWithAddressSpaceLimit(1u << 30, [&] { return SwfImage().load(path, false); });
        // The status is checked only when one comes back; it must be 0 for a load under a 1 GiB
        // address-space cap.
        if (status) {
            EXPECT_EQ(*status, 0) << "loading failed with 1 GiB of address space to spare";
        }
    }
}

TEST(SwfLoadTest, MissingFilesAndFoldersFailWithTheirReason) {
    TempFolder folder;
    SwfImage swf;
    EXPECT_FALSE(swf.load(folder.file("missing.swf"), false));
    EXPECT_EQ(swf.error(), SwfLoadError::CannotOpen);
    EXPECT_NE(errorText(swf).find("No such file"), std::string::npos) << errorText(swf);
    // A folder opens but cannot be read as a file, so the error is ReadFailed rather than
    // CannotOpen.
    EXPECT_FALSE(swf.load(folder.path(), false));
    EXPECT_EQ(swf.error(), SwfLoadError::ReadFailed);
    SwfMovieInfo info;
    EXPECT_FALSE(probe("", info));
}

TEST(SwfLoadTest, PlainFileShorterThanDeclaredLoadsWithItsRealLength) {
    TempFolder folder;
    const Bytes full = sampleMovie().build(SwfCompression::None);
    // Cut inside the long tag: conversion mode takes what is there.
    const Bytes cut(full.begin(), full.begin() + 100);
    const std::string path = writeMovie(folder, "cut.swf", cut);
    SwfImage swf;
    ASSERT_TRUE(swf.load(path, false));
    EXPECT_EQ(swf.length(), 100u);
    EXPECT_EQ(imageOf(swf), cut);

    // The probe wants 20 body bytes even where the movie header needs fewer.
    const std::string shortPath = writeMovie(folder, "short.swf", Bytes(full.begin(), full.begin() + 27));
    SwfMovieInfo info;
    EXPECT_FALSE(probe(shortPath, info));
    EXPECT_FALSE(swf.load(shortPath, true));
    EXPECT_EQ(swf.error(), SwfLoadError::BodyTooShort);
    EXPECT_TRUE(swf.load(shortPath, false)) << "conversion mode has all the header needs";
    // 28 bytes give exactly 20 body bytes, the smallest file the probe accepts.
    EXPECT_TRUE(probe(writeMovie(folder, "just.swf", Bytes(full.begin(), full.begin() + 28)), info));
}

TEST(SwfLoadTest, FileLongerThanDeclaredIsReadUpToItsDeclaredLength) {
    TempFolder folder;
    Bytes bytes = sampleMovie().build(SwfCompression::None);
    const std::size_t declared = bytes.size();
    // The 5000 extra bytes must be ignored, since length() stops at the declared size.
    bytes.resize(bytes.size() + 5000, 0xEE);
    SwfImage swf;
    ASSERT_TRUE(swf.load(writeMovie(folder, "long.swf", bytes), false));
    EXPECT_EQ(swf.length(), declared);
}

TEST(SwfLoadTest, DamagedCompressedBodyKeepsWhatDecodedBeforeTheDamage) {
    TempFolder folder;
    const SwfBuilder movie = sampleMovie();
    const Bytes expected = movie.image();
    for (const SwfCompression compression : {SwfCompression::Zlib, SwfCompression::Lzma}) {
        SCOPED_TRACE(nameOf(compression));
        const Bytes whole = movie.build(compression);
        const struct {
            const char* name;
            Bytes bytes;
        } damaged[] = {
            {"truncated", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3))},
            {"overwritten", [&] {
                 Bytes bytes = whole;
                 // From the middle of the file onward every byte is replaced by i×151 truncated to
                 // 8 bits, so the stream is corrupted but keeps its full size.
                 for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i)
                     bytes[i] = static_cast<std::uint8_t>(i * 151);
                 return bytes;
             }()},
        };
        for (const auto& d : damaged) {
            SwfImage swf;
            ASSERT_TRUE(swf.load(writeMovie(folder, "damaged.swf", d.bytes), false)) << d.name;
            EXPECT_LE(swf.length(), expected.size()) << d.name;
            // zlib and LZMA notice damage only some way after it, so only the output that came
            // from intact input is known: here at least the first third of the body.
            const std::size_t intact = expected.size() / 3;
            ASSERT_GT(swf.length(), intact) << d.name;
            // Compares from offset 8 to skip the signature and length, which differ between
            // compressed and plain files.
            EXPECT_TRUE(std::equal(swf.data() + 8, swf.data() + intact, expected.begin() + 8)) << d.name;
        }
    }
}

TEST(SwfLoadTest, FrameRatesKeepTheirIntegerPart) {
    TempFolder folder;
    const struct {
        std::uint16_t fixed;
        std::int32_t frameRate;
    } cases[] = {{0x1800, 24}, {0x0C80, 12}, {0x00FF, 0}, {0x0000, 0}, {0x0100, 1}, {0xFFFF, 255}};
    for (const auto& c : cases) {
        SwfBuilder movie;
        movie.header({.frameRate = c.fixed}).add(testing::tag(9, Bytes(20, 0))).add(testing::tag(0, {}));
        SwfMovieInfo info;
        ASSERT_TRUE(probe(writeMovie(folder, "rate.swf", movie.build(SwfCompression::None)), info));
        EXPECT_EQ(info.frameRate, c.frameRate) << std::hex << c.fixed;
    }
}

TEST(SwfLoadTest, FrameSizeInPixelsTruncatesTowardZero) {
    TempFolder folder;
    const struct {
        MovieHeader header;
        std::int32_t width, height;
    } cases[] = {
        {{.xMin = 0, .xMax = 11000, .yMin = 0, .yMax = 8000}, 550, 400},
        {{.xMin = -2000, .xMax = 2000, .yMin = 10, .yMax = 49}, 200, 1},
        {{.xMin = 0, .xMax = -30, .yMin = 30, .yMax = 0}, -1, -1}, // -1.5 becomes -1
        {{.xMin = 0, .xMax = 0, .yMin = 0, .yMax = 0, .rectBits = 0}, 0, 0},
    };
    for (const auto& c : cases) {
        for (const SwfCompression compression : kAllCompressions) {
            SwfBuilder movie;
            // Tag 9 comes after tag 0 here, so the header is read without depending on the tag
            // order.
            movie.header(c.header).add(testing::tag(0, {})).add(testing::tag(9, Bytes(20, 0)));
            SwfMovieInfo info;
            ASSERT_TRUE(probe(writeMovie(folder, "size.swf", movie.build(compression)), info));
            EXPECT_EQ(info.width, c.width) << nameOf(compression);
            EXPECT_EQ(info.height, c.height) << nameOf(compression);
        }
    }
}

// A rectangle of 31-bit fields takes 17 bytes, so rate and count end 21 bytes into the body:
// one byte more than the 20 a probe insists on.
TEST(SwfLoadTest, WidestRectangleInProbeMode) {
    TempFolder folder;
    SwfBuilder movie;
    // The width is (2^30 − 20)/20 = 53687090.2, which becomes 53687090; the height is 20/20 = 1;
    // and 0x1E00 gives a rate of 30.
    movie.header({.xMin = -(1 << 29), .xMax = (1 << 29) - 20, .yMin = 0, .yMax = 20, .rectBits = 31, .frameRate = 0x1E00,
                  .frameCount = 7});
    movie.add(testing::tag(0, {}));
    const Bytes whole = movie.build(SwfCompression::None);
    for (const SwfCompression compression : kAllCompressions) {
        SwfMovieInfo info;
        ASSERT_TRUE(probe(writeMovie(folder, "wide.swf", movie.build(compression)), info))
            << nameOf(compression);
        EXPECT_EQ(info.width, 53687090) << nameOf(compression);
        EXPECT_EQ(info.height, 1);
        EXPECT_EQ(info.frameRate, 30);
        EXPECT_EQ(info.frameCount, 7);
    }
    // With only 20 body bytes the frame count is missing: rejected, nothing read beyond the data.
    SwfImage swf;
    SwfMovieInfo info;
    // 28 bytes hold 20 body bytes, but 17 + 2 + 2 = 21 are needed, so probe mode stops at the
    // missing frame count.
    EXPECT_FALSE(swf.load(writeMovie(folder, "wide-cut.swf", Bytes(whole.begin(), whole.begin() + 28)), true));
    EXPECT_FALSE(probe(folder.file("wide-cut.swf"), info));
    EXPECT_EQ(swf.error(), SwfLoadError::TruncatedMovieHeader);
}

// Large plain movies are mapped instead of read: the same image, up to the declared length.
TEST(SwfLoadTest, LargePlainMovieIsUsedInPlace) {
    TempFolder folder;
    SwfBuilder movie;
    // A 3 MiB tag makes the movie large enough for the in-place path that the comment above
    // describes.
    movie.add(testing::tag(14, Bytes(3 << 20, 0x5A))).add(testing::tag(0, {}));
    const Bytes image = movie.image();
    Bytes file = image;
    file.resize(file.size() + 1000, 0xEE); // bytes past the declared length
    SwfImage swf;
    ASSERT_TRUE(swf.load(writeMovie(folder, "big.swf", file), false));
    EXPECT_EQ(imageOf(swf), image);
    SwfMovieInfo info;
    ASSERT_TRUE(probe(folder.file("big.swf"), info));
    EXPECT_EQ(info, swf.movie());
}

// A header may claim any length up to 4 GiB; memory must follow the bytes that really exist.
TEST(SwfLoadTest, HugeDeclaredLengthDoesNotReserveMemory) {
    TempFolder folder;
    for (const SwfCompression compression : kAllCompressions) {
        SwfBuilder movie = sampleMovie();
        movie.declaredLength(0xFFFFFFFF);
        const Bytes bytes = movie.build(compression);
        SwfImage swf;
        ASSERT_TRUE(swf.load(writeMovie(folder, "huge.swf", bytes), false)) << nameOf(compression);
        EXPECT_EQ(swf.length(), movie.image().size()) << nameOf(compression);
        // The image fits in about 3 KB, so a capacity under 4 MiB shows that the 0xFFFFFFFF length
        // was not used to size the buffer.
        EXPECT_LT(swf.capacity(), std::size_t{4} << 20) << nameOf(compression);
    }
}

// Reads the Linux rchar counter, the bytes this process has read through read-like calls, and
// returns 0 when the file or the key is absent.
std::uint64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

// Adding a folder of big movies must be quick: a probe reads the start of the file only.
TEST(SwfLoadTest, ProbeOfACompressedMovieReadsOnlyItsStart) {
    TempFolder folder;
    SwfBuilder movie;
    // 2 MiB of noise keeps the compressed file about 2 MiB long, far more than the 64 KiB a probe
    // may read.
    Bytes noise(2 << 20);
    std::uint32_t state = 1;
    for (auto& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    movie.add(testing::tag(14, noise)).add(testing::tag(0, {}));
    for (const SwfCompression compression : {SwfCompression::Zlib, SwfCompression::Lzma}) {
        const std::string path = writeMovie(folder, "big.swf", movie.build(compression));
        const std::uint64_t before = bytesReadByThisProcess();
        SwfMovieInfo info;
        ASSERT_TRUE(probe(path, info));
        const std::uint64_t read = bytesReadByThisProcess() - before;
        // The counter difference covers everything the process read during the probe, including
        // any other reads made in that time.
        EXPECT_LT(read, 64u * 1024) << nameOf(compression) << " probe read " << read << " bytes";
        EXPECT_EQ(info.width, 550);
    }
}

TEST(SwfLoadTest, ProbeKeepsNoImageAndConversionChoosesTheOutputBase) {
    TempFolder folder;
    TempFolder home;
    testing::ScopedHome scope(home.path());
    const std::string path = writeMovie(folder, "movie.swf", sampleMovie().build(SwfCompression::Zlib));
    SwfImage swf;
    // In probe mode the header is parsed but no image is kept, so data() stays null while
    // frameCount is already known.
    ASSERT_TRUE(swf.load(path, true));
    EXPECT_EQ(swf.data(), nullptr);
    EXPECT_EQ(swf.movie().frameCount, 42);

    ASSERT_TRUE(swf.load(path, false));
    EXPECT_NE(swf.data(), nullptr);
    const OutputPlace place = decideOutputPlace(SourceKind::Swf, OutputJob::Convert, placeOfFile(path));
    EXPECT_EQ(place.base, folder.file("movie"));
    // Deciding the output place must not create files or folders next to the movie.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"movie.swf"}) << "the folder probe leaves nothing";

    // After release, data, length and the movie record are all back to their empty values.
    swf.release();
    EXPECT_EQ(swf.data(), nullptr);
    EXPECT_EQ(swf.length(), 0u);
    EXPECT_EQ(swf.movie(), SwfMovieInfo{});
}

TEST(SwfOutputNamesTest, NumbersHaveAtLeastThreeDigits) {
    // Numbers are zero-padded to three digits and appended after an underscore; 1000 keeps all
    // four of its digits.
    EXPECT_EQ(swfOutputName("/a/movie", 1, ".mp3"), "/a/movie_001.mp3");
    EXPECT_EQ(swfOutputName("/a/movie", 999, ".wav"), "/a/movie_999.wav");
    EXPECT_EQ(swfOutputName("/a/movie", 1000, ".wav"), "/a/movie_1000.wav");
}

TEST(SwfOutputNamesTest, NextFreeNameSkipsTakenNamesAndUsesUpNumbers) {
    TempFolder folder;
    ASSERT_TRUE(testing::writeFile(folder.file("m_001.mp3"), {1}));
    ASSERT_TRUE(testing::writeFile(folder.file("m_002.mp3"), {1}));
    std::int32_t next = 1;
    // The counter starts at 1, skips the taken names 001 and 002, returns 003 and moves on to 4.
    EXPECT_EQ(nextFreeSwfOutputName(folder.file("m"), next, ".mp3"), folder.file("m_003.mp3"));
    EXPECT_EQ(next, 4);
    // The counter is shared across extensions, so the .wav name uses 004 even though m_001.wav is
    // free.
    EXPECT_EQ(nextFreeSwfOutputName(folder.file("m"), next, ".wav"), folder.file("m_004.wav"));
    EXPECT_EQ(next, 5);
}

} // namespace
} // namespace tovarel
