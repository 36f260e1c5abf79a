// `tovarel-cli convert` and the sound list of `info`: what they print, where files go, exit statuses.
#include "cli/convert_command.h"
#include "cli/info_command.h"
#include "platform/file_system.h"
#include "tests/support/avm1_assembler.h"
#include "tests/support/flv_builder.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/sample_movies.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sstream>

namespace tovarel::cli {
namespace {

using namespace tovarel::testing;

// Holds the exit status and everything one in-process command run wrote to its two streams.
struct CommandRun {
    int status;
    std::string out, err;
};

// Runs the command inside this process, with string streams in place of the program's standard
// output and error. Every command other than Info goes to runConvert, so Soundtrack runs through
// it too.
CommandRun run(Options options) {
    std::ostringstream out, err;
    const int status = options.command == Command::Info ? runInfo(options, out, err) : runConvert(options, out, err);
    return {status, out.str(), err.str()};
}

// Shorthand for the common cases. toMp3 false selects WAV, and an empty outFolder leaves
// outputFolder empty; the tests below show that files are then written beside the source.
CommandRun run(Command command, std::vector<std::string> paths, bool json, bool toMp3 = true, std::string outFolder = {}) {
    Options options;
    options.command = command;
    options.json = json;
    options.output.format = toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
    options.outputFolder = std::move(outFolder);
    options.paths = std::move(paths);
    return run(std::move(options));
}

// A movie with an MP3 event sound (id 1, 3 frames) and an MP3 stream in sprite 5 (2 blocks).
std::string writeMovie(const TempFolder& folder, const std::string& name) {
    // Static, so the tone is encoded and split into frames once and shared by every movie this
    // writes. Frames 0 to 4 are used below, so the split must yield at least five.
    static const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(tone(440, 0.5, 22050), 22050, 1, 32));
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    Bytes event;
    for (int i = 0; i < 3; ++i)
        appendBytes(event, frames[static_cast<std::size_t>(i)]);
    // Each block of the stream is declared as 576 samples, so its two blocks give 2 × 576 = 1152,
    // the stream's sampleCount in the reports. The event sound's 1728 is 3 × 576 for its three
    // frames.
    Bytes sprite = streamHeadTag(mp3, 576);
    appendBytes(sprite, mp3StreamBlockTag(576, frames[3]));
    appendBytes(sprite, mp3StreamBlockTag(576, frames[4]));
    appendBytes(sprite, tag(SwfTag::End, {}));
    SwfBuilder movie;
    // The event sound, id 1, sits on the main timeline and the stream in sprite 5; the reports
    // below list them in this order.
    movie.add(defineSoundTag(1, mp3, 1728, event)).add(spriteTag(5, sprite)).add(tag(SwfTag::End, {}));
    const std::string path = folder.file(name);
    EXPECT_TRUE(writeFile(path, movie.build(SwfCompression::Zlib)));
    return path;
}

// The event sound becomes game_001 and the sprite's stream game_002, numbered in the order the
// movie holds them. The stream reports a null id and its 1152 samples.
TEST(ConvertCommandTest, JsonReportsEverySoundWritten) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::string movie = writeMovie(folder, "game.swf");
    const CommandRun result = run(Command::Convert, {movie}, true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              R"({"source":")" + movie + R"(","kind":"swf","status":"ok","sounds":[)" +
                  R"({"path":")" + folder.file("game_001.mp3") +
                  R"(","id":1,"format":"mp3","channels":1,"bitsPerSample":16,"sampleRate":22050,"sampleCount":1728,"written":true},)" +
                  R"({"path":")" + folder.file("game_002.mp3") +
                  R"(","id":null,"format":"mp3","channels":1,"bitsPerSample":16,"sampleRate":22050,"sampleCount":1152,"written":true}],"skipped":[]})" + "\n");
    EXPECT_TRUE(platform::fileExists(folder.file("game_001.mp3")));
}

// The name keeps "game" from game.SWF, while the files take a lowercase .wav in the given sounds
// folder. The folder listing shows nothing was written beside the movie.
TEST(ConvertCommandTest, TextWavTargetAndOutputFolder) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::string movie = writeMovie(folder, "game.SWF");
    const CommandRun result = run(Command::Convert, {movie}, false, false, folder.file("sounds"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, movie + ": 2 sounds: " + folder.file("sounds/game_001.wav") + ", " +
                              folder.file("sounds/game_002.wav") + "\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"game.SWF", "sounds"}));
}

TEST(ConvertCommandTest, ReportsNameTheContainerAndWhatGaplessCannotKeep) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    // An MP3 event sound whose seek value no file can honour.
    const Bytes frames = encodeMp3(tone(440, 0.2, 22050), 22050, 1, 32);
    SwfBuilder builder;
    // The -5 passed last is the seek value the comment above speaks of. The sound is declared as
    // 1000 samples.
    builder.add(defineSoundTag(1, soundFormatByte(SoundFormat::Mp3, 2, true, false), 1000, frames, -5)).add(tag(SwfTag::End, {}));
    const std::string movie = folder.file("loop.swf");
    ASSERT_TRUE(writeFile(movie, builder.build(SwfCompression::None)));
    const std::string clip = folder.file("voice.flv");
    // A Speex clip, which native output writes as .spx with the JSON format "ogg".
    ASSERT_TRUE(writeFile(clip, readFile(testDataPath("flv/speex-16000.flv"))));
    Options options;
    options.command = Command::Convert;
    options.output = {OutputFormat::Native, true, false};
    options.paths = {movie, clip};
    options.jobs = 1;
    const CommandRun text = run(options);
    EXPECT_EQ(text.status, 0);
    // Native output keeps the MP3 as loop.mp3 and the Speex track as voice.spx. Neither name is
    // numbered, because each source gives one sound.
    EXPECT_EQ(text.out, movie + ": 1 sound: " + folder.file("loop.mp3") + "\n" + clip + ": 1 sound: " + folder.file("voice.spx") + "\n");
    // The note about the seek goes to standard error, prefixed with the program, the source and
    // the written file's name, yet the status stays 0.
    EXPECT_EQ(text.err, "tovarel-cli: " + movie + ": loop.mp3: its seek of -5 samples is negative; the file plays all of its frames\n");
    options.json = true;
    // The second run writes into the same folder, so the Speex track cannot take voice.spx again
    // and becomes voice_1.spx; the existing file is not replaced.
    const CommandRun json = run(options);
    EXPECT_NE(json.out.find(R"("format":"mp3","channels":1,"bitsPerSample":16,"sampleRate":22050,"sampleCount":)"), std::string::npos);
    EXPECT_NE(json.out.find(R"(,"note":"its seek of -5 samples is negative; the file plays all of its frames","written":true)"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("path":")" + folder.file("voice_1.spx") + R"(","id":null,"format":"ogg")"), std::string::npos) << json.out;
}

TEST(ConvertCommandTest, FailuresGetOneLineAndStatusOne) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::string good = writeMovie(folder, "good.swf");
    // The file begins with the CWS signature, but the test expects its body not to decompress.
    ASSERT_TRUE(writeFile(folder.file("bad.swf"), {'C', 'W', 'S', 9, 100, 0, 0, 0, 1, 2, 3}));
    const CommandRun text = run(Command::Convert, {folder.file("bad.swf"), good, folder.file("nothing.swf")}, false);
    EXPECT_EQ(text.status, 1);
    // There are two error lines, one for bad.swf and one for the missing nothing.swf. good.swf
    // still converts and is reported on standard output, and one failure is enough for status 1.
    EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 2);
    EXPECT_NE(text.err.find("bad.swf: damaged SWF movie: the compressed body cannot be decompressed"), std::string::npos);
    EXPECT_NE(text.out.find("good.swf: 2 sounds"), std::string::npos);

    const CommandRun json = run(Command::Convert, {folder.file("bad.swf")}, true);
    EXPECT_EQ(json.status, 1);
    // A source that could not be read has no "kind" and no "sounds"; the errorKind "damaged" goes
    // with the message for people.
    EXPECT_EQ(json.out, R"({"source":")" + folder.file("bad.swf") +
                            R"(","status":"failure","error":"damaged SWF movie: the compressed body cannot be decompressed","errorKind":"damaged"})" + "\n");
}

// Every failure names its kind for scripts, beside the line for people; a source that could be
// read but not converted keeps its "kind" and "sounds".
TEST(ConvertCommandTest, JsonFailuresNameTheirKind) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::string good = writeMovie(folder, "good.swf");
    ASSERT_TRUE(writeFile(folder.file("text.swf"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
    // An FLV file that this test expects to fail with errorKind no-sound.
    ASSERT_TRUE(writeFile(folder.file("silent.flv"), {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}));
    ASSERT_TRUE(writeFile(folder.file("notes.txt"), {'x'}));
    const struct {
        std::string source;
        std::string outFolder;
        std::string expected; // the end of the JSON line
    } cases[] = {
        {folder.file("missing.swf"), "",
         R"x("status":"failure","error":"cannot open the file: No such file or directory","errorKind":"unreadable"})x"},
        {folder.file("text.swf"), "",
         R"x("status":"failure","error":"not an SWF movie: the file does not start with FWS, CWS or ZWS","errorKind":"not-a-source"})x"},
        {folder.file("notes.txt"), "",
         R"x("status":"failure","error":"not an SWF or FLV file (the name must end in .swf or .flv)","errorKind":"not-a-source"})x"},
        {folder.file("silent.flv"), "",
         R"x("kind":"flv","status":"failure","error":"the file has no audio","errorKind":"no-sound","sounds":[],"skipped":[]})x"},
        {good, "/proc/self",
         R"x("kind":"swf","status":"failure","error":"cannot create files in the output folder /proc/self","errorKind":"cannot-create-output","sounds":[],"skipped":[]})x"},
    };
    // Each case runs alone, and its line must equal the source followed by the expected tail. The
    // first three fail before any kind is known; the last two keep their kind with empty sounds
    // and skipped lists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // An empty outFolder writes beside the source. /proc/self refuses new files, so even the
        // good movie fails with cannot-create-output.
        const CommandRun json = run(Command::Convert, {c.source}, true, true, c.outFolder);
        EXPECT_EQ(json.status, 1);
        EXPECT_EQ(json.out, R"({"source":")" + c.source + R"(",)" + c.expected + "\n");
    }
}

// Sounds that were skipped are named with their reason by `convert` and `info`, in text (even when
// quiet) and in JSON; a movie whose every sound was skipped fails and says why.
TEST(ConvertCommandTest, SkippedSoundsAreNamedWithTheirReason) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::uint8_t deviceSpecific = soundFormatByte(SoundFormat::DeviceSpecific, 0, true, false);
    const Bytes pcm(400, 0x80);
    // Writes a movie holding the unsupported sound 3 and, when withGoodSound is set, a PCM sound 1
    // before it, and returns its path.
    const auto write = [&](const std::string& name, bool withGoodSound) {
        SwfBuilder movie;
        if (withGoodSound)
            movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 400, pcm));
        movie.add(defineSoundTag(3, deviceSpecific, 100, Bytes(20, 1))).add(tag(SwfTag::End, {}));
        EXPECT_TRUE(writeFile(folder.file(name), movie.build(SwfCompression::None)));
        return folder.file(name);
    };
    const std::string some = write("some.swf", true);
    const std::string none = write("none.swf", false);
    const std::string skippedJson = R"x("skipped":[{"type":"event","id":3,"timeline":0,"format":15,"reason":"format 15 (device-specific)"}])x";
    const std::string line = "1 sound skipped: format 15 (device-specific) in DefineSound 3";

    // The skip line reaches standard error in both loud and quiet modes, and the status stays 0
    // because one sound was written. some.wav is removed after each pass so the next run can write
    // the same name.
    for (const bool quiet : {false, true}) {
        Options options;
        options.command = Command::Convert;
        options.quiet = quiet;
        options.output.format = OutputFormat::Wav;
        options.paths = {some};
        std::ostringstream out, err;
        EXPECT_EQ(runConvert(options, out, err), 0);
        EXPECT_EQ(err.str(), "tovarel-cli: " + some + ": " + line + "\n") << quiet;
        platform::removeFile(folder.file("some.wav"));
    }
    const CommandRun someJson = run(Command::Convert, {some}, true, false);
    EXPECT_NE(someJson.out.find(R"("status":"ok")"), std::string::npos) << someJson.out;
    EXPECT_NE(someJson.out.find(skippedJson + "}"), std::string::npos) << someJson.out;

    // With every sound skipped the source fails. The text error puts "no sound could be converted:
    // " before the same skip line.
    const CommandRun noneText = run(Command::Convert, {none}, false, false);
    EXPECT_EQ(noneText.status, 1);
    EXPECT_EQ(noneText.err, "tovarel-cli: " + none + ": no sound could be converted: " + line + "\n");
    const CommandRun noneJson = run(Command::Convert, {none}, true, false);
    EXPECT_EQ(noneJson.status, 1);
    // The JSON failure carries errorKind unsupported-sound, an empty sounds list and the same
    // skipped entry as the successful run.
    EXPECT_NE(noneJson.out.find(R"("status":"failure","error":"no sound could be converted: )" + line +
                                R"(","errorKind":"unsupported-sound","sounds":[],)" + skippedJson),
              std::string::npos)
        << noneJson.out;

    const CommandRun infoText = run(Command::Info, {some}, false);
    EXPECT_NE(infoText.out.find("\n  " + line + "\n"), std::string::npos) << infoText.out;
    const CommandRun infoJson = run(Command::Info, {none}, true);
    // info on none.swf returns 0 even though convert fails on it, and lists the skipped sound.
    EXPECT_EQ(infoJson.status, 0) << "a listing lists what it found";
    EXPECT_NE(infoJson.out.find(R"("sounds":[],)" + skippedJson), std::string::npos) << infoJson.out;
}

// --names export: the exported sound takes its name; the JSON gives every event sound's id and the
// exported one's name.
TEST(ConvertCommandTest, ExportNamesInTheFileNamesAndTheJson) {
    TempFolder folder;
    // The expectations below rest on sound 1 having no export name and sound 2 being exported as
    // "Hit".
    ASSERT_TRUE(writeFile(folder.file("game.swf"), exportedSoundMovie()));
    Options options;
    options.command = Command::Convert;
    options.json = true;
    options.output.format = OutputFormat::Wav;
    options.exportNames = true;
    options.paths = {folder.file("game.swf")};
    std::ostringstream out, err;
    EXPECT_EQ(runConvert(options, out, err), 0) << err.str();
    // A sound without an export name keeps its number; the JSON adds exportName only where a name
    // exists.
    EXPECT_NE(out.str().find(R"({"path":")" + folder.file("game_001.wav") + R"(","id":1,"format")"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(R"({"path":")" + folder.file("game_Hit.wav") + R"(","id":2,"exportName":"Hit","format")"), std::string::npos);
}

// The soundtrack's report names what it cannot hold: sounds that no frame or script starts.
TEST(ConvertCommandTest, SoundtrackReportsTheSoundsNoFrameStarts) {
    TempFolder folder;
    const Samples chord = chime(440, 0.3, 22050);
    SwfBuilder movie;
    // Three identical PCM sounds, ids 1 to 3, are defined, and only sound 2 is started, on the
    // first frame.
    for (std::uint16_t id : {1, 2, 3})
        movie.add(defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(chord.size()),
                                 littleEndianBytes(chord)));
    movie.add(startSoundTag(2)).add(tag(SwfTag::ShowFrame, {})).add(tag(SwfTag::End, {}));
    ASSERT_TRUE(writeFile(folder.file("game.swf"), movie.build(SwfCompression::None)));
    const CommandRun text = run(Command::Soundtrack, {folder.file("game.swf")}, false);
    EXPECT_EQ(text.status, 0) << text.err;
    // The 0.3 s sound shows as 00:00. The two sounds no frame starts are counted in the line, with
    // the note that buttons or keys may start them.
    EXPECT_EQ(text.out, folder.file("game.swf") + ": soundtrack: " + folder.file("game_soundtrack.mp3") +
                            " (00:00, 1 sound placed); 2 sounds that no frame or script starts are not in it (buttons or keys may start them)\n");
    const CommandRun json = run(Command::Soundtrack, {folder.file("game.swf")}, true);
    // notStarted lists the ids 1 and 3 in ascending order; waitsPlayedOn and
    // scriptCallsNotUnderstood are 0 for this movie without scripts.
    EXPECT_NE(json.out.find(R"("notStarted":[1,3],"waitsPlayedOn":0,"scriptCallsNotUnderstood":0,"notUnderstood":[],"truncated":false})"),
              std::string::npos)
        << json.out;
}

// A one-frame movie whose script loops its music: the soundtrack plays the loop to --length and
// the report says what the script did and did not do.
TEST(ConvertCommandTest, SoundtrackOfAScriptedMovieRunsToItsLength) {
    TempFolder folder;
    const Samples tune = chime(440, 0.5, 22050);
    SwfBuilder movie;
    movie.version(8);
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(tune.size()),
                             littleEndianBytes(tune)));
    movie.add(namesTag(SwfTag::ExportAssets, {{1, "tune"}}));
    Avm1Code script;
    // The script makes a Sound, attaches the exported "tune" and starts it at 0 with 999 loops.
    // loadClip is a call the soundtrack does not carry out, so it is counted as not understood.
    script.setNew("s", "Sound").callMethod("s", "attachSound", {"tune"}).callMethod("s", "start", {0, 999});
    script.callMethod("s", "loadClip", {"elsewhere.swf"});
    movie.add(doActionTag(script)).add(tag(SwfTag::ShowFrame, {})).add(tag(SwfTag::End, {}));
    ASSERT_TRUE(writeFile(folder.file("menu.swf"), movie.build(SwfCompression::None)));

    Options options;
    options.command = Command::Soundtrack;
    options.json = true;
    // A length of 2.5 s gives sampleCount 110250, which is 2.5 × 44100 at the soundtrack's rate.
    options.soundtrackSeconds = 2.5;
    options.paths = {folder.file("menu.swf")};
    const CommandRun json = run(options);
    EXPECT_EQ(json.status, 0) << json.err;
    // The cue keeps the 999 loops from start() and is marked as started by a script.
    EXPECT_NE(json.out.find(R"("sampleCount":110250,"cues":[{"time":0,"frame":0,"timeline":0,"type":"event","id":1,"loops":999,"script":true}])"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"x("scriptCallsNotUnderstood":1,"notUnderstood":["loadClip()"])x"), std::string::npos) << json.out;
    const CommandRun text = run(Command::Soundtrack, {folder.file("menu.swf")}, false);
    // Without soundtrackSeconds the default length applies, shown as 02:00. The file is
    // menu_soundtrack_1.mp3 because the JSON run already wrote menu_soundtrack.mp3.
    EXPECT_EQ(text.out, folder.file("menu.swf") + ": soundtrack: " + folder.file("menu_soundtrack_1.mp3") +
                            " (02:00, 1 sound placed); 1 script call not understood (loadClip())\n")
        << "two minutes by default";
    // --length rejects anything that is not a number of seconds within 0 to 86400.
    const ParsedCommandLine wrong = parseCommandLine({"soundtrack", "--length", "forever", "menu.swf"});
    ASSERT_FALSE(wrong.options);
    EXPECT_EQ(wrong.error, "--length takes a number of seconds from 0 to 86400, not 'forever'");
}

// The listing of `info` names the sounds `convert` writes, in the same order.
TEST(ConvertCommandTest, InfoListsTheSoundsConvertWrites) {
    TempFolder folder;
    const std::string movie = writeMovie(folder, "game.swf");
    const CommandRun json = run(Command::Info, {movie}, true);
    EXPECT_EQ(json.status, 0);
    // The event sound comes first and the stream second, matching game_001 and game_002 from
    // convert. "blocks" is null for an event sound and gives the block count for a stream.
    EXPECT_NE(json.out.find(R"("sounds":[{"type":"event","id":1,"timeline":0,"format":2,"formatName":"MP3","sampleRate":22050,"bitsPerSample":16,"channels":1,"sampleCount":1728,"blocks":null},)"
                            R"({"type":"stream","id":null,"timeline":5,"format":2,"formatName":"MP3","sampleRate":22050,"bitsPerSample":16,"channels":1,"sampleCount":1152,"blocks":2}],"skipped":[]})"),
              std::string::npos)
        << json.out;
    const CommandRun text = run(Command::Info, {movie}, false);
    EXPECT_NE(text.out.find(", 2 sounds\n  event sound 1: MP3, 22050 Hz, 16-bit, mono, 1728 samples (00:00)\n"
                            "  stream in sprite 5: MP3, 22050 Hz, 16-bit, mono, 1152 samples (00:00), 2 blocks\n"),
              std::string::npos)
        << text.out;
    // The folder listing checks that info creates nothing.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"game.swf"}) << "info writes nothing";
}

TEST(ConvertCommandTest, FlvFilesConvertAndDescribeTheirTrack) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const std::string clip = folder.file("talk.flv");
    ASSERT_TRUE(platform::copyToNewFile(testDataPath("flv/video-mp3.flv"), clip));
    const CommandRun info = run(Command::Info, {clip}, true);
    // The FLV listing describes its single audio track and its number of tags, rather than a
    // sounds list.
    EXPECT_EQ(info.out, R"({"source":")" + clip +
                            R"(","kind":"flv","version":1,"audio":{"format":2,"formatName":"MP3","sampleRate":22050,"bitsPerSample":16,"channels":1,"tags":60},"skipped":[]})" + "\n");
    const CommandRun converted = run(Command::Convert, {clip}, true, false);
    EXPECT_EQ(converted.status, 0);
    // An FLV's one track is written without a number, as talk.wav, and reports a null id.
    EXPECT_EQ(converted.out, R"({"source":")" + clip + R"(","kind":"flv","status":"ok","sounds":[{"path":")" +
                                 folder.file("talk.wav") +
                                 R"(","id":null,"format":"wav","channels":1,"bitsPerSample":16,"sampleRate":22050,"sampleCount":34560,"written":true}],"skipped":[]})" + "\n");

    const std::string silent = folder.file("silent.flv");
    ASSERT_TRUE(platform::copyToNewFile(testDataPath("flv/video-only.flv"), silent));
    const CommandRun none = run(Command::Convert, {silent}, false);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "tovarel-cli: " + silent + ": the file has no audio\n");
    // info on a clip without audio prints one line saying so.
    EXPECT_EQ(run(Command::Info, {silent}, false).out, silent + ": FLV 1, no audio\n");
}

// A clip damaged where a recording broke off (232 KiB of zeros before its first tag) gives its whole
// track, and the report says where the damage was passed over; a track that gives no file is named
// among the skipped sounds, as a movie's sounds are.
TEST(ConvertCommandTest, FlvDamageAndSkippedTracksAreReported) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    const Bytes whole = readFile(testDataPath("flv/aac-stereo-44100.flv"));
    // The first 13 bytes are the FLV header and the size field before the first tag, which is
    // offset 13 in the note.
    Bytes damaged(whole.begin(), whole.begin() + 13);
    // Zero bytes are then added up to 13 + 232 × 1024, that is 237568 bytes, the length the note
    // reports.
    damaged.resize(13 + 232 * 1024, 0);
    damaged.insert(damaged.end(), whole.begin() + 13, whole.end());
    ASSERT_TRUE(writeFile(folder.file("broken.flv"), damaged));
    ASSERT_TRUE(writeFile(folder.file("whole.flv"), whole));
    const std::string note = "a damaged stretch of 237568 bytes at offset 13 was passed over";

    const CommandRun wholeJson = run(Command::Convert, {folder.file("whole.flv")}, true, false);
    const CommandRun json = run(Command::Convert, {folder.file("broken.flv")}, true, false);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find(R"("skipped":[],"damaged":[{"offset":13,"length":237568}]})"), std::string::npos) << json.out;
    // An undamaged clip's report has no "damaged" key at all.
    EXPECT_EQ(wholeJson.out.find("damaged"), std::string::npos) << "an undamaged clip's report is as it was";
    // The two WAV files must be byte for byte the same, so no sample is lost across the damage.
    EXPECT_TRUE(readFile(folder.file("broken.wav")) == readFile(folder.file("whole.wav"))) << "every sample of the track";

    const CommandRun text = run(Command::Convert, {folder.file("broken.flv")}, false);
    EXPECT_EQ(text.status, 0);
    // The damage note goes to standard error while the status stays 0; info prints the same note
    // in its listing.
    EXPECT_EQ(text.err, "tovarel-cli: " + folder.file("broken.flv") + ": " + note + "\n");
    EXPECT_NE(run(Command::Info, {folder.file("broken.flv")}, false).out.find("\n  " + note + "\n"), std::string::npos);

    // A device-specific track, and a track of one byte of 16-bit PCM.
    FlvBuilder device, tiny;
    device.audio(soundFormatByte(SoundFormat::DeviceSpecific, 0, true, false), Bytes(30, 1));
    // A single byte cannot hold a 16-bit sample, so this track gives no file.
    tiny.audio(soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false), {1});
    ASSERT_TRUE(writeFile(folder.file("device.flv"), device.bytes()));
    ASSERT_TRUE(writeFile(folder.file("tiny.flv"), tiny.bytes()));
    const CommandRun deviceJson = run(Command::Convert, {folder.file("device.flv")}, true);
    EXPECT_EQ(deviceJson.status, 1);
    // An FLV track is skipped with type "track", a null id and timeline 0, in the same shape as a
    // movie's skipped sounds.
    EXPECT_NE(deviceJson.out.find(R"x("sounds":[],"skipped":[{"type":"track","id":null,"timeline":0,"format":15,"reason":"format 15 (device-specific)"}]})x"),
              std::string::npos)
        << deviceJson.out;
    const CommandRun tinyText = run(Command::Convert, {folder.file("tiny.flv")}, false);
    EXPECT_EQ(tinyText.status, 1);
    EXPECT_EQ(tinyText.err, "tovarel-cli: " + folder.file("tiny.flv") +
                                ": no sound could be converted: 1 sound skipped: the audio track: shorter than one sample\n");
    EXPECT_NE(run(Command::Convert, {folder.file("tiny.flv")}, true).out.find(R"("reason":"shorter than one sample"})"), std::string::npos);
    // A track that was skipped leaves no file behind.
    EXPECT_FALSE(platform::fileExists(folder.file("tiny.mp3")));
}

// Without the FFmpeg module the program still copies MP3 sound and encodes what its own decoders
// decode (16-bit PCM here); what needs the library (8-bit samples are widened by it, G.711 is
// decoded by it) fails with the start-up message and leaves nothing behind.
TEST(ConvertCommandTest, WithoutTheDecodingModuleMp3IsStillCopied) {
    TempFolder folder;
    ScopedHome home(folder.file("home"));
    ASSERT_TRUE(platform::createFolders(folder.file("bin")));
    const std::string program = folder.file("bin/tovarel-cli"); // no ../lib/libtovarel-ffmpeg.so there
    ASSERT_TRUE(platform::copyToNewFile(TOVAREL_CLI_PATH, program));
    // Makes the copied program executable, so it can run from a folder without the module beside
    // it.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::string mp3Movie = writeMovie(folder, "game.swf");
    SwfBuilder pcm;
    // A tone of 1000 / 11025 s at 11025 Hz gives the 1000 samples the sound declares.
    pcm.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false), 1000,
                           littleEndianBytes(tone(440, 1000 / 11025.0, 11025))))
        .add(tag(SwfTag::End, {}));
    const std::string pcmMovie = folder.file("bell.swf");
    ASSERT_TRUE(writeFile(pcmMovie, pcm.build(SwfCompression::None)));
    SwfBuilder narrow;
    narrow.add(defineSoundTag(2, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 1000, Bytes(1000, 0x90)))
        .add(tag(SwfTag::End, {}));
    const std::string narrowMovie = folder.file("buzz.swf");
    ASSERT_TRUE(writeFile(narrowMovie, narrow.build(SwfCompression::None)));
    // G.711 is decoded by the library too: without it the sound is skipped, named with the reason.
    SwfBuilder g711;
    g711.add(defineSoundTag(4, soundFormatByte(SoundFormat::G711ALaw, 1, false, false), 800, Bytes(800, 0xD5)))
        .add(tag(SwfTag::End, {}));
    const std::string g711Movie = folder.file("phone.swf");
    ASSERT_TRUE(writeFile(g711Movie, g711.build(SwfCompression::None)));

    const std::string log = folder.file("log.txt");
    // The program runs with TOVAREL_FFMPEG_MODULE removed from its environment, and standard
    // output and error are merged into one log.
    const std::string command = "env -u TOVAREL_FFMPEG_MODULE " + program + " convert " + mp3Movie + " " + pcmMovie + " " +
                                narrowMovie + " " + g711Movie + " >" + log + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // The status is 1 because buzz.swf and phone.swf fail, while game.swf and bell.swf convert.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const Bytes output = readFile(log);
    const std::string text(output.begin(), output.end());
    EXPECT_NE(text.find("game.swf: 2 sounds"), std::string::npos) << text;
    EXPECT_NE(text.find("bell.swf: 1 sound: " + folder.file("bell.mp3")), std::string::npos) << text;
    EXPECT_NE(text.find("buzz.swf: Failed to initialize the software (0x0002020)."), std::string::npos) << text;
    EXPECT_NE(text.find("phone.swf: no sound could be converted: 1 sound skipped: DefineSound 4: no decoder for its "
                        "format could be started"),
              std::string::npos)
        << text;
    // Neither failed source leaves a file, in WAV or in MP3.
    EXPECT_FALSE(platform::fileExists(folder.file("phone.wav")));
    EXPECT_FALSE(platform::fileExists(folder.file("buzz.wav")));
    EXPECT_FALSE(platform::fileExists(folder.file("buzz.mp3")));
}

} // namespace
} // namespace tovarel::cli
