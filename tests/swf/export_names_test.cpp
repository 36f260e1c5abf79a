// Names from the movie: event sounds the movie exports are written under their names, with the
// characters file names cannot hold replaced and clashes numbered; the others keep their numbers.
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

TEST(ExportNamesTest, ExportedSoundsTakeTheirNames) {
    TempFolder folder;
    SwfBuilder movie;
    // 200 bytes of 0x80, one byte a sample for 8-bit mono, matching the sample count of 200.
    const Bytes pcm(200, 0x80);
    for (std::uint16_t id = 1; id <= 5; ++id)
        movie.add(defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 200, pcm));
    // Sound 1's name holds '/' and '?', 3 gets a plain name, 5 is "..", and 2 and 4 are not
    // exported.
    movie.add(namesTag(SwfTag::ExportAssets, {{1, "boom/bang?"}, {3, "Music"}, {5, ".."}}));
    // Sound 4 is named only here; sound 1 keeps its ExportAssets name, as the expected list shows.
    movie.add(namesTag(SwfTag::SymbolClass, {{4, "sounds.Hit"}, {1, "ignored, named already"}}));
    movie.add(tag(SwfTag::End, {}));
    const std::string path = folder.file("movie.swf");
    ASSERT_TRUE(writeFile(path, movie.build(SwfCompression::None)));
    // The file that sound 3's name would take already exists.
    ASSERT_TRUE(writeFile(folder.file("movie_Music.wav"), {1})) << "someone else's file";
    NullProgress progress;

    RunSettings settings;
    settings.output.format = OutputFormat::Wav;
    settings.exportNames = true;
    JobResult named = convertFile(path, settings, progress);
    ASSERT_TRUE(named.succeeded()) << named.failure.text;
    std::vector<std::string> names;
    for (const SoundElement& sound : named.elements())
        names.emplace_back(platform::fileNamePart(sound.path));
    // '/' and '?' became '_'; unnamed sound 2 keeps 002; sound 3 became Music_1 beside the
    // existing file; ".." ended up as a single '_'.
    EXPECT_EQ(names, (std::vector<std::string>{"movie_boom_bang_.wav", "movie_002.wav", "movie_Music_1.wav", "movie_sounds.Hit.wav",
                                               "movie__.wav"}));
    EXPECT_EQ(readFile(folder.file("movie_Music.wav")), Bytes{1}) << "never replaced";
    EXPECT_EQ(named.names.at(1), "boom/bang?") << "the movie's own name, for the report";

    // Converted to MP3, the PCM sounds keep the names; the numbered one keeps its number.
    for (const SoundElement& sound : named.elements())
        platform::removeFile(sound.path);
    // The existing file ends in .wav, so the MP3 of sound 3 no longer clashes and loses its _1.
    settings.output.format = OutputFormat::Mp3;
    named = convertFile(path, settings, progress);
    ASSERT_TRUE(named.succeeded()) << named.failure.text;
    names.clear();
    for (const SoundElement& sound : named.elements())
        names.emplace_back(platform::fileNamePart(sound.path));
    EXPECT_EQ(names, (std::vector<std::string>{"movie_boom_bang_.mp3", "movie_002.mp3", "movie_Music.mp3", "movie_sounds.Hit.mp3",
                                               "movie__.mp3"}));

    for (const SoundElement& sound : named.elements())
        platform::removeFile(sound.path);
    // Converted with false in place of the settings, every sound falls back to its three-digit
    // number.
    const JobResult numbered = convertFile(path, false, progress);
    ASSERT_TRUE(numbered.succeeded());
    names.clear();
    for (const SoundElement& sound : numbered.elements())
        names.emplace_back(platform::fileNamePart(sound.path));
    EXPECT_EQ(names, (std::vector<std::string>{"movie_001.wav", "movie_002.wav", "movie_003.wav", "movie_004.wav", "movie_005.wav"}))
        << "numbers by default";
}

} // namespace
} // namespace tovarel
