// Frame scripts playing a soundtrack: sounds started, stopped and looped by ActionScript 1/2,
// timelines steered, clips attached, handlers and timers, and the bounds hostile scripts meet.
#include "core/soundtrack_schedule.h"
#include "script/avm1_scripts.h"
#include "tests/support/avm1_assembler.h"
#include "tests/support/score_events.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using avm1::Action;
using testing::Avm1Code;
using testing::Register;
using testing::Undefined;

constexpr std::uint16_t kTwelveAndAHalfFps = 0x0C80; // 3528 samples a frame at 44.1 kHz
// One frame's length in samples. Every expected start and end below is a multiple of it: a sound
// started in frame index 1 begins at f, and one in frame index 4 begins at 4 * f.
constexpr std::uint64_t f = 3528;
// Character ids. kMusic and kBlip have lengths in kLengths; kClip is the sprite id that the tests
// fill in score.sprites.
constexpr std::uint16_t kMusic = 1, kBlip = 2, kClip = 40;
// The sound lengths the scheduler is given: music runs 10000 samples and blip 5000. These two
// numbers are where every expected end such as 30000, 15000 or f + 5000 comes from.
const SoundLengths kLengths{{{kMusic, 10000}, {kBlip, 5000}}, {}};

// Wraps assembled ActionScript bytes as one frame's Actions event, so a script can sit in a
// timeline beside tag events.
FrameEvent actions(const Avm1Code& code) {
    FrameEvent event;
    event.kind = FrameEvent::Kind::Actions;
    event.actions = code.bytes();
    return event;
}

FrameEvent startTag(std::uint16_t id) { return testing::startEvent(id); }

// Events are paired with 0-based frame indexes: an event at index 0 runs at sample 0, and one at
// index 1 runs at f.
ScoreTimeline timeline(std::size_t frames, const std::vector<std::pair<std::size_t, FrameEvent>>& events) {
    return testing::scoreTimeline(frames, events);
}

// Builds a score at 12.5 fps with the given main timeline. The version defaults to 8 and is passed
// on to the script interpreter. It exports three names that scripts attach by: "music", "blip" and
// "clip". A name missing from this map, such as "nothing", starts no sound.
SoundtrackScore movie(ScoreTimeline main, int version = 8) {
    SoundtrackScore score;
    score.frameRateFixed = kTwelveAndAHalfFps;
    score.version = static_cast<std::uint16_t>(version);
    score.main = std::move(main);
    score.symbols = {{"music", kMusic}, {"blip", kBlip}, {"clip", kClip}};
    return score;
}

using testing::Played;
using testing::Playing;

// The interpreter is made from the score's version and the given bounds, and the scheduler gets a
// pointer to it. notUnderstood is read only after scheduling, so it counts what went wrong in
// every script the schedule ran, handlers and timers included.
Playing play(const SoundtrackScore& score, SoundtrackLimits limits = {}, avm1::Limits bounds = {}) {
    avm1::Avm1Scripts scripts(score.version, bounds);
    Playing run;
    run.schedule = scheduleSoundtrack(score, kLengths, &scripts, limits);
    run.notUnderstood = scripts.notUnderstood();
    return run;
}

// s = new Sound(); s.attachSound(name); s.start(offset, loops)
Avm1Code startSound(const std::string& variable, const std::string& name, std::vector<testing::Pushed> startArgs = {}) {
    // Builds three steps in order: construct the Sound, attach the exported name, then call start
    // with startArgs. With no startArgs, start is called with no arguments, as a plain s.start().
    Avm1Code code;
    code.setNew(variable, "Sound").callMethod(variable, "attachSound", {name}).callMethod(variable, "start", startArgs);
    return code;
}

TEST(Avm1SoundtrackTest, FrameScriptsStartStopAndLoopSounds) {
    // A ten-second limit, 10 * 44100 = 441000 samples, which caps the loop of 999 passes that
    // cannot end by itself.
    SoundtrackLimits tenSeconds;
    tenSeconds.length = 10 * 44100;
    // Each case gives a timeline, the sounds it should play as id, start and end in samples, and
    // the total length. Offset case: 0.1 s is 4410 samples, so music plays 10000 - 4410 = 5590 of
    // them. Three loops give 3 * 10000 = 30000. The 99 loops are cut at 3 * f, where the
    // three-frame movie's pass ends. stopAllSounds in frame 2 ends music at 2 * f.
    const struct {
        const char* what;
        ScoreTimeline main;
        std::vector<Played> played;
        std::uint64_t length;
    } cases[] = {
        {"a sound started by a frame script, marked and timed like a frame's",
         timeline(4, {{1, actions(startSound("s", "music"))}}), {{kMusic, f, f + 10000}}, 4 * f},
        {"three loops on a movie of one frame: it holds, and they play out",
         timeline(1, {{0, actions(startSound("s", "music", {0, 3}))}}), {{kMusic, 0, 30000}}, 30000},
        {"loops from a closure that keeps its function's variable: make(3)() with make(n) { var x = n; return function () { return x; } }",
         timeline(1, {{0, actions(Avm1Code()
                                      .function("make", {"n"},
                                                Avm1Code()
                                                    .push({"x", "n"}).op(Action::GetVariable).op(Action::DefineLocal)
                                                    .function("", {}, Avm1Code().push({"x"}).op(Action::GetVariable).op(Action::Return))
                                                    .op(Action::Return))
                                      .setNew("s", "Sound").callMethod("s", "attachSound", {"music"})
                                      .push({3, 1, "make"}).op(Action::CallFunction)   // make(3)
                                      .push({0}).op(Action::StackSwap).push({Undefined{}}).op(Action::CallMethod) // ...(): the value called
                                      .push({0, 2, "s"}).op(Action::GetVariable).push({"start"}).op(Action::CallMethod).op(Action::Pop))}}),
         {{kMusic, 0, 30000}}, 30000},
        {"an offset in seconds", timeline(1, {{0, actions(startSound("s", "music", {0.1}))}}), {{kMusic, 0, 10000 - 4410}},
         10000 - 4410},
        {"stop() holds the timeline while a loop plays out to the limit, fading",
         timeline(3, {{0, actions(startSound("s", "music", {0, 999}))}, {1, actions(Avm1Code().op(Action::Stop))},
                      {2, startTag(kBlip)}}),
         {{kMusic, 0, 441000}}, 441000},
        {"stopAllSounds", timeline(5, {{0, actions(startSound("s", "music"))}, {2, actions(Avm1Code().op(Action::StopSounds))}}),
         {{kMusic, 0, 2 * f}}, 5 * f},
        {"a sound stopped by name leaves the others",
         timeline(5, {{0, actions(startSound("s", "music"))}, {0, actions(startSound("t", "blip"))},
                      {1, actions(Avm1Code().callMethod("t", "stop", {"music"}))}}),
         {{kMusic, 0, f}, {kBlip, 0, 5000}}, 5 * f},
        {"Sound.stop() without a name stops all",
         timeline(5, {{0, actions(startSound("s", "music"))}, {1, actions(Avm1Code().callMethod("s", "stop"))}}),
         {{kMusic, 0, f}}, 5 * f},
        {"loops cut where one pass of a playing movie ends",
         timeline(3, {{0, actions(startSound("s", "music", {0, 99}))}}), {{kMusic, 0, 3 * f}}, 3 * f},
        {"a sound not exported starts nothing", timeline(2, {{0, actions(startSound("s", "nothing"))}}), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::expectScriptCues(play(movie(c.main), tenSeconds), c.played, c.length);
    }
    // Finds a case by the start of its description and returns its timeline. The prefix must match
    // some case, because the result of find_if is dereferenced without a check.
    const auto named = [&](std::string_view start) {
        return std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return std::string_view(c.what).starts_with(start); })->main;
    };
    const Playing held = play(movie(named("stop() holds")), tenSeconds);
    // 999 passes of 10000 samples overrun the 441000-sample limit, so the cut falls at the limit,
    // and the fade starts one second (44100 samples) earlier, at 396900.
    EXPECT_EQ(held.schedule.fadeStart, 441000u - 44100u) << "the cut fades over the last second";
    const Playing looped = play(movie(named("three loops")));
    // Run without limits, the three loops from start(0, 3) stay recorded as a loop count on the
    // cue; they are not expanded into separate cues.
    EXPECT_EQ(looped.schedule.cues.at(0).style.loops, 3);
}

TEST(Avm1SoundtrackTest, GotosSkipFramesAndFollowLabels) {
    // gotoFrame(2) then Play in frame 0: frames 2 and 3 are shown, so blip starts at sample 0, the
    // music tag in frame 1 never runs, and one pass ends after two frames.
    ScoreTimeline skipping = timeline(4, {{0, actions(Avm1Code().gotoFrame(2).op(Action::Play))},
                                          {1, startTag(kMusic)},
                                          {2, startTag(kBlip)}});
    const Playing skipped = play(movie(skipping));
    EXPECT_EQ(skipped.played(), (std::vector<Played>{{kBlip, 0, 5000}})) << "frame 1's sound is passed over";
    EXPECT_EQ(skipped.schedule.mainEnd, 2 * f) << "frames 2 and 3 were shown, then one pass ended";

    // The script asks for "chorus" while the label is stored as "Chorus"; the jump still lands on
    // frame 4. Without a Play it holds there, so the main timeline ends at f and the length is
    // blip's 5000.
    ScoreTimeline labelled = timeline(6, {{0, actions(Avm1Code().gotoLabel("chorus"))}, {4, startTag(kBlip)}});
    labelled.labels["Chorus"] = 4;
    const Playing byLabel = play(movie(labelled));
    EXPECT_EQ(byLabel.played(), (std::vector<Played>{{kBlip, 0, 5000}})) << "labels match without regard to case";
    EXPECT_EQ(byLabel.schedule.mainEnd, f) << "GotoLabel holds on the label's frame";
    EXPECT_EQ(byLabel.schedule.length, 5000u) << "while its sound plays";

    // gotoAndPlay("chorus") through a method, on the main timeline from a sprite's script.
    ScoreTimeline main = timeline(8, {{0, startTag(kMusic)}, {5, startTag(kBlip)}});
    // Sprite 41, placed at depth 1 in frame 0, runs its script in its second frame, at main frame
    // 1. That script sends _root to frame 5 and stops the sprite. Music plays from 0, blip from f;
    // the main timeline shows frames 0, 5, 6 and 7, four frames, so it ends at 4 * f.
    main.labels["chorus"] = 5;
    FrameEvent placeSprite;
    placeSprite.kind = FrameEvent::Kind::Place;
    placeSprite.depth = 1;
    placeSprite.character = 41;
    placeSprite.name = "child";
    main.frames[0].push_back(placeSprite);
    SoundtrackScore score = movie(main);
    score.sprites[41] = timeline(2, {{1, actions(Avm1Code().callMethod("_root", "gotoAndPlay", {"chorus"}).op(Action::Stop))}});
    const Playing fromSprite = play(score);
    // call("sub") runs the labelled frame's script where it stands, without going there.
    ScoreTimeline calling = timeline(6, {{0, actions(Avm1Code().push({"sub"}).op(Action::Call))}, {4, actions(startSound("s", "blip"))}});
    calling.labels["sub"] = 4;
    EXPECT_EQ(play(movie(calling)).played(), (std::vector<Played>{{kBlip, 0, 5000}, {kBlip, 4 * f, 4 * f + 5000}}));
    EXPECT_EQ(fromSprite.played(), (std::vector<Played>{{kMusic, 0, 10000}, {kBlip, f, f + 5000}}));
    EXPECT_EQ(fromSprite.schedule.mainEnd, 4 * f) << "frames 5 to 7 played, then the pass ended";
}

TEST(Avm1SoundtrackTest, AttachedClipsPlayTheirFramesAndSounds) {
    // attachMovie in frame 1 creates "tune" at depth 5, and removeMovieClip deletes it in frame 6.
    // The sprite's blip, in its frame index 1, plays at main frames 2 and 5 (2 + 3). The next pass
    // would reach 8, but the clip is gone by then.
    SoundtrackScore score = movie(timeline(10, {{1, actions(Avm1Code().callMethod("this", "attachMovie", {"clip", "tune", 5}))},
                                                {6, actions(Avm1Code().callMethod("tune", "removeMovieClip"))}}));
    score.sprites[kClip] = timeline(3, {{1, startTag(kBlip)}});
    const Playing run = play(score);
    // Attached in frame 1 (its first frame there), its frame 2 in frame 2, looping every 3 frames.
    EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, 2 * f, 2 * f + 5000}, {kBlip, 5 * f, 5 * f + 5000}}));
    EXPECT_EQ(run.notUnderstood, 0u);
}

TEST(Avm1SoundtrackTest, SoundCompleteChainsTracksWithoutAGap) {
    // onSoundComplete is set on the first Sound and starts the second when the first ends: music 0
    // to 10000, then blip 10000 to 15000 with no gap.
    Avm1Code code = startSound("first", "music");
    // first.onSoundComplete = function () { second.start(); }
    code.setNew("second", "Sound").callMethod("second", "attachSound", {"blip"});
    code.push({"first"}).op(Action::GetVariable).push({"onSoundComplete"});
    code.function("", {}, Avm1Code().callMethod("second", "start"));
    code.op(Action::SetMember);
    const Playing run = play(movie(timeline(1, {{0, actions(code)}})));
    EXPECT_EQ(run.played(), (std::vector<Played>{{kMusic, 0, 10000}, {kBlip, 10000, 15000}}));
    EXPECT_EQ(run.schedule.length, 15000u);
}

TEST(Avm1SoundtrackTest, VolumePanHandlersAndTimers) {
    // setVolume(50) before start, setPan(-100) later: the cue's envelope.
    Avm1Code volume = startSound("s", "music");
    volume.callMethod("s", "setVolume", {50});
    const Playing levelled = play(movie(timeline(4, {{0, actions(volume)}, {1, actions(Avm1Code().callMethod("s", "setPan", {-100}))}})));
    ASSERT_EQ(levelled.schedule.cues.size(), 1u);
    const std::vector<SoundEnvelopePoint> expected{{0, 16384, 16384}, {f - 1, 16384, 16384}, {f, 16384, 0}};
    EXPECT_EQ(levelled.schedule.cues[0].style.envelope, expected);

    // A Sound of no clip sets every sound's level: a sprite's frame sound plays at half too.
    SoundtrackScore global = movie(timeline(3, {{0, actions(Avm1Code().setNew("g", "Sound").callMethod("g", "setVolume", {50}))},
                                                {1, testing::placeEvent(1, kClip)}}));
    global.sprites[kClip] = timeline(1, {{0, startTag(kBlip)}});
    const Playing halved = play(global);
    ASSERT_EQ(halved.schedule.cues.size(), 1u);
    EXPECT_EQ(halved.schedule.cues[0].style.envelope, (std::vector<SoundEnvelopePoint>{{0, 16384, 16384}}));

    // onEnterFrame counts frames and starts a sound in the fifth; setTimeout 1 s later.
    Avm1Code handler;
    // The handler adds one to n, keeps the new value in register 0, and skips to "done" unless it
    // equals 5, so only the fifth call starts blip, at 5 * f.
    handler.set("n", 0);
    handler.push({"this"}).op(Action::GetVariable).push({"onEnterFrame"});
    Avm1Code body;
    body.push({"n", "n"}).op(Action::GetVariable).op(Action::Increment).op(Action::StoreRegister, {0}).op(Action::SetVariable);
    body.push({Register{0}, 5}).op(Action::Equals2).op(Action::Not).ifTrue("done");
    body.append(startSound("s", "blip"));
    body.label("done");
    handler.function("", {}, body).op(Action::SetMember);
    Avm1Code later;
    // The function is kept in register 1 and passed to setTimeout with a delay of 1000 ms, which
    // is 44100 samples. It fires at the first frame boundary at or after that: 44100 / 3528 =
    // 12.5, so frame 13, at 45864, which lies inside the asserted range.
    later.function("", {}, startSound("t", "music"));
    later.op(Action::StoreRegister, {1}).op(Action::Pop);
    later.callFunction("setTimeout", {Register{1}, 1000});
    // The first limit value, 3 * 44100 samples, ends the run, because the onEnterFrame handler
    // stays installed and the movie never goes quiet by itself.
    const Playing timed = play(movie(timeline(1, {{0, actions(handler)}, {0, actions(later)}})), SoundtrackLimits{3 * 44100, 44100});
    ASSERT_EQ(timed.played().size(), 2u);
    EXPECT_EQ(timed.played()[0], (Played{kBlip, 5 * f, 5 * f + 5000})) << "the handler's fifth call";
    EXPECT_EQ(timed.played()[1].id, kMusic);
    EXPECT_GE(timed.played()[1].start, 44100u) << "the timer, at the first frame from 1 s";
    EXPECT_LT(timed.played()[1].start, 44100u + f);
    EXPECT_EQ(timed.schedule.length, 3u * 44100) << "a handler runs on: the limit ends it";

    // A handler that deletes itself leaves nothing running: the movie ends with its sound.
    Avm1Code once;
    // The handler deletes onEnterFrame from this on its first call. With nothing left running, the
    // length falls back to blip's 5000 rather than the three-second limit.
    once.push({"this"}).op(Action::GetVariable).push({"onEnterFrame"});
    once.function("", {}, Avm1Code().push({"this"}).op(Action::GetVariable).push({"onEnterFrame"}).op(Action::Delete).op(Action::Pop));
    once.op(Action::SetMember).append(startSound("s", "blip"));
    EXPECT_EQ(play(movie(timeline(1, {{0, actions(once)}})), SoundtrackLimits{3 * 44100, 44100}).schedule.length, 5000u);
}

// A movie that stops in silence on a Play button, with sound in the frames ahead, is heard as a
// viewer pressing Play would hear it; one that stops with nothing ahead ends there.
TEST(Avm1SoundtrackTest, AStopThatWaitsForAClickIsPlayedOn) {
    // Stop at frame 1 is followed by a blip tag at frame 4, so the wait counts as a press of Play
    // and the blip plays at 4 * f. In the second movie nothing follows the stop: the run ends
    // after two frames, the held frame shown whole.
    const Playing waiting = play(movie(timeline(6, {{1, actions(Avm1Code().op(Action::Stop))}, {4, startTag(kBlip)}})));
    EXPECT_EQ(waiting.schedule.waitsPlayedOn, 1u);
    EXPECT_EQ(waiting.played(), (std::vector<Played>{{kBlip, 4 * f, 4 * f + 5000}}));
    const Playing done = play(movie(timeline(6, {{0, startTag(kBlip)}, {1, actions(Avm1Code().op(Action::Stop))}})));
    EXPECT_EQ(done.schedule.waitsPlayedOn, 0u);
    EXPECT_EQ(done.schedule.mainEnd, 2 * f);
    EXPECT_EQ(done.schedule.length, 2 * f) << "the frame it holds on is shown whole";

    // The Play button's animation runs scripts: after 5 s of silence the movie is taken to wait.
    FrameEvent button = testing::placeEvent(1, kClip);
    // The placed button sprite runs a script in its frames, so the movie is not idle while
    // stopped. It is taken as waiting only after 5 s of silence; frames 2 to 4 then play, which
    // puts blip between 5 * 44100 and 5 * 44100 + 6 * f.
    SoundtrackScore animated = movie(timeline(6, {{0, button}, {1, actions(Avm1Code().op(Action::Stop))}, {4, startTag(kBlip)}}));
    animated.sprites[kClip] = timeline(2, {{1, actions(Avm1Code().set("glow", 1))}});
    const Playing pressed = play(animated);
    EXPECT_EQ(pressed.schedule.waitsPlayedOn, 1u);
    ASSERT_EQ(pressed.played().size(), 1u);
    EXPECT_GE(pressed.played()[0].start, 5u * 44100);
    EXPECT_LT(pressed.played()[0].start, 5u * 44100 + 6 * f) << "silent from frame 1; frames 2 to 4 then play";
}

// Clip event scripts, registered classes with super calls, tellTarget and duplicated clips.
TEST(Avm1SoundtrackTest, ClipEventsClassesAndTargets) {
    // onClipEvent(load) of a placed clip starts a sound; its enterFrame handler stops it two frames later.
    FrameEvent placed = testing::placeEvent(1, kClip);
    placed.name = "box";
    // The load event sets n to 0 and starts music. The enterFrame script below counts up and calls
    // StopSounds when n reaches 2, so music ends at 2 * f.
    placed.clipScripts = {{ClipScript::Event::Load, Avm1Code().set("n", 0).append(startSound("s", "music")).bytes()}};
    Avm1Code counting;
    counting.push({"n", "n"}).op(Action::GetVariable).op(Action::Increment).op(Action::StoreRegister, {0}).op(Action::SetVariable);
    counting.push({Register{0}, 2}).op(Action::Equals2).op(Action::Not).ifTrue("later").op(Action::StopSounds).label("later");
    placed.clipScripts.push_back({ClipScript::Event::EnterFrame, counting.bytes()});
    SoundtrackScore events = movie(timeline(6, {{0, placed}}));
    events.sprites[kClip] = timeline(1, {});
    EXPECT_EQ(play(events).played(), (std::vector<Played>{{kMusic, 0, 2 * f}}));

    // _global.Base = function () {}; Base.prototype.ring = function () { <start blip> };
    // _global.Bell = function () { super(); this.ring(); }; Bell extends Base;
    // Object.registerClass("clip", Bell); attachMovie("clip", "bell", 1)
    Avm1Code classes;
    // Base is defined on _global as an empty function, and ring is set on Base.prototype; ring
    // starts blip.
    classes.push({"_global"}).op(Action::GetVariable).push({"Base"}).function("", {}, Avm1Code()).op(Action::SetMember);
    classes.push({"Base"}).op(Action::GetVariable).push({"prototype"}).op(Action::GetMember).push({"ring"});
    classes.function("", {}, startSound("s", "blip")).op(Action::SetMember);
    Avm1Code constructor;
    // Bell is a DefineFunction2 with this and super preloaded: this goes to register 1 and super
    // to register 2, since arguments is not preloaded. A CallMethod whose name is undefined calls
    // the object itself, so the first call runs super().
    constructor.push({0, Register{2}, Undefined{}}).op(Action::CallMethod).op(Action::Pop); // super()
    constructor.push({0, Register{1}, "ring"}).op(Action::CallMethod).op(Action::Pop);       // this.ring()
    classes.push({"_global"}).op(Action::GetVariable).push({"Bell"});
    classes.function2("", {}, avm1::kPreloadThis | avm1::kPreloadSuper, 3, constructor).op(Action::SetMember);
    classes.push({"Bell"}).op(Action::GetVariable).push({"Base"}).op(Action::GetVariable).op(Action::Extends);
    // Pushes Bell, then "clip", then the argument count 2, then Object, so registerClass receives
    // "clip" and Bell.
    classes.push({"Bell"}).op(Action::GetVariable).push({"clip", 2, "Object"}).op(Action::GetVariable);
    classes.push({"registerClass"}).op(Action::CallMethod).op(Action::Pop);
    // A copy that adds attachMovie. The unchanged classes bytes are reused below as the sprite's
    // #initclip script.
    Avm1Code attaching = classes;
    attaching.callMethod("this", "attachMovie", {"clip", "bell", 1});
    SoundtrackScore registered = movie(timeline(2, {{0, actions(attaching)}}));
    registered.sprites[kClip] = timeline(1, {});
    const Playing rung = play(registered);
    EXPECT_EQ(rung.played(), (std::vector<Played>{{kBlip, 0, 5000}}));
    EXPECT_EQ(rung.notUnderstood, 0u);

    // The same class registered by the sprite's own set-up script (#initclip) in the frame whose
    // tags place the sprite before it: the placed clip still becomes a Bell.
    FrameEvent initClip;
    // An InitActions event for kClip in the same frame as the placing of the sprite, listed after
    // it. The expected blip shows that the clip still becomes a Bell and runs ring.
    initClip.kind = FrameEvent::Kind::InitActions;
    initClip.character = kClip;
    initClip.actions = classes.bytes();
    SoundtrackScore initClipped = movie(timeline(2, {{0, testing::placeEvent(1, kClip)}, {0, initClip}}));
    initClipped.sprites[kClip] = timeline(1, {});
    EXPECT_EQ(play(initClipped).played(), (std::vector<Played>{{kBlip, 0, 5000}}));

    // tellTarget("/box") { gotoAndPlay(3) } reaches the sprite's own frames (which loop on); a
    // duplicate plays its own from its first.
    FrameEvent box = testing::placeEvent(1, kClip);
    box.name = "box";
    // In frame 1, tellTarget sends box to its frame 2 and plays, so blip starts at f. Box's four
    // frames loop and reach frame 2 again at 5 * f. The duplicate "copy", made in frame 4, starts
    // at its own first frame and reaches frame 2 at 6 * f.
    SoundtrackScore targets = movie(timeline(8, {{0, box},
                                                 {1, actions(Avm1Code().setTarget("/box").gotoFrame(2).op(Action::Play).setTarget(""))},
                                                 {4, actions(Avm1Code().callMethod("box", "duplicateMovieClip", {"copy", 5}))}}));
    targets.sprites[kClip] = timeline(4, {{2, startTag(kBlip)}});
    EXPECT_EQ(play(targets).played(),
              (std::vector<Played>{{kBlip, f, f + 5000}, {kBlip, 5 * f, 5 * f + 5000}, {kBlip, 6 * f, 6 * f + 5000}}));
}

// The helpers games build on: a broadcaster passing a message to its listener, a number written
// in another base, arrays sorted and spliced, the player's version, a shared object that keeps
// nothing.
TEST(Avm1SoundtrackTest, BroadcastersAndNumbers) {
    Avm1Code code;
    // b = new Object(); l = new Object(); AsBroadcaster.initialize(b)
    code.setNew("b", "Object").setNew("l", "Object");
    // AsBroadcaster.initialize(b) is called with one argument. After that, b.addListener(l) and
    // b.broadcastMessage("go") call l.go, which plays the first blip.
    code.push({"b"}).op(Action::GetVariable).push({1, "AsBroadcaster"}).op(Action::GetVariable).push({"initialize"});
    code.op(Action::CallMethod).op(Action::Pop);
    // l.go = function () { <start blip> }; b.addListener(l); b.broadcastMessage("go")
    code.push({"l"}).op(Action::GetVariable).push({"go"}).function("", {}, startSound("s", "blip")).op(Action::SetMember);
    code.push({"l"}).op(Action::GetVariable).push({1, "b"}).op(Action::GetVariable).push({"addListener"}).op(Action::CallMethod).op(Action::Pop);
    code.callMethod("b", "broadcastMessage", {"go"});
    // t.attachSound("m" + (5).toString(2)): "m101"
    code.setNew("t", "Sound").push({"m", 2, 1, 5.0, "toString"}).op(Action::CallMethod).op(Action::Add2).op(Action::StoreRegister, {1});
    code.op(Action::Pop).callMethod("t", "attachSound", {Register{1}}).callMethod("t", "start");
    // names = ["x", "blip", "a"]; names.sort(); names.splice(0, 1); names.reverse(); u.attachSound(names[1])
    code.push({"names", "a", "blip", "x", 3}).op(Action::InitArray).op(Action::SetVariable);
    code.callMethod("names", "sort").callMethod("names", "splice", {0, 1}).callMethod("names", "reverse");
    code.setNew("u", "Sound").push({1, "names"}).op(Action::GetVariable).op(Action::StackSwap).op(Action::GetMember);
    code.op(Action::StoreRegister, {1}).op(Action::Pop).callMethod("u", "attachSound", {Register{1}}).callMethod("u", "start");
    // v.attachSound(_root.$version.substr(0, 3)): "WIN", as a movie checking the player reads it
    code.setNew("v", "Sound").push({3, 0, 2, "_root"}).op(Action::GetVariable).push({"$version"}).op(Action::GetMember);
    code.push({"substr"}).op(Action::CallMethod).op(Action::StoreRegister, {1}).op(Action::Pop);
    code.callMethod("v", "attachSound", {Register{1}}).callMethod("v", "start");
    // so = SharedObject.getLocal("game"); so.data.volume (undefined) and so.flush() do nothing
    code.push({"so", "game", 1, "SharedObject"}).op(Action::GetVariable).push({"getLocal"}).op(Action::CallMethod).op(Action::SetVariable);
    code.callMethod("so", "flush");
    SoundtrackScore score = movie(timeline(1, {{0, actions(code)}}));
    score.symbols["m101"] = kMusic;
    score.symbols["WIN"] = kMusic;
    const Playing played = play(score);
    EXPECT_EQ(played.played(), (std::vector<Played>{{kBlip, 0, 5000}, {kMusic, 0, 10000}, {kBlip, 0, 5000}, {kMusic, 0, 10000}}))
        << "sorted a, blip, x; spliced to blip, x; reversed to x, blip";
    EXPECT_EQ(played.notUnderstood, 0u);
}

// A DefineFunction function works in the registers of the code that calls it (compilers save
// and restore them around it); a DefineFunction2 function has registers of its own.
TEST(Avm1SoundtrackTest, RegistersOfTheTwoKindsOfFunction) {
    Avm1Code body; // s.start(0, r1)
    // Pushes register 1 as the loop count, 0 as the offset, and 2 as the argument count, then
    // calls s.start.
    body.push({Register{1}, 0, 2, "s"}).op(Action::GetVariable).push({"start"}).op(Action::CallMethod).op(Action::Pop);
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "DefineFunction2" : "DefineFunction");
        Avm1Code code;
        code.setNew("s", "Sound").callMethod("s", "attachSound", {"blip"});
        // The caller puts 3 in register 1. A DefineFunction body sees that 3, giving three loops.
        // A DefineFunction2 body with four registers of its own and nothing preloaded does not see
        // it, and the cue gets one loop.
        code.push({3}).op(Action::StoreRegister, {1}).op(Action::Pop);
        if (two)
            code.function2("f", {}, 0, 4, body);
        else
            code.function("f", {}, body);
        code.callFunction("f");
        const Playing played = play(movie(timeline(1, {{0, actions(code)}})));
        ASSERT_EQ(played.schedule.cues.size(), 1u);
        EXPECT_EQ(played.schedule.cues[0].style.loops, two ? 1 : 3);
    }
}

TEST(Avm1SoundtrackTest, HostileScriptsMeetTheirBounds) {
    // Four unbounded scripts: a jump to itself, a function that calls itself, a loop that keeps
    // making objects, and a loop that doubles a string from "ab".
    Avm1Code forever;
    forever.label("top").jump("top");
    Avm1Code recursion;
    recursion.function("f", {}, Avm1Code().callFunction("f")).callFunction("f");
    Avm1Code objects;
    objects.label("top").push({"o"}).push({0}).op(Action::InitObject).op(Action::SetVariable).jump("top");
    Avm1Code strings;
    strings.set("s", "ab").label("top").push({"s", "s"}).op(Action::GetVariable).push({"s"}).op(Action::GetVariable);
    strings.op(Action::Add2).op(Action::SetVariable).jump("top");
    // Bounds small enough for each script to reach quickly: 10000 steps per turn and 500 objects.
    avm1::Limits small;
    small.stepsPerTurn = 10000;
    small.objects = 500;
    for (const Avm1Code& code : {forever, recursion, objects, strings}) {
        // Each runs out of its bounds, and the sound the frame's tags start still plays.
        const Playing run = play(movie(timeline(3, {{0, actions(code)}, {1, startTag(kBlip)}})), {}, small);
        EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, f, f + 5000}}));
        EXPECT_GE(run.notUnderstood, 1u);
    }
    // Bytes that are no code at all: records running past the end, unknown actions.
    const std::vector<std::uint8_t> garbage{0x96, 0xFF, 0x7F, 0x00, 0x3D, 0x9B, 0x05, 0x00, 'f', 0, 0, 0, 0xFF, 0x71, 0x72};
    // Bytes that are not valid actions. Frame 1's tag-started blip must still play at f; here the
    // not-understood count is not checked.
    FrameEvent broken;
    broken.kind = FrameEvent::Kind::Actions;
    broken.actions = garbage;
    const Playing run = play(movie(timeline(2, {{0, broken}, {1, startTag(kBlip)}})));
    EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, f, f + 5000}}));
}

} // namespace
} // namespace tovarel
