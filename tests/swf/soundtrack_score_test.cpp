// Reading the score from a movie's tags: StartSound and StartSound2 (by the names SymbolClass and
// ExportAssets give), the three PlaceObject tags and both RemoveObject tags, frame by frame on
// each timeline, with the scripts, labels and instance names; damaged tags start nothing.
#include "swf/soundtrack_score_reader.h"

#include "core/progress.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"
#include "tests/support/avm1_assembler.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// Builds a one-entry list, a count of 1, then the character id and its nul-terminated name; the
// tests use this body for both SymbolClass and ExportAssets.
Bytes named(std::uint16_t id, const std::string& name) {
    Bytes body;
    appendU16(body, 1);
    appendU16(body, id);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    return body;
}

// A StartSound2 body names its sound by class name rather than by id, so the score must look the
// name up among the names the movie gave.
Bytes startByName(const std::string& name) {
    Bytes body(name.begin(), name.end());
    body.push_back(0);
    body.push_back(0); // SOUNDINFO without fields
    return tag(SwfTag::StartSound2, body);
}

// Wraps the tags in an uncompressed movie ended by End, loads it from a temporary file and walks
// every tag through the reader, so the score comes from the same path real files take.
SoundtrackScore scoreOf(const Bytes& tags, std::uint8_t version = 10) {
    SwfBuilder builder;
    builder.version(version).add(tags).add(tag(SwfTag::End, {}));
    TempFolder folder;
    EXPECT_TRUE(writeFile(folder.file("m.swf"), builder.build(SwfCompression::None)));
    SwfImage image;
    EXPECT_TRUE(image.load(folder.file("m.swf"), false));
    SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
    NullProgress progress;
    walkSwfTags(image, reader, progress);
    return reader.takeScore();
}

TEST(SoundtrackScoreTest, TimelinesFrameByFrame) {
    SoundStyle style;
    style.loops = 4;
    style.inPoint = 100;
    style.envelope = {{0, 1, 2}, {300, 4, 5}};
    // With both flags set, the class name comes before the character id, so the reader must step
    // over "C" to find 30.
    Bytes place3 = {0x02, 0x08}; // a character; a class name
    appendU16(place3, 7);        // depth
    place3.insert(place3.end(), {'C', 0});
    // The character id; the test expects 30, not a byte of the class name.
    appendU16(place3, 30);
    Bytes sprite = startSoundTag(2);
    appendBytes(sprite, tag(SwfTag::ShowFrame, {}));
    appendBytes(sprite, startSoundTag(9)); // after the last ShowFrame: never shown
    appendBytes(sprite, tag(SwfTag::End, {}));

    Bytes tags = tag(SwfTag::SymbolClass, named(5, "Boom"));
    appendBytes(tags, startSoundTag(1, style));
    appendBytes(tags, startByName("Boom"));
    appendBytes(tags, startByName("Nobody"));
    appendBytes(tags, tag(SwfTag::ShowFrame, {}));
    appendBytes(tags, spriteTag(30, sprite, 1));
    appendBytes(tags, tag(SwfTag::PlaceObject3, place3));
    // The body is character 30 and depth 7, each as a little-endian 16-bit value.
    appendBytes(tags, tag(SwfTag::RemoveObject, {30, 0, 7, 0}));
    appendBytes(tags, tag(SwfTag::StartSound, {1, 0, 0x04})); // loops promised, cut short
    appendBytes(tags, tag(SwfTag::ShowFrame, {}));
    appendBytes(tags, startSoundTag(3)); // after the main timeline's last frame

    // Expected frame one: sound 1 with its style, and sound 5 found through "Boom"; "Nobody"
    // matches no name and starts nothing. Expected frame two: the place at depth 7 and the remove;
    // the StartSound cut short is dropped. Sound 3 follows the last ShowFrame, so no third frame
    // exists.
    const SoundtrackScore score = scoreOf(tags);
    ASSERT_EQ(score.main.frames.size(), 2u);
    const auto& first = score.main.frames[0];
    ASSERT_EQ(first.size(), 2u) << "a name nothing gives starts nothing";
    EXPECT_EQ(first[0].soundId, 1);
    EXPECT_EQ(first[0].style, style);
    EXPECT_EQ(first[1].soundId, 5) << "StartSound2 by its class name";
    const auto& second = score.main.frames[1];
    ASSERT_EQ(second.size(), 2u) << "the damaged StartSound is left out";
    EXPECT_EQ(second[0].kind, FrameEvent::Kind::Place);
    EXPECT_EQ(second[0].depth, 7);
    EXPECT_EQ(second[0].character, 30) << "after PlaceObject3's class name";
    EXPECT_EQ(second[1].kind, FrameEvent::Kind::Remove);
    EXPECT_EQ(second[1].depth, 7);
    // The sprite keeps its own timeline: one shown frame holding the start of sound 2, while sound
    // 9 after its last ShowFrame is counted nowhere.
    ASSERT_TRUE(score.sprites.contains(30));
    ASSERT_EQ(score.sprites.at(30).frames.size(), 1u);
    EXPECT_EQ(score.sprites.at(30).frames[0].size(), 1u);
}

// Frame scripts, a sprite's set-up script, labels, instance names and clip events: kept where
// they stand, in the order of their tags.
TEST(SoundtrackScoreTest, ScriptsLabelsAndNames) {
    const Avm1Code play = Avm1Code().op(avm1::Action::Play);
    const Avm1Code stop = Avm1Code().op(avm1::Action::Stop);
    // The second entry sets enter-frame and key-up together, and the third sets key-up alone. Only
    // the enter-frame part of the second entry is expected to survive, and the third entry should
    // give no script.
    constexpr std::uint32_t kLoad = 0x01, kEnterFrame = 0x02, kKeyUp = 0x80;
    Bytes tags = tag(SwfTag::ExportAssets, named(30, "Tune"));
    appendBytes(tags, spriteTag(30, tag(SwfTag::ShowFrame, {}), 1));
    appendBytes(tags, frameLabelTag("intro"));
    // Expected first in frame one, ahead of the placement and the frame script, because it comes
    // first among this frame's tags. It carries the sprite's id, 30.
    appendBytes(tags, doInitActionTag(30, stop));
    appendBytes(tags, placeNamedTag(3, 30, "music", {{kLoad, play}, {kEnterFrame | kKeyUp, stop}, {kKeyUp, play}}));
    appendBytes(tags, doActionTag(play));
    appendBytes(tags, tag(SwfTag::ShowFrame, {}));
    // Comes after the first ShowFrame, so "loop" should map to frame 1.
    appendBytes(tags, frameLabelTag("loop"));
    const Bytes whole = placeNamedTag(4, 30, "cut");
    const Bytes cut(whole.begin() + 6, whole.end() - 2); // the name loses its end: the character is still placed
    appendBytes(tags, tag(SwfTag::PlaceObject2, cut));
    appendBytes(tags, tag(SwfTag::ShowFrame, {}));

    // Scored as a version 6 movie rather than the default 10.
    const SoundtrackScore score = scoreOf(tags, 6);

    EXPECT_EQ(score.symbols, (std::map<std::string, std::uint16_t>{{"Tune", 30}}));
    EXPECT_EQ(score.main.labels, (std::map<std::string, std::uint32_t>{{"intro", 0}, {"loop", 1}}));
    ASSERT_EQ(score.main.frames.size(), 2u);
    const auto& first = score.main.frames[0];
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].kind, FrameEvent::Kind::InitActions);
    EXPECT_EQ(first[0].character, 30);
    EXPECT_EQ(first[0].actions, stop.bytes());
    EXPECT_EQ(first[1].kind, FrameEvent::Kind::Place);
    EXPECT_EQ(first[1].name, "music");
    const std::vector<ClipScript> events{{ClipScript::Event::Load, play.bytes()}, {ClipScript::Event::EnterFrame, stop.bytes()}};
    EXPECT_EQ(first[1].clipScripts, events) << "key events are for viewers who press keys";
    EXPECT_EQ(first[2].kind, FrameEvent::Kind::Actions);
    EXPECT_EQ(first[2].actions, play.bytes());
    // Frame two holds only the cut placement: depth 4 and character 30 are read, and the name is
    // lost.
    ASSERT_EQ(score.main.frames[1].size(), 1u);
    EXPECT_EQ(score.main.frames[1][0].character, 30);
    EXPECT_EQ(score.main.frames[1][0].depth, 4);
}

} // namespace
} // namespace tovarel
