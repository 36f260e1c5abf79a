// ActionScript 3 movies playing a soundtrack: the document class and its frame scripts starting,
// stopping and looping sounds through Sound and SoundChannel, steering timelines, adding sprites
// of symbol classes, listening for frames, timers and sounds' ends; classes, closures and errors
// as compilers write them; and the bounds hostile code and broken bytecode meet.
#include "core/soundtrack_schedule.h"
#include "script/avm2_scripts.h"
#include "script/script_limits.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/score_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {
namespace {

using testing::AbcBuilder;
using testing::AbcClass;
using testing::AbcCode;
using testing::AbcFunction;
using testing::AbcName;
using testing::AbcOp;
using Methods = std::vector<testing::AbcMethodTrait>;

constexpr std::uint16_t kTwelveAndAHalfFps = 0x0C80; // 3528 samples (80 ms) a frame at 44.1 kHz
constexpr std::uint64_t f = 3528;
constexpr std::uint16_t kMusic = 1, kBlip = 2, kTune = 40;
const SoundLengths kLengths{{{kMusic, 10000}, {kBlip, 5000}}, {}};

FrameEvent startTag(std::uint16_t id) { return testing::startEvent(id); }

ScoreTimeline timeline(std::size_t frames, const std::vector<std::pair<std::size_t, FrameEvent>>& events) {
    return testing::scoreTimeline(frames, events);
}

// The classes every movie here has: Music and Blip bound to the library's sounds, Silence bound to
// none.
AbcBuilder soundClasses() {
    AbcBuilder abc;
    for (const char* name : {"Music", "Blip", "Silence"})
        abc.defineClass({.name = name, .superName = "flash.media::Sound"});
    return abc;
}

// A movie of ActionScript 3: its main timeline and ABC; SymbolClass makes Main the document class
// and binds the sound and sprite classes.
SoundtrackScore movie(ScoreTimeline main, const AbcBuilder& abc) {
    SoundtrackScore score;
    score.frameRateFixed = kTwelveAndAHalfFps;
    score.version = 10;
    score.main = std::move(main);
    score.symbols = {{"Main", 0}, {"Music", kMusic}, {"Blip", kBlip}, {"Tune", kTune}, {"game.Chime", kBlip}};
    score.abcBlocks = {abc.bytes()};
    return score;
}

// A method's code: `this` on the scope chain, `code`, return.
AbcCode body(const AbcCode& code) { return AbcCode().getLocal(0).pushScope().append(code).returnVoid(); }

// A frame script: the code of a timeline class's method frameN for frame N - 1.
struct FrameScript {
    std::uint32_t frame = 0; // from 0
    AbcCode code{};
};

// A class of a timeline (the document class or a sprite's), as Flash writes it: the constructor
// registers the frame scripts with addFrameScript(0, this.frame1, 2, this.frame3, ...), then runs
// `setUp`. The fields the scripts keep are declared.
AbcClass timelineClass(const std::string& name, const std::vector<FrameScript>& frames, const AbcCode& setUp = {}) {
    AbcClass made{.name = name, .superName = "flash.display::MovieClip"};
    AbcCode constructor;
    constructor.constructorStart();
    if (!frames.empty()) {
        constructor.getLocal(0);
        for (const FrameScript& frame : frames) {
            const std::string method = "frame" + std::to_string(frame.frame + 1);
            constructor.pushByte(static_cast<std::int8_t>(frame.frame)).getLocal(0).getProperty(method);
            made.methods.push_back({method, body(frame.code)});
        }
        constructor.callPropVoid("addFrameScript", static_cast<std::uint32_t>(2 * frames.size()));
    }
    made.constructor = constructor.append(setUp).returnVoid();
    made.slots = {{"channel", {}, "flash.media::SoundChannel"},
                  {"count", 0, "int"},
                  {"tune", {}, "flash.display::MovieClip"},
                  {"timer", {}, "flash.utils::Timer"},
                  {"hoard", {}, "Array"}};
    return made;
}

// A movie whose document class has these frame scripts and constructor code.
SoundtrackScore documentMovie(ScoreTimeline main, const std::vector<FrameScript>& frames, const AbcCode& setUp = {}) {
    AbcBuilder abc = soundClasses();
    abc.defineClass(timelineClass("Main", frames, setUp));
    return movie(std::move(main), abc);
}

// The arguments of a call: the code pushing them and their count.
struct Args {
    AbcCode code{};
    std::uint32_t count = 0;
};

// Whole numbers, pushed as compilers push small ones.
Args numbers(std::initializer_list<int> values) {
    Args args;
    for (const int value : values) {
        if (value >= -128 && value <= 127)
            args.code.pushByte(static_cast<std::int8_t>(value));
        else
            args.code.pushShort(static_cast<std::int16_t>(value));
        ++args.count;
    }
    return args;
}

Args text(const std::string& value) { return {AbcCode().pushString(value), 1}; }

// Pushes new <soundClass>().play(<args>): the sound's SoundChannel.
AbcCode playing(const std::string& soundClass, const Args& args = {}) {
    AbcCode code;
    code.findPropStrict(soundClass).constructProp(soundClass, 0).append(args.code).callProperty("play", args.count);
    return code;
}

// new <soundClass>().play(<args>), the channel dropped.
AbcCode start(const std::string& soundClass, const Args& args = {}) { return playing(soundClass, args).pop(); }

// Pushes new SoundTransform(volume, pan).
AbcCode soundTransform(double volume, double pan) {
    AbcCode code;
    code.findPropStrict("flash.media::SoundTransform").pushDouble(volume).pushDouble(pan);
    return code.constructProp("flash.media::SoundTransform", 2);
}

// this.<field> = <what `value` pushes>
AbcCode keep(const std::string& field, const AbcCode& value) {
    AbcCode code;
    return code.getLocal(0).append(value).setProperty(field);
}

// this.<field>.<method>(<args>)
AbcCode callOn(const std::string& field, const std::string& method, const Args& args = {}) {
    AbcCode code;
    return code.getLocal(0).getProperty(field).append(args.code).callPropVoid(method, args.count);
}

// <method>(<args>) on whatever the scope chain finds it on: the timeline's own stop(),
// gotoAndPlay(3), addChild(...), or the class's methods.
AbcCode callFound(const std::string& method, const Args& args = {}) {
    AbcCode code;
    return code.findPropStrict(method).append(args.code).callPropVoid(method, args.count);
}

// <target>.addEventListener(<event>, <handler>), each pushed by its code.
AbcCode listen(const AbcCode& target, const AbcCode& event, const AbcCode& handler) {
    AbcCode code;
    return code.append(target).append(event).append(handler).callPropVoid("addEventListener", 2);
}

AbcCode self() { return AbcCode().getLocal(0); }
AbcCode field(const std::string& name) { return AbcCode().getLocal(0).getProperty(name); }
// Event.ENTER_FRAME, Event.SOUND_COMPLETE...: the constants compilers read from the class.
AbcCode eventConstant(const std::string& name) { return AbcCode().getLex("flash.events::Event").getProperty(name); }

// this.count += 1
AbcCode countUp() {
    AbcCode code;
    return code.getLocal(0).getLocal(0).getProperty("count").increment().setProperty("count");
}

using testing::Played;
using testing::Playing;

Playing play(const SoundtrackScore& score, SoundtrackLimits limits = {}, ScriptLimits bounds = {}) {
    avm2::Avm2Scripts scripts(score, bounds);
    Playing run;
    run.schedule = scheduleSoundtrack(score, kLengths, &scripts, limits);
    run.notUnderstood = scripts.notUnderstood();
    return run;
}

TEST(Avm2SoundtrackTest, FrameScriptsStartStopAndLoopSounds) {
    SoundtrackLimits tenSeconds;
    tenSeconds.length = 10 * 44100;
    const AbcCode stopAll = AbcCode().getLex("flash.media::SoundMixer").callPropVoid("stopAll", 0);
    // play(0, int.MAX_VALUE, transform): how FlashPunk loops a sound for ever.
    const Args forever{AbcCode().pushByte(0).getLex("int").getProperty("MAX_VALUE").append(soundTransform(1, 0)), 3};
    const struct {
        const char* what;
        std::size_t frames;
        std::vector<FrameScript> scripts;
        std::vector<Played> played;
        std::uint64_t length;
        std::vector<std::pair<std::size_t, FrameEvent>> tags = {};
        AbcCode setUp = {};
    } cases[] = {
        {"a sound started by the second frame's script, timed like a frame's", 4, {{1, start("Music")}},
         {{kMusic, f, f + 10000}}, 4 * f},
        {"the document class is made as the first frame is entered: its constructor's sound at once", 2, {},
         {{kBlip, 0, 5000}}, 2 * f, {}, start("Blip")},
        {"play(0, 3) on a movie of one frame: it holds while the three loops play out", 1,
         {{0, start("Music", numbers({0, 3}))}}, {{kMusic, 0, 30000}}, 30000},
        {"play(0, 0) plays once", 1, {{0, start("Blip", numbers({0, 0}))}}, {{kBlip, 0, 5000}}, 5000},
        {"a start time in milliseconds", 1, {{0, start("Music", numbers({100}))}}, {{kMusic, 0, 10000 - 4410}}, 10000 - 4410},
        {"stop() holds the timeline while a loop plays out to the limit, fading", 3,
         {{0, start("Music", numbers({0, 999}))}, {1, callFound("stop")}}, {{kMusic, 0, 441000}}, 441000,
         {{2, startTag(kBlip)}}},
        {"a loop for ever, as FlashPunk plays one, up to the limit", 1, {{0, start("Music", forever)}},
         {{kMusic, 0, 441000}}, 441000},
        {"SoundMixer.stopAll()", 5, {{0, start("Music")}, {2, stopAll}}, {{kMusic, 0, 2 * f}}, 5 * f},
        {"a sound stopped through its channel leaves the others", 5,
         {{0, keep("channel", playing("Music")).append(start("Blip"))}, {1, callOn("channel", "stop")}},
         {{kMusic, 0, f}, {kBlip, 0, 5000}}, 5 * f},
        {"loops cut where one pass of a playing movie ends", 3, {{0, start("Music", numbers({0, 99}))}},
         {{kMusic, 0, 3 * f}}, 3 * f},
        {"a Sound class bound to no sound starts nothing", 2, {{0, start("Silence")}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::expectScriptCues(play(documentMovie(timeline(c.frames, c.tags), c.scripts, c.setUp), tenSeconds), c.played, c.length);
    }
    const auto named = [&](std::string_view start) {
        const auto& found = *std::find_if(std::begin(cases), std::end(cases),
                                          [&](const auto& c) { return std::string_view(c.what).starts_with(start); });
        return documentMovie(timeline(found.frames, found.tags), found.scripts, found.setUp);
    };
    EXPECT_EQ(play(named("stop() holds"), tenSeconds).schedule.fadeStart, 441000u - 44100u) << "the cut fades over the last second";
    const Playing looped = play(named("play(0, 3)"));
    ASSERT_EQ(looped.schedule.cues.size(), 1u);
    EXPECT_EQ(looped.schedule.cues[0].style.loops, 3);
}

TEST(Avm2SoundtrackTest, GotosSkipFramesAndFollowLabels) {
    // gotoAndPlay(3) (frames count from 1) in the first frame: the second frame's StartSound and
    // script are passed over.
    const Playing skipped = play(documentMovie(timeline(4, {{1, startTag(kMusic)}, {2, startTag(kBlip)}}),
                                               {{0, callFound("gotoAndPlay", numbers({3}))}, {1, start("Music")}}));
    EXPECT_EQ(skipped.played(), (std::vector<Played>{{kBlip, 0, 5000}}));
    EXPECT_EQ(skipped.schedule.mainEnd, 2 * f) << "frames 3 and 4 were shown, then one pass ended";

    // gotoAndStop("chorus") holds on the label's frame while its sound plays.
    ScoreTimeline labelled = timeline(6, {{4, startTag(kBlip)}});
    labelled.labels["chorus"] = 4;
    const Playing byLabel = play(documentMovie(labelled, {{0, callFound("gotoAndStop", text("chorus"))}}));
    EXPECT_EQ(byLabel.played(), (std::vector<Played>{{kBlip, 0, 5000}}));
    EXPECT_EQ(byLabel.schedule.mainEnd, f);
    EXPECT_EQ(byLabel.schedule.length, 5000u);

    // nextFrame() goes on one frame and holds there.
    const Playing next = play(documentMovie(timeline(3, {{1, startTag(kBlip)}}), {{0, callFound("nextFrame")}}));
    EXPECT_EQ(next.played(), (std::vector<Played>{{kBlip, 0, 5000}}));
    EXPECT_EQ(next.schedule.mainEnd, f);

    // The last frame goes back to a label once (if (++count < 2) gotoAndPlay("intro")): the
    // labelled frame's sound again, and its script runs again.
    AbcCode again = countUp();
    again.getLocal(0).getProperty("count").pushByte(2).ifNlt("done").append(callFound("gotoAndPlay", text("intro"))).label("done");
    ScoreTimeline looping = timeline(4, {{1, startTag(kBlip)}});
    looping.labels["intro"] = 1;
    const Playing twice = play(documentMovie(looping, {{1, start("Music", numbers({0}))}, {3, again}}));
    EXPECT_EQ(twice.played(), (std::vector<Played>{{kBlip, f, f + 5000}, {kMusic, f, f + 10000},
                                                   {kBlip, 3 * f, 3 * f + 5000}, {kMusic, 3 * f, 3 * f + 10000}}));
    EXPECT_EQ(twice.schedule.mainEnd, 6 * f) << "frames 2 and 3 again, then the pass ended";
    for (const Playing* run : {&skipped, &byLabel, &next, &twice})
        EXPECT_EQ(run->notUnderstood, 0u);
}

TEST(Avm2SoundtrackTest, SpritesOfSymbolClassesPlayTheirFrames) {
    // Tune: a sprite of three frames, a StartSound of Blip in its second, a script starting Music
    // in its third (registered by its class).
    const ScoreTimeline tuneFrames = timeline(3, {{1, startTag(kBlip)}});

    // this.tune = new Tune(); addChild(this.tune) in frame 2; removeChild(this.tune) in frame 8.
    AbcCode add = keep("tune", AbcCode().findPropStrict("Tune").constructProp("Tune", 0));
    add.findPropStrict("addChild").append(field("tune")).callPropVoid("addChild", 1);
    AbcCode remove;
    remove.findPropStrict("removeChild").append(field("tune")).callPropVoid("removeChild", 1);
    AbcBuilder abc = soundClasses();
    abc.defineClass(timelineClass("Tune", {{2, start("Music")}}));
    abc.defineClass(timelineClass("Main", {{1, add}, {7, remove}}));
    SoundtrackScore added = movie(timeline(10, {}), abc);
    added.sprites[kTune] = tuneFrames;
    const Playing run = play(added);
    // Its first frame as it is added in frame 2, its second in frame 3, looping every three
    // frames until removed in frame 8 (its first frame again: silent). Its sounds play out.
    EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, 2 * f, 2 * f + 5000}, {kMusic, 3 * f, 3 * f + 10000},
                                                 {kBlip, 5 * f, 5 * f + 5000}, {kMusic, 6 * f, 6 * f + 10000}}));
    EXPECT_EQ(run.notUnderstood, 0u);

    // Placed by the main timeline, the sprite gets its class all the same; its third frame's
    // script starts Music and stops the sprite there.
    AbcBuilder placedAbc = soundClasses();
    placedAbc.defineClass(timelineClass("Tune", {{2, start("Music").append(callFound("stop"))}}));
    placedAbc.defineClass(timelineClass("Main", {}));
    SoundtrackScore placed = movie(timeline(6, {{0, testing::placeEvent(1, kTune)}}), placedAbc);
    placed.sprites[kTune] = tuneFrames;
    const Playing held = play(placed);
    EXPECT_EQ(held.played(), (std::vector<Played>{{kBlip, f, f + 5000}, {kMusic, 2 * f, 2 * f + 10000}}));
    EXPECT_EQ(held.schedule.length, 6 * f);
    EXPECT_EQ(held.notUnderstood, 0u);
}

TEST(Avm2SoundtrackTest, SoundCompleteChainsTracksWithoutAGap) {
    // channel = new Music().play(); channel.addEventListener(Event.SOUND_COMPLETE, <handler>),
    // the handler starting Blip: a method of the class, or a function made where it is needed.
    for (const bool closure : {false, true}) {
        SCOPED_TRACE(closure ? "function (e) { new Blip().play(); }" : "this.next");
        AbcBuilder abc = soundClasses();
        const AbcFunction next(body(start("Blip")), 1);
        const AbcCode handler = closure ? AbcCode().newFunction(abc.method(next)) : field("next");
        AbcClass main = timelineClass("Main", {{0, keep("channel", playing("Music")).append(listen(field("channel"), eventConstant("SOUND_COMPLETE"), handler))}});
        if (!closure)
            main.methods.push_back({"next", next});
        abc.defineClass(main);
        const Playing run = play(movie(timeline(1, {}), abc));
        EXPECT_EQ(run.played(), (std::vector<Played>{{kMusic, 0, 10000}, {kBlip, 10000, 15000}}));
        EXPECT_EQ(run.schedule.length, 15000u);
        EXPECT_EQ(run.notUnderstood, 0u);
    }
}

TEST(Avm2SoundtrackTest, VolumeAndPanThroughSoundTransforms) {
    const AbcCode plainStart = keep("channel", playing("Music"));
    // t = channel.soundTransform; t.volume = 0.5; channel.soundTransform = t (as FlashPunk's Sfx
    // sets its volume).
    AbcCode readChangeSet = field("channel").getProperty("soundTransform").setLocal(1);
    readChangeSet.getLocal(1).pushDouble(0.5).setProperty("volume");
    readChangeSet.append(field("channel")).getLocal(1).setProperty("soundTransform");
    const AbcCode mixer = AbcCode().getLex("flash.media::SoundMixer").append(soundTransform(0.5, 0)).setProperty("soundTransform");
    const struct {
        const char* what;
        std::vector<FrameScript> scripts;
        std::vector<SoundEnvelopePoint> envelope;
        std::vector<std::pair<std::size_t, FrameEvent>> tags = {};
    } cases[] = {
        {"play(0, 0, new SoundTransform(0.5, -1)): half, on the left only",
         {{0, start("Music", {AbcCode().pushByte(0).pushByte(0).append(soundTransform(0.5, -1)), 3})}}, {{0, 16384, 0}}},
        {"channel.soundTransform set a frame after the start",
         {{0, plainStart}, {1, field("channel").append(soundTransform(0.25, 0)).setProperty("soundTransform")}},
         {{f - 1, 32768, 32768}, {f, 8192, 8192}}},
        {"the channel's transform read, changed and set again", {{0, plainStart}, {1, readChangeSet}},
         {{f - 1, 32768, 32768}, {f, 16384, 16384}}},
        {"SoundMixer.soundTransform: every sound started after it, a frame's too", {{0, mixer}}, {{0, 16384, 16384}},
         {{1, startTag(kBlip)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Playing run = play(documentMovie(timeline(4, c.tags), c.scripts));
        ASSERT_EQ(run.schedule.cues.size(), 1u);
        EXPECT_EQ(run.schedule.cues[0].style.envelope, c.envelope);
        EXPECT_EQ(run.notUnderstood, 0u);
    }
}

TEST(Avm2SoundtrackTest, FrameListenersTimersAndMovieTime) {
    // addEventListener(Event.ENTER_FRAME, this.tick) in the constructor; tick counts and starts
    // Blip on its fifth call. The first call is the next frame's, as the player dispatches
    // enterFrame before it makes the first frame's objects.
    AbcCode tick = countUp();
    tick.getLocal(0).getProperty("count").pushByte(5).ifNe("later").append(start("Blip")).label("later");
    AbcBuilder abc = soundClasses();
    AbcClass main = timelineClass("Main", {}, listen(self(), eventConstant("ENTER_FRAME"), field("tick")));
    main.methods.push_back({"tick", {body(tick), 1}});
    abc.defineClass(main);
    const Playing ticking = play(movie(timeline(1, {}), abc), SoundtrackLimits{3 * 44100, 44100});
    EXPECT_EQ(ticking.played(), (std::vector<Played>{{kBlip, 5 * f, 5 * f + 5000}}));
    EXPECT_EQ(ticking.schedule.length, 3u * 44100) << "a listener runs on: the limit ends it";
    EXPECT_EQ(ticking.notUnderstood, 0u);

    // Each once, 800 ms (ten frames) from the start; then nothing runs on and the movie ends
    // with the sound.
    AbcCode timeout; // setTimeout(this.ring, 800)
    timeout.findPropStrict("flash.utils::setTimeout").append(field("ring")).pushShort(800);
    timeout.callPropVoid("flash.utils::setTimeout", 2);
    // timer = new Timer(800, 1); timer.addEventListener("timer", this.ring); timer.start()
    AbcCode timer = keep("timer", AbcCode().findPropStrict("flash.utils::Timer").pushShort(800).pushByte(1).constructProp("flash.utils::Timer", 2));
    timer.append(listen(field("timer"), AbcCode().pushString("timer"), field("ring"))).append(callOn("timer", "start"));
    // addEventListener("enterFrame", this.poll), poll: if (getTimer() >= 800) { new Blip().play();
    // removeEventListener("enterFrame", this.poll); }
    const AbcCode polling = listen(self(), AbcCode().pushString("enterFrame"), field("poll"));
    AbcCode poll;
    poll.findPropStrict("flash.utils::getTimer").callProperty("flash.utils::getTimer", 0).pushShort(800).ifLt("wait");
    poll.append(start("Blip")).findPropStrict("removeEventListener").pushString("enterFrame").append(field("poll"));
    poll.callPropVoid("removeEventListener", 2).label("wait");
    // ring(event = null): new Music().play()
    AbcFunction ring(body(start("Music")), 1);
    ring.optionals = {nullptr};
    const struct {
        const char* what;
        AbcCode frame;
        Played played;
    } once[] = {
        {"setTimeout", timeout, {kMusic, 10 * f, 10 * f + 10000}},
        {"a Timer of one repeat", timer, {kMusic, 10 * f, 10 * f + 10000}},
        {"getTimer() in movie time, polled each frame by a listener that removes itself", polling, {kBlip, 10 * f, 10 * f + 5000}},
    };
    for (const auto& c : once) {
        SCOPED_TRACE(c.what);
        AbcBuilder onceAbc = soundClasses();
        AbcClass onceMain = timelineClass("Main", {{0, c.frame}});
        onceMain.methods.push_back({"ring", ring});
        onceMain.methods.push_back({"poll", {body(poll), 1}});
        onceAbc.defineClass(onceMain);
        const Playing run = play(movie(timeline(1, {}), onceAbc), SoundtrackLimits{5 * 44100, 44100});
        EXPECT_EQ(run.played(), std::vector<Played>{c.played});
        EXPECT_EQ(run.schedule.length, c.played.end);
        EXPECT_EQ(run.notUnderstood, 0u);
    }

    // A Timer of 400 ms (five frames) repeated three times, then done.
    AbcCode repeated = keep("timer", AbcCode().findPropStrict("flash.utils::Timer").pushShort(400).pushByte(3).constructProp("flash.utils::Timer", 2));
    repeated.append(listen(field("timer"), AbcCode().getLex("flash.events::TimerEvent").getProperty("TIMER"), field("ring")));
    repeated.append(callOn("timer", "start"));
    AbcBuilder repeatedAbc = soundClasses();
    AbcClass repeatedMain = timelineClass("Main", {{0, repeated}});
    repeatedMain.methods.push_back({"ring", {body(start("Blip")), 1}});
    repeatedAbc.defineClass(repeatedMain);
    const Playing three = play(movie(timeline(1, {}), repeatedAbc), SoundtrackLimits{5 * 44100, 44100});
    EXPECT_EQ(three.played(), (std::vector<Played>{{kBlip, 5 * f, 5 * f + 5000}, {kBlip, 10 * f, 10 * f + 5000},
                                                   {kBlip, 15 * f, 15 * f + 5000}}));
    EXPECT_EQ(three.schedule.length, 15 * f + 5000);
}

// What compilers make of classes, closures, loops and errors, each ending in sounds started in the
// first frame.
TEST(Avm2SoundtrackTest, ClassesClosuresLoopsAndErrors) {
    const struct {
        const char* what;
        // Defines what the case needs, adds Main's methods; the first frame's code.
        AbcCode (*make)(AbcBuilder& abc, Methods& mainMethods);
        std::vector<Played> played;
    } cases[] = {
        {"an override calling the method it overrides",
         [](AbcBuilder& abc, Methods&) {
             abc.defineClass({.name = "Base", .methods = {{"ring", body(start("Blip"))}}});
             abc.defineClass({.name = "Bell", .superName = "Base", .methods = {{"ring", body(self().callSuperVoid("ring", 0).append(start("Music")))}}});
             return AbcCode().findPropStrict("Bell").constructProp("Bell", 0).callPropVoid("ring", 0);
         },
         {{kBlip, 0, 5000}, {kMusic, 0, 10000}}},
        {"a static method's result as the loops: play(0, Jukebox.loops())",
         [](AbcBuilder& abc, Methods&) {
             abc.defineClass({.name = "Jukebox", .staticMethods = {{"loops", self().pushScope().pushByte(3).returnValue()}}});
             return AbcCode().findPropStrict("Music").constructProp("Music", 0).pushByte(0).getLex("Jukebox").callProperty("loops", 0).callPropVoid("play", 2);
         },
         {{kMusic, 0, 30000}}},
        {"a closure keeping its function's variable: play(0, make(2)()), make(n) { return function () { return n; } }",
         [](AbcBuilder& abc, Methods& methods) {
             const std::uint32_t inner = abc.method(self().pushScope().getLex("n").returnValue());
             // n lives in make's activation, slot 1, for the closure to find on its scope chain.
             AbcFunction make(self().pushScope().newActivation().dup().setLocal(2).pushScope().getScopeObject(1).getLocal(1).setSlot(1)
                                  .newFunction(inner).returnValue(),
                              1);
             make.flags = testing::kAbcNeedActivation;
             make.activation = {{"n"}};
             methods.push_back({"make", make});
             AbcCode code;
             code.findPropStrict("Music").constructProp("Music", 0).pushByte(0);
             return code.getLocal(0).pushByte(2).callProperty("make", 1).getGlobalScope().call(0).callPropVoid("play", 2);
         },
         {{kMusic, 0, 20000}}},
        {"for (i = 0; i < 3; i++) new Music().play(i * 50)",
         [](AbcBuilder&, Methods&) {
             AbcCode code;
             code.pushByte(0).setLocal(1).jump("test").label("top");
             code.findPropStrict("Music").constructProp("Music", 0).getLocal(1).pushByte(50).multiply().callPropVoid("play", 1);
             return code.incLocalI(1).label("test").getLocal(1).pushByte(3).ifLt("top");
         },
         {{kMusic, 0, 10000}, {kMusic, 0, 10000 - 2205}, {kMusic, 0, 10000 - 4410}}},
        {"a class taken from an array: new ([Music, Blip][1])()",
         [](AbcBuilder&, Methods&) {
             return AbcCode().getLex("Music").getLex("Blip").newArray(2).pushByte(1).getProperty(AbcName::late()).construct(0).callPropVoid("play", 0);
         },
         {{kBlip, 0, 5000}}},
        {"try { throw new Error() } catch (e:Error) { new Blip().play() }",
         [](AbcBuilder&, Methods& methods) {
             AbcCode code;
             code.getLocal(0).pushScope().label("from").findPropStrict("Error").pushString("no").constructProp("Error", 1).throw_().label("to");
             code.returnVoid().label("catch").pop().getLocal(0).pushScope().append(start("Blip")).returnVoid(); // the scopes are gone here
             AbcFunction attempt(code);
             attempt.handlers = {{"from", "to", "catch", "Error", "e"}};
             methods.push_back({"attempt", attempt});
             return callFound("attempt");
         },
         {{kBlip, 0, 5000}}},
        {"a class of a package, named as compilers name it: in any of the open namespaces",
         [](AbcBuilder& abc, Methods&) {
             abc.defineClass({.name = "game::Chime", .superName = "flash.media::Sound"});
             const AbcName chime = AbcName::inAny("Chime", {{}, {testing::kAbcPackageNamespace, "game"}});
             return AbcCode().findPropStrict(chime).constructProp(chime, 0).callPropVoid(AbcName::inAny("play", {{}}), 0);
         },
         {{kBlip, 0, 5000}}},
        {"a function of another script",
         [](AbcBuilder& abc, Methods&) {
             abc.script(body({}), {}, {{"ringAll", body(start("Blip").append(start("Music")))}});
             return callFound("ringAll");
         },
         {{kBlip, 0, 5000}, {kMusic, 0, 10000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AbcBuilder abc = soundClasses();
        Methods methods;
        const AbcCode frame = c.make(abc, methods);
        AbcClass main = timelineClass("Main", {{0, frame}});
        main.methods.insert(main.methods.end(), methods.begin(), methods.end());
        abc.defineClass(main);
        const Playing run = play(movie(timeline(1, {}), abc));
        EXPECT_EQ(run.played(), c.played);
        EXPECT_EQ(run.notUnderstood, 0u);
    }
}

// What real games needed: each case failed on a real movie before the machine learned it.
TEST(Avm2SoundtrackTest, WhatRealGamesNeed) {
    SoundtrackLimits threeSeconds{3 * 44100, 44100};
    // Two packages each define a class Lib (Haxe's flash.Lib and openfl.Lib): code in
    // engine.Lib reading game.Lib.current finds game's, not its own script's.
    AbcBuilder sameNames = soundClasses();
    sameNames.defineClass({.name = "game::Lib", .staticSlots = {{"current"}}});
    AbcCode readOther;
    readOther.getLocal(0).pushScope().getLex("game::Lib").getProperty("current").pushByte(3).ifNe("other").append(start("Music"));
    readOther.label("other").returnVoid();
    sameNames.defineClass({.name = "engine::Lib", .staticMethods = {{"check", readOther}}, .staticSlots = {{"current"}}});
    AbcCode setThenCheck;
    setThenCheck.getLex("game::Lib").pushByte(3).setProperty("current").getLex("engine::Lib").callPropVoid("check", 0);
    sameNames.defineClass(timelineClass("Main", {{0, setThenCheck}}));

    // Objects made every frame (events, points) are taken back: the hundredth frame still makes
    // a sound within a bound of 3000 objects.
    AbcBuilder making = soundClasses();
    AbcCode tick = countUp();
    tick.pushByte(0).setLocal(2).label("more").newObject(0).pop().incLocalI(2).getLocal(2).pushByte(50).ifLt("more");
    tick.getLocal(0).getProperty("count").pushByte(100).ifNe("later").append(start("Blip")).label("later");
    AbcClass maker = timelineClass("Main", {}, listen(self(), eventConstant("ENTER_FRAME"), field("tick")));
    maker.methods.push_back({"tick", {body(tick), 1}});
    making.defineClass(maker);
    ScriptLimits fewObjects;
    fewObjects.objects = 3000;

    // A game whose two-frame timeline loops while its listener runs plays its music past the
    // pass, to the limit.
    AbcBuilder game = soundClasses();
    AbcClass looping = timelineClass("Main", {}, listen(self(), eventConstant("ENTER_FRAME"), field("idle")).append(start("Music", numbers({0, 99}))));
    looping.methods.push_back({"idle", {body({}), 1}});
    game.defineClass(looping);

    // Declared variables are an object's own properties (FlashPunk checks options with it), and
    // functions added to a class's prototype are found on its instances (Haxe adds them to Array).
    AbcCode owned;
    owned.getLocal(0).pushString("count").callProperty("hasOwnProperty", 1).ifFalse("no").append(start("Music")).label("no");
    AbcBuilder prototypes = soundClasses();
    const std::uint32_t three = prototypes.method(self().pushScope().pushByte(3).returnValue());
    AbcCode viaPrototype;
    viaPrototype.getLex("Array").getProperty("prototype").newFunction(three).setProperty("three");
    viaPrototype.findPropStrict("Music").constructProp("Music", 0).pushByte(0).newArray(0).callProperty("three", 0).callPropVoid("play", 2);
    prototypes.defineClass(timelineClass("Main", {{0, viaPrototype}}));

    // What the first frame placed is there when the document class's constructor runs: a named
    // sprite in its declared variable, a named button (no timeline of its own) as a property
    // listeners are added to, and found by getChildByName.
    AbcCode findsChildren;
    findsChildren.append(field("tune")).pushNull().ifStrictEq("missing");
    findsChildren.append(field("button")).pushNull().ifStrictEq("missing");
    findsChildren.append(listen(field("button"), AbcCode().pushString("click"), field("idle")));
    findsChildren.getLocal(0).pushString("button").callProperty("getChildByName", 1).pushNull().ifStrictEq("missing");
    findsChildren.append(start("Music")).label("missing");
    AbcBuilder placing = soundClasses();
    AbcClass placingMain = timelineClass("Main", {}, findsChildren);
    placingMain.methods.push_back({"idle", {body({}), 1}});
    placing.defineClass(placingMain);
    FrameEvent tuneSprite = testing::placeEvent(1, 41);
    tuneSprite.name = "tune";
    FrameEvent button = testing::placeEvent(2, 99);
    button.name = "button";
    SoundtrackScore withChildren = movie(timeline(1, {{0, tuneSprite}, {0, button}}), placing);
    withChildren.sprites[41] = timeline(1, {});

    // A sprite whose frame listener counts to three, taken off the stage after one frame: it
    // takes its listener away when told it left, so nothing sounds.
    AbcBuilder leaving = soundClasses();
    AbcCode tickOnce = countUp();
    tickOnce.getLocal(0).getProperty("count").pushByte(3).ifNe("later").append(start("Blip")).label("later");
    AbcCode ticker;
    ticker.constructorStart().append(listen(self(), AbcCode().pushString("enterFrame"), field("tick")));
    ticker.append(listen(self(), AbcCode().pushString("removedFromStage"), field("gone"))).returnVoid();
    AbcCode gone;
    gone.getLocal(0).pushString("enterFrame").append(field("tick")).callPropVoid("removeEventListener", 2);
    leaving.defineClass({.name = "Ticker", .superName = "flash.display::Sprite", .constructor = ticker,
                         .methods = {{"tick", {body(tickOnce), 1}}, {"gone", {body(gone), 1}}}, .slots = {{"count", 0, "int"}}});
    AbcCode addTicker = keep("tune", AbcCode().findPropStrict("Ticker").constructProp("Ticker", 0));
    addTicker.getLocal(0).append(field("tune")).callPropVoid("addChild", 1);
    const AbcCode removeTicker = AbcCode().getLocal(0).append(field("tune")).callPropVoid("removeChild", 1);
    leaving.defineClass(timelineClass("Main", {{0, addTicker}, {1, removeTicker}}));

    const struct {
        const char* what;
        SoundtrackScore score;
        std::vector<Played> played;
        ScriptLimits bounds = {};
    } cases[] = {
        {"the first frame's children, in the constructor", withChildren, {{kMusic, 0, 10000}}},
        {"a listener taken away on removedFromStage", movie(timeline(6, {}), leaving), {}},
        {"a class named as another package's", movie(timeline(1, {}), sameNames), {{kMusic, 0, 10000}}},
        {"objects taken back", movie(timeline(1, {}), making), {{kBlip, 100 * f, 100 * f + 5000}}, fewObjects},
        {"a game's looping timeline", movie(timeline(2, {}), game), {{kMusic, 0, 10 * 44100}}},
        {"hasOwnProperty of a declared variable", documentMovie(timeline(1, {}), {{0, owned}}), {{kMusic, 0, 10000}}},
        {"a function on Array.prototype", movie(timeline(1, {}), prototypes), {{kMusic, 0, 30000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Playing run = play(c.score, SoundtrackLimits{10 * 44100, 44100}, c.bounds);
        EXPECT_EQ(run.played(), c.played);
        EXPECT_EQ(run.notUnderstood, 0u);
    }
    EXPECT_EQ(play(movie(timeline(2, {}), game), threeSeconds).schedule.fadeStart, 2u * 44100) << "faded where the limit cuts it";

    // A game that spends its steps every frame still chains its music: a tenth of the movie's
    // steps is kept for the sounds' own listeners.
    AbcBuilder busy = soundClasses();
    AbcCode burn;
    burn.label("again").jump("again");
    AbcCode chain = keep("channel", playing("Music"));
    chain.append(listen(field("channel"), eventConstant("SOUND_COMPLETE"), field("next")));
    AbcClass spender = timelineClass("Main", {}, listen(self(), eventConstant("ENTER_FRAME"), field("burn")).append(chain));
    spender.methods.push_back({"burn", {body(burn), 1}});
    spender.methods.push_back({"next", {body(start("Blip")), 1}});
    busy.defineClass(spender);
    ScriptLimits tight;
    tight.stepsPerTurn = 50000;
    tight.stepsPerMovie = 100000;
    const Playing spent = play(movie(timeline(1, {}), busy), threeSeconds, tight);
    EXPECT_EQ(spent.played(), (std::vector<Played>{{kMusic, 0, 10000}, {kBlip, 10000, 15000}}));
}

TEST(Avm2SoundtrackTest, HostileCodeMeetsItsBounds) {
    // Each runs out of a bound, and the sound the second frame's tags start still plays.
    AbcCode forever;
    forever.label("top").jump("top");
    AbcCode hoard = keep("hoard", AbcCode().newArray(0)); // for (;;) hoard.push({})
    hoard.label("top").append(field("hoard")).newObject(0).callPropVoid("push", 1).jump("top");
    AbcCode doubling; // for (s = "ab";;) s += s
    doubling.pushString("ab").setLocal(1).label("top").getLocal(1).getLocal(1).add().setLocal(1).jump("top");
    AbcCode stack; // a value more on the stack each time round
    stack.label("top").pushByte(1).jump("top");
    AbcCode scopes; // a scope more each time round
    scopes.label("top").getLocal(0).pushScope().jump("top");
    ScriptLimits small;
    small.stepsPerTurn = 10000;
    small.objects = 500;
    const struct {
        const char* what;
        AbcCode frame;
        AbcCode setUp = {};
    } bounded[] = {
        {"an endless loop", forever},
        {"an endless loop in the document class's constructor", {}, forever},
        {"endless recursion", callFound("again")},
        {"objects made without end", hoard},
        {"a string doubled without end", doubling},
        {"a stack growing without end", stack},
        {"scopes pushed without end", scopes},
    };
    for (const auto& c : bounded) {
        SCOPED_TRACE(c.what);
        AbcBuilder abc = soundClasses();
        AbcClass main = timelineClass("Main", {{0, c.frame}}, c.setUp);
        main.methods.push_back({"again", body(callFound("again"))});
        abc.defineClass(main);
        const Playing run = play(movie(timeline(3, {{1, startTag(kBlip)}}), abc), {}, small);
        EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, f, f + 5000}}));
        EXPECT_GE(run.notUnderstood, 1u);
    }

    // Code no compiler writes: the method fails, the frame's tags still sound, the next frame's
    // script still runs.
    const struct {
        const char* what;
        AbcCode frame;
    } broken[] = {
        {"an opcode that does not exist", AbcCode().op(0xFF)},
        {"a jump far past the code", AbcCode().op(AbcOp::Jump).s24(100000)},
        {"a jump into its own offset", AbcCode().op(AbcOp::Jump).s24(-2)},
        {"a register past the method's locals", AbcCode().op(AbcOp::GetLocal).u30(200).pop()},
        {"a string past the pool", AbcCode().op(AbcOp::PushString).u30(60000).pop()},
        {"a name past the pool", AbcCode().op(AbcOp::GetLex).u30(60000).pop()},
        {"a method past the methods", AbcCode().newFunction(60000).pop()},
        {"a class past the classes", AbcCode().getLocal(0).newClass(60000).pop()},
        {"values taken from an empty stack", AbcCode().pop().pop().add()},
        {"more arguments than the stack holds", AbcCode().getLocal(0).callPropVoid("toString", 50)},
        {"an error thrown and not caught", AbcCode().pushString("no").throw_()},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        const Playing run = play(documentMovie(timeline(3, {{1, startTag(kBlip)}}), {{0, c.frame}, {2, start("Music")}}));
        EXPECT_EQ(run.played(), (std::vector<Played>{{kBlip, f, f + 5000}, {kMusic, 2 * f, 2 * f + 10000}}));
    }

    // ABC that cannot be read, or whose document class cannot be made: the movie's tags play.
    AbcBuilder orphan = soundClasses();
    orphan.defineClass({.name = "Main", .superName = "nowhere::Thing"});
    const testing::Bytes whole = orphan.bytes();
    const struct {
        const char* what;
        std::vector<std::vector<std::uint8_t>> blocks;
    } unreadable[] = {
        {"bytes that are no ABC", {{0x10, 0x00, 0x2E, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}},
        {"ABC cut short", {testing::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))}},
        {"a document class extending a class nowhere defined", {whole}},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.what);
        SoundtrackScore score = movie(timeline(3, {{1, startTag(kBlip)}}), AbcBuilder());
        score.abcBlocks = c.blocks;
        EXPECT_EQ(play(score).played(), (std::vector<Played>{{kBlip, f, f + 5000}}));
    }
}

} // namespace
} // namespace tovarel
