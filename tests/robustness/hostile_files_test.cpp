// Hostile and damaged files: every fixture cut short at many places and with bits flipped
// converts or fails cleanly, never crashes, and leaves nothing behind when it fails; a full disk
// at any point fails cleanly too; movies built to exhaust memory, stack or arithmetic are
// handled within bounds.
#include "audio/audio_library.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/write_failure_seam.h"
#include "swf/swf_image.h"
#include "tests/support/flv_builder.h"
#include "tests/support/memory_limit.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>
#include <random>

namespace tovarel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::size_t kLongestPrefix = 96 * 1024; // damage near the start matters most; keeps the suite quick
constexpr int kCuts = 10;
constexpr int kFlips = 10;

std::vector<fs::path> fixtureFiles() {
    std::vector<fs::path> files;
    const auto collect = [&](const std::string& folder) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".swf" || extension == ".flv")
                files.push_back(entry.path());
        }
    };
    collect(testDataPath("flv"));
    collect(testDataPath("codecs"));
    collect(testDataPath("hostile"));
    collect(std::string(TOVAREL_SOURCE_DIR) + "/examples");
    if (const auto shared = sharedFixturesFolder())
        collect(*shared);
    std::sort(files.begin(), files.end());
    return files;
}

// Converts `bytes` as a movie or clip of that extension in an empty folder. A success leaves its
// outputs (removed here); a failure must leave only the source.
struct Tally {
    int tried = 0;
    int converted = 0;
    int leftovers = 0;
};

void convertOnce(const Bytes& bytes, const std::string& extension, bool toMp3, Tally& tally) {
    TempFolder work;
    const std::string path = work.file("damaged" + extension);
    ASSERT_TRUE(writeFile(path, bytes));
    NullProgress progress;
    const JobResult result = convertFile(path, toMp3, progress);
    const bool ok = result.succeeded();
    std::vector<std::string> produced;
    for (const SoundElement& sound : result.elements())
        if (sound.written)
            produced.emplace_back(platform::fileNamePart(sound.path));
    ++tally.tried;
    tally.converted += ok ? 1 : 0;
    std::vector<std::string> expected = {"damaged" + extension};
    expected.insert(expected.end(), produced.begin(), produced.end());
    std::sort(expected.begin(), expected.end());
    if (work.entries() != expected) {
        ++tally.leftovers;
        ADD_FAILURE() << "left behind: " << ::testing::PrintToString(work.entries());
    }
}

class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }
    TempFolder home;
    ScopedHome scope{home.path()};
};

TEST_F(HostileFilesTest, TruncatedAndBitFlippedFixtures) {
    Tally tally;
    int planned = 0;
    std::mt19937 random(2026);
    for (const fs::path& file : fixtureFiles()) {
        SCOPED_TRACE(file.filename().string());
        Bytes original = readFile(file.string());
        planned += kCuts + (original.empty() ? 0 : kFlips);
        if (original.size() > kLongestPrefix)
            original.resize(kLongestPrefix);
        const std::string extension = file.extension().string();
        for (int cut = 0; cut < kCuts; ++cut) {
            // Cuts inside the first header bytes and spread over the rest.
            const std::size_t at = cut < 4 ? static_cast<std::size_t>(cut * 3) : original.size() * static_cast<std::size_t>(cut) / kCuts;
            convertOnce(Bytes(original.begin(), original.begin() + static_cast<long>(std::min(at, original.size()))),
                        extension, cut % 2 == 0, tally);
        }
        for (int flip = 0; flip < kFlips && !original.empty(); ++flip) {
            Bytes damaged = original;
            const int bits = 1 + flip % 4;
            for (int b = 0; b < bits; ++b) {
                // Half of the flips hit the first 64 bytes: headers, rectangles, tag lengths.
                const std::size_t span = flip % 2 == 0 ? std::min<std::size_t>(64, damaged.size()) : damaged.size();
                damaged[random() % span] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            convertOnce(damaged, extension, flip % 2 == 1, tally);
        }
    }
    std::printf("[ measured ] %d damaged files tried, %d converted, 0 crashes, %d leftovers\n", tally.tried,
                tally.converted, tally.leftovers);
    EXPECT_EQ(tally.leftovers, 0);
    // Every file is damaged every way, and the shared movies, when they sit beside the source,
    // are among them.
    EXPECT_EQ(tally.tried, planned);
    if (sharedFixturesFolder()) {
        EXPECT_GT(tally.tried, 500);
    }
}

// A full disk at any point of a real conversion fails it and leaves nothing.
TEST_F(HostileFilesTest, FullDiskAtAnyPointOfRealConversions) {
    const std::vector<std::string> sources = {std::string(TOVAREL_SOURCE_DIR) + "/examples/sprite-lzma.swf",
                                              std::string(TOVAREL_SOURCE_DIR) + "/examples/chime.swf",
                                              testDataPath("flv/aac-stereo-44100.flv"),
                                              testDataPath("codecs/nelly-tone-8000.flv")};
    for (const std::string& source : sources) {
        for (const bool toMp3 : {true, false}) {
            for (const std::uint64_t room : {0ull, 44ull, 1'000ull, 10'000ull, 25'000ull, 60'000ull, 200'000ull}) {
                SCOPED_TRACE(source + (toMp3 ? " mp3 " : " wav ") + std::to_string(room));
                TempFolder work;
                const std::string copy = work.file(std::string(platform::fileNamePart(source)));
                fs::copy_file(source, copy);
                NullProgress progress;
                platform::failWritesAfter(room);
                const bool ok = convertFile(copy, toMp3, progress).succeeded();
                platform::stopFailingWrites();
                if (!ok) {
                    EXPECT_EQ(work.entries().size(), 1u) << ::testing::PrintToString(work.entries());
                }
            }
        }
    }
}

// Tags whose long-form lengths come near 2^32, in the main timeline and in sprites: every one
// runs past its container and ends the walk there.
TEST_F(HostileFilesTest, LongFormLengthsNearTwoToTheThirtyTwo) {
    for (const std::uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF0u, 0x80000000u, 0x7FFFFFFFu}) {
        for (const std::uint16_t type : {14, 18, 19, 39, 45, 1, 200}) {
            SwfBuilder movie;
            movie.add(tagHeader(type, length, true)).add(Bytes(40, 0x41));
            Bytes sprite = tagHeader(type, length, true);
            appendBytes(sprite, Bytes(20, 0x42));
            movie.add(spriteTag(2, sprite));
            TempFolder work;
            ASSERT_TRUE(writeFile(work.file("long.swf"), movie.build(SwfCompression::None)));
            NullProgress progress;
            JobResult swf = convertFile(work.file("long.swf"), true, progress);
            EXPECT_TRUE(swf.succeeded()) << type << "/" << length;
            EXPECT_TRUE(swf.elements().empty());
            EXPECT_EQ(work.entries(), std::vector<std::string>{"long.swf"});
        }
    }
}

// 1 KiB that claims 4 GiB: loads and converts with memory following the real bytes.
TEST_F(HostileFilesTest, KilobyteMovieDeclaringFourGigabytes) {
    for (const SwfCompression compression : {SwfCompression::None, SwfCompression::Zlib, SwfCompression::Lzma}) {
        SwfBuilder movie;
        movie.declaredLength(0xFFFFFFFF);
        movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::Adpcm, 1, true, true), 0xFFFFFFFF, Bytes(900, 0x5A)));
        TempFolder work;
        ASSERT_TRUE(writeFile(work.file("claims.swf"), movie.build(compression)));
        SwfImage image;
        ASSERT_TRUE(image.load(work.file("claims.swf"), false));
        EXPECT_LT(image.capacity(), std::size_t{4} << 20);
        NullProgress progress;
        const JobResult swf = convertFile(work.file("claims.swf"), false, progress);
        ASSERT_TRUE(swf.succeeded());
        ASSERT_EQ(swf.elements().size(), 1u);
        EXPECT_LT(swf.elements()[0].sampleCount, 4000u) << "no more frames than the data holds";
    }
}

// Memory follows the pieces being worked on, not the length of a sound or a file: a small zlib movie
// whose ADPCM sound decodes to 256 MiB, and a 256 MiB clip, convert with 96 MiB to spare.
TEST_F(HostileFilesTest, LongSoundsAndLargeClipsConvertInBoundedMemory) {
    constexpr std::uint64_t kSpare = 96u << 20;
    TempFolder work;
    {
        // 2-bit mono ADPCM: 33 MiB of zero codes hold more than the 128 Mi frames (256 MiB of 16-bit
        // samples) the tag counts.
        constexpr std::uint32_t kFrames = 128u << 20;
        SwfBuilder movie;
        movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::Adpcm, 3, true, false), kFrames, Bytes(33u << 20, 0)));
        const std::string path = work.file("long.swf");
        ASSERT_TRUE(writeFile(path, movie.build(SwfCompression::Zlib)));
        const auto status = runWithAddressSpaceLimit(kSpare, [&] {
            NullProgress progress;
            const JobResult swf = convertFile(path, false, progress);
            return swf.succeeded() && swf.elements().size() == 1 &&
                   platform::fileSizeOf(swf.elements()[0].path) == 44 + std::uint64_t{kFrames} * 2;
        });
        if (status) {
            EXPECT_EQ(*status, 0) << "the movie's sound did not convert within bounded memory";
        }
    }
    {
        // MP3 tags around sixteen video tags of almost 16 MiB each, left as holes in the file.
        const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({60, 64}, 0.2, 44100), 44100, 1, 64));
        const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 3, true, false);
        constexpr std::uint32_t kVideoSize = 0xFFFFFF;
        const std::string path = work.file("large.flv");
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::uint64_t offset = 0;
        Bytes expected;
        for (int part = 0; part <= 16; ++part) {
            FlvBuilder piece;
            Bytes bytes = part == 0 ? piece.bytes() : Bytes{0, 0, 0, 0}; // header, or the video tag's size field
            FlvBuilder tags;
            tags.audio(mp3, frames[static_cast<std::size_t>(part) % frames.size()]);
            appendBytes(expected, frames[static_cast<std::size_t>(part) % frames.size()]);
            const Bytes& built = tags.bytes();
            bytes.insert(bytes.end(), built.begin() + 13, built.end()); // the tags without a second header
            if (part < 16) {
                FlvBuilder header;
                header.rawTagHeader(9, kVideoSize);
                bytes.insert(bytes.end(), header.bytes().begin() + 13, header.bytes().end());
            }
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
            offset += bytes.size() + kVideoSize;
        }
        ::close(fd);
        ASSERT_GT(platform::fileSizeOf(path), std::uint64_t{256} << 20);
        const auto status = runWithAddressSpaceLimit(kSpare, [&] {
            NullProgress progress;
            const JobResult flv = convertFile(path, true, progress);
            return flv.succeeded() && readFile(trackOf(flv).element.path) == expected;
        });
        if (status) {
            EXPECT_EQ(*status, 0) << "the clip did not convert within bounded memory";
        }
    }
}

// The files the fuzzer found, named by what they did: each converts or fails cleanly, leaves nothing
// behind, and needs no memory it merely asks for (a child process with 1 GiB of address space to
// spare converts it too).
TEST_F(HostileFilesTest, FilesTheFuzzerFoundStayWithinBounds) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testDataPath("hostile")))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Tally tally;
        for (const bool toMp3 : {false, true})
            convertOnce(readFile(file.string()), file.extension().string(), toMp3, tally);
        EXPECT_EQ(tally.leftovers, 0);

        TempFolder work;
        const std::string path = work.file(file.filename().string());
        ASSERT_TRUE(writeFile(path, readFile(file.string())));
        NullProgress progress;
        const bool expected = convertFile(path, false, progress).succeeded();
        for (const std::string& name : work.entries()) {
            if (name != file.filename().string())
                fs::remove(work.file(name));
        }
        const auto status = runWithAddressSpaceLimit(1u << 30, [&] {
            NullProgress quiet;
            return convertFile(path, false, quiet).succeeded() == expected;
        });
        if (status) {
            EXPECT_EQ(*status, 0) << "with 1 GiB to spare the conversion ended otherwise (or crashed)";
        }
    }
}

} // namespace
} // namespace tovarel
