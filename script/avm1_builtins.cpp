// The player's classes and functions as the machine has them: MovieClip and Sound act on the
// stage; Array, String, Math and the rest are the helpers scripts compute with; input, drawing,
// text and loading are understood and do nothing.
#include "script/avm1_activation.h"
#include "script/avm1_natives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovarel::avm1 {
namespace {

// Stage sample counts divided by this give milliseconds. For example, 88200 samples / 44.1 = 2000
// ms, which is what getDuration reports.
constexpr double kSamplesPerMs = 44.1;
// The stage level for 100 percent. Percentages are bounded at 200, so a level runs from 0 to twice
// this; 50 percent gives 16384.
constexpr std::uint32_t kFullLevel = 32768;

// Pairs a name a script sees with the native it dispatches to. installBuiltins turns each entry
// into its own function object.
struct Method {
    const char* name;
    Native native;
};

// Installed on MovieClip.prototype. getBytesLoaded and getBytesTotal share ClipBytes, so both give
// the same fixed figure.
constexpr Method kClipMethods[] = {
    {"play", Native::ClipPlay},
    {"stop", Native::ClipStop},
    {"gotoAndPlay", Native::ClipGotoAndPlay},
    {"gotoAndStop", Native::ClipGotoAndStop},
    {"nextFrame", Native::ClipNextFrame},
    {"prevFrame", Native::ClipPrevFrame},
    {"attachMovie", Native::ClipAttachMovie},
    {"createEmptyMovieClip", Native::ClipCreateEmpty},
    {"duplicateMovieClip", Native::ClipDuplicate},
    {"removeMovieClip", Native::ClipRemove},
    {"getNextHighestDepth", Native::ClipNextHighestDepth},
    {"getDepth", Native::ClipGetDepth},
    {"getBytesLoaded", Native::ClipBytes},
    {"getBytesTotal", Native::ClipBytes},
    {"hitTest", Native::ClipHitTest},
    {"getSWFVersion", Native::ClipSwfVersion},
};

// What a viewer who touches nothing never sets off, or what draws and loads: understood, no effect.
constexpr const char* kIgnoredClipMethods[] = {
    "lineStyle", "beginFill", "beginGradientFill", "moveTo", "lineTo", "curveTo", "endFill", "clear",
    "createTextField", "setMask", "swapDepths", "startDrag", "stopDrag", "loadMovie", "unloadMovie",
    "loadVariables", "getURL", "localToGlobal", "globalToLocal", "getBounds", "attachAudio", "attachBitmap",
    "setTextFormat", "getInstanceAtDepth", "cacheAsBitmap", "addListener", "removeListener",
};

// Sound.prototype's methods. loadSound is Ignored, and the byte counters reuse the clip's
// ClipBytes native.
constexpr Method kSoundMethods[] = {
    {"attachSound", Native::SoundAttach},   {"start", Native::SoundStart},         {"stop", Native::SoundStop},
    {"setVolume", Native::SoundSetVolume},  {"getVolume", Native::SoundGetVolume}, {"setPan", Native::SoundSetPan},
    {"getPan", Native::SoundGetPan},        {"setTransform", Native::SoundSetTransform},
    {"getDuration", Native::SoundDuration}, {"getPosition", Native::SoundPosition},
    {"loadSound", Native::Ignored},         {"getBytesLoaded", Native::ClipBytes}, {"getBytesTotal", Native::ClipBytes},
};

// Array.prototype's methods; each name gets a separate function object.
constexpr Method kArrayMethods[] = {
    {"push", Native::ArrayPush}, {"pop", Native::ArrayPop},   {"shift", Native::ArrayShift},
    {"unshift", Native::ArrayUnshift}, {"join", Native::ArrayJoin}, {"slice", Native::ArraySlice},
    {"concat", Native::ArrayConcat},  {"splice", Native::ArraySplice}, {"reverse", Native::ArrayReverse},
    {"sort", Native::ArraySort},
};

// String.prototype's methods; fromCharCode goes on the String constructor instead, in
// installBuiltins.
constexpr Method kStringMethods[] = {
    {"charAt", Native::StringCharAt},           {"charCodeAt", Native::StringCharCodeAt},
    {"indexOf", Native::StringIndexOf},         {"lastIndexOf", Native::StringLastIndexOf},
    {"substr", Native::StringSubstr},           {"substring", Native::StringSubstring},
    {"slice", Native::StringSlice},             {"toLowerCase", Native::StringToLower},
    {"toUpperCase", Native::StringToUpper},     {"split", Native::StringSplit},
};

// Installed on a plain object published as Math, not on a class; PI is put beside them.
constexpr Method kMathFunctions[] = {
    {"abs", Native::MathAbs},   {"ceil", Native::MathCeil}, {"floor", Native::MathFloor}, {"round", Native::MathRound},
    {"min", Native::MathMin},   {"max", Native::MathMax},   {"random", Native::MathRandom}, {"sqrt", Native::MathSqrt},
    {"sin", Native::MathSin},   {"cos", Native::MathCos},   {"tan", Native::MathTan},     {"atan", Native::MathAtan},
    {"atan2", Native::MathAtan2}, {"pow", Native::MathPow}, {"exp", Native::MathExp},     {"log", Native::MathLog},
};

// Installed straight on the global object. Both clear names share ClearTimer, escape and unescape
// share one native, and four names map to Ignored.
constexpr Method kGlobalFunctions[] = {
    {"setInterval", Native::SetInterval}, {"setTimeout", Native::SetTimeout}, {"clearInterval", Native::ClearTimer},
    {"clearTimeout", Native::ClearTimer}, {"parseInt", Native::ParseInt},     {"parseFloat", Native::ParseFloat},
    {"isNaN", Native::IsNaN},             {"isFinite", Native::IsFinite},     {"getTimer", Native::GetTimer},
    {"escape", Native::Escape},           {"unescape", Native::Escape},       {"ASSetPropFlags", Native::Ignored},
    {"updateAfterEvent", Native::Ignored}, {"fscommand", Native::Ignored},    {"ASnative", Native::Ignored},
};

// Objects of the player a script may touch without effect on what is heard (input, the screen).
constexpr const char* kInertObjects[] = {"Key", "Mouse", "Stage", "System", "Selection", "Accessibility"};
// Each object named in kInertObjects, and System.security, gets every one of these names as an
// Ignored native.
constexpr const char* kInertMethods[] = {"addListener", "removeListener", "isDown", "isToggled", "getCode", "getAscii",
                                         "hide", "show", "setFocus", "getFocus", "useCodepage", "showSettings",
                                         "allowDomain", "allowInsecureDomain"};
// Classes whose objects do nothing here (colours, text formats, loading).
constexpr const char* kInertClasses[] = {"Color",         "TextFormat",      "LoadVars",        "XML",
                                         "XMLSocket",     "LocalConnection", "NetConnection",   "NetStream",
                                         "Video",         "Camera",          "Microphone",      "Date",
                                         "ContextMenu",   "ContextMenuItem", "MovieClipLoader", "PrintJob",
                                         "SharedObject"};
// Put on one prototype that every inert class shares, so a Color and a Date answer to the same set
// of names.
constexpr const char* kInertClassMethods[] = {"setRGB", "getRGB", "setTransform", "getTransform", "load", "send",
                                              "sendAndLoad", "connect", "close", "play", "pause", "attachVideo",
                                              "getTime", "getFullYear", "getMonth", "getDate", "getHours",
                                              "getMinutes", "getSeconds", "getDay", "getMilliseconds",
                                              "hideBuiltInItems", "loadClip", "unloadClip", "getProgress", "flush",
                                              "allowDomain", "allowInsecureDomain", "addListener", "removeListener"};

// A missing argument and an explicit undefined both give the fallback; anything else, null
// included, goes through toNumber. start() reads seconds 0 and loops 1, while start(undefined, 3)
// still reads loops 3.
double argNumber(const std::vector<Value>& args, std::size_t i, double fallback, int version) {
    return i < args.size() && !args[i].isUndefined() ? toNumber(args[i], version) : fallback;
}

} // namespace

// Order matters here: the global object and Object.prototype are made first with no prototype, and
// every later object is chained to objectProto_, so that id must exist before any class is made.
void Avm1Scripts::installBuiltins() {
    // newObject can fail; a failure becomes id 0 here, so installation goes on instead of
    // stopping.
    const auto object = [this](std::optional<ObjectId> proto) { return newObject(proto).value_or(0); };
    global_ = object(std::nullopt);
    objectProto_ = object(std::nullopt);
    // Links the global object to Object.prototype; this is set afterwards because that prototype
    // did not exist yet when the global object was made.
    heap_[global_].proto = objectProto_;
    functionProto_ = object(objectProto_);
    arrayProto_ = object(objectProto_);
    clipProto_ = object(objectProto_);
    soundProto_ = object(objectProto_);
    stringProto_ = object(objectProto_);
    // Every member is installed through setMember, the same path a script's own assignments take.
    const auto put = [this](ObjectId on, const char* name, Value value) { setMember(Value::ofObject(on), name, std::move(value)); };
    // Each table entry gets a new native object, so two names sharing a native (getBytesLoaded,
    // getBytesTotal) are still distinct function objects.
    const auto methods = [&](ObjectId on, std::span<const Method> list) {
        for (const Method& method : list)
            put(on, method.name, Value::ofObject(newNative(method.native)));
    };
    // Gives each name its own Ignored native; calling one returns whatever the Ignored dispatch
    // gives and changes nothing here.
    const auto ignored = [&](ObjectId on, std::span<const char* const> names) {
        for (const char* name : names)
            put(on, name, Value::ofObject(newNative(Native::Ignored)));
    };
    // Links constructor.prototype and prototype.constructor both ways and publishes the
    // constructor on the global object under `name`. It returns the constructor so that static
    // members can be hung on it.
    const auto makeClass = [&](const char* name, Native native, ObjectId proto) {
        const ObjectId constructor = newNative(native);
        put(constructor, "prototype", Value::ofObject(proto));
        put(proto, "constructor", Value::ofObject(constructor));
        put(global_, name, Value::ofObject(constructor));
        return constructor;
    };
    // registerClass is a static of Object, reached as Object.registerClass.
    const ObjectId objectClass = makeClass("Object", Native::ObjectClass, objectProto_);
    put(objectClass, "registerClass", Value::ofObject(newNative(Native::RegisterClass)));
    put(objectProto_, "hasOwnProperty", Value::ofObject(newNative(Native::ObjectHasOwn)));
    put(objectProto_, "toString", Value::ofObject(newNative(Native::ObjectToString)));
    // Present on every object through Object.prototype, but with no effect.
    ignored(objectProto_, std::initializer_list<const char*>{"addProperty", "watch", "unwatch", "isPrototypeOf"});
    // The Function constructor itself does nothing; only call and apply on its prototype act.
    makeClass("Function", Native::Ignored, functionProto_);
    put(functionProto_, "call", Value::ofObject(newNative(Native::FunctionCall)));
    put(functionProto_, "apply", Value::ofObject(newNative(Native::FunctionApply)));
    makeClass("Array", Native::ArrayClass, arrayProto_);
    methods(arrayProto_, kArrayMethods);
    makeClass("MovieClip", Native::ClipClass, clipProto_);
    methods(clipProto_, kClipMethods);
    ignored(clipProto_, kIgnoredClipMethods);
    makeClass("Sound", Native::SoundClass, soundProto_);
    methods(soundProto_, kSoundMethods);
    const ObjectId stringClass = makeClass("String", Native::StringClass, stringProto_);
    put(stringClass, "fromCharCode", Value::ofObject(newNative(Native::StringFromCharCode)));
    methods(stringProto_, kStringMethods);
    // Number and Boolean prototypes are made here with nothing of their own; what they answer
    // comes from Object.prototype.
    numberProto_ = object(objectProto_);
    booleanProto_ = object(objectProto_);
    makeClass("Number", Native::NumberClass, numberProto_);
    makeClass("Boolean", Native::BooleanClass, booleanProto_);
    // AsBroadcaster is a plain object, not a class made by makeClass; it carries only initialize.
    const ObjectId broadcaster = object(objectProto_);
    put(broadcaster, "initialize", Value::ofObject(newNative(Native::BroadcasterInitialize)));
    put(global_, "AsBroadcaster", Value::ofObject(broadcaster));
    const ObjectId math = object(objectProto_);
    methods(math, kMathFunctions);
    put(math, "PI", Value::of(3.141592653589793));
    put(global_, "Math", Value::ofObject(math));
    methods(global_, kGlobalFunctions);
    // NaN comes from std::nan(""), and Infinity is HUGE_VAL, positive infinity on IEEE doubles.
    put(global_, "NaN", Value::of(std::nan("")));
    put(global_, "Infinity", Value::of(HUGE_VAL));
    // Each inert name gets its own object and its own set of Ignored natives, all chained to
    // Object.prototype.
    for (const char* name : kInertObjects) {
        const ObjectId inert = object(objectProto_);
        ignored(inert, kInertMethods);
        put(global_, name, Value::ofObject(inert));
    }
    // System.security allows nothing here; System.capabilities describes the player a movie
    // that asks is shown in.
    const Value system = getMember(Value::ofObject(global_), "System");
    const ObjectId security = object(objectProto_);
    ignored(security, kInertMethods);
    setMember(system, "security", Value::ofObject(security));
    const ObjectId capabilities = object(objectProto_);
    // Fixed values a movie can read. version comes from kPlayerVersion; os and playerType are
    // constant strings.
    put(capabilities, "version", Value::of(std::string(kPlayerVersion)));
    put(capabilities, "os", Value::of(std::string("Windows XP")));
    put(capabilities, "playerType", Value::of(std::string("StandAlone")));
    put(capabilities, "hasAudio", Value::of(true));
    setMember(system, "capabilities", Value::ofObject(capabilities));
    // One prototype is shared by every inert class. Each makeClass call rewrites its constructor
    // member, so after the loop it names SharedObject, the last entry.
    const ObjectId inertProto = object(objectProto_);
    ignored(inertProto, kInertClassMethods);
    for (const char* name : kInertClasses)
        makeClass(name, Native::Ignored, inertProto);
    // SharedObject.getLocal: a store that starts empty every time and keeps nothing.
    setMember(getMember(Value::ofObject(global_), "SharedObject"), "getLocal", Value::ofObject(newNative(Native::SharedObjectGetLocal)));
}

// A clip of a registered class gets the class's prototype, then its constructor runs on it.
void Avm1Scripts::becomeInstance(InstanceId clip, ObjectId constructor) {
    // A clip that no longer yields an object, or a constructor with no object prototype, leaves
    // the clip as it is and runs nothing.
    const Value value = clipValue(clip);
    const Value proto = getMember(Value::ofObject(constructor), "prototype");
    if (!value.isObject() || !proto.isObject())
        return;
    // The prototype is swapped before the constructor runs, so the class's methods are already
    // visible to `this` inside the constructor.
    heap_[value.object].proto = proto.object;
    // Checked after the swap, so an onEnterFrame inherited from the class prototype also puts the
    // clip in handlerClips_.
    if (getMember(value, "onEnterFrame").isObject())
        handlerClips_.insert(clip);
    // The constructor runs with no arguments and the clip as `this`. The prototype is passed as
    // home, so a super call inside reaches the prototype's own prototype.
    call(Value::ofObject(constructor), value, {}, proto.object);
}

// Frames here are 1-based. The number 1 goes to index 0, values of 0 or below clamp to index 0,
// and NaN does nothing; 2.7 gives 1.7, which truncates to index 1.
void Avm1Scripts::gotoFrame(InstanceId clip, const Value& frame, bool play) {
    if (frame.type == Value::Type::String) {
        char* end = nullptr;
        const double numbered = std::strtod(frame.string.c_str(), &end);
        // strtod must consume the whole string for it to count as a number. So "5" is frame 5,
        // while "intro", "5a" and "" are labels; leading whitespace is skipped, so " 5" is frame 5
        // too.
        if (frame.string.empty() || *end != '\0') {
            stage_->gotoLabel(clip, frame.string, play);
            return;
        }
        // Recurses once with the parsed number, which takes the numeric branch below.
        gotoFrame(clip, Value::of(numbered), play);
        return;
    }
    const double at = number(frame);
    if (std::isnan(at))
        return;
    stage_->gotoFrame(clip, static_cast<std::uint32_t>(bounded(at - 1, 0.0, 1e9)), play);
}

Avm1Scripts::SoundState& Avm1Scripts::soundState(ObjectId sound) { return sounds_[sound]; }

// Volume and pan are kept per owner clip, not per Sound, so every Sound on the same target shares
// them. Without an entry, 100 and 0 are used. Positive pan cuts the left side and negative pan
// cuts the right: volume 80 with pan 50 gives left 40 and right 80, that is levels 13107 and
// 26214.
void Avm1Scripts::setSoundLevels(const SoundState& state) {
    const InstanceId owner = state.target.value_or(kMainTimeline);
    const auto [volume, pan] = levels_.contains(owner) ? levels_[owner] : std::pair<double, double>{100, 0};
    const double left = volume * (pan > 0 ? (100 - pan) / 100 : 1);
    const double right = volume * (pan < 0 ? (100 + pan) / 100 : 1);
    const auto level = [](double percent) {
        return static_cast<std::uint32_t>(bounded(percent, 0.0, 200.0) * kFullLevel / 100);
    };
    stage_->setLevels(owner, level(left), level(right));
}

// Does nothing until attachSound has found a sound. The start offset is in samples at 44100 per
// second: start(1.5, 3) gives offset 66150 and 3 plays. A loop count below 1 becomes 1.
void Avm1Scripts::startSound(ObjectId sound, std::vector<Value>& args) {
    SoundState& state = soundState(sound);
    if (!state.sound)
        return;
    const double seconds = argNumber(args, 0, 0, version_);
    const double loops = argNumber(args, 1, 1, version_);
    const auto offset = static_cast<std::uint64_t>(bounded(seconds, 0.0, 1e6) * 44100);
    const auto times = static_cast<std::uint32_t>(bounded(loops, 1.0, 1e6));
    const auto cue = stage_->startSound(*state.sound, state.target.value_or(kMainTimeline), offset, times);
    // Stamped even when the stage returns no cue, so getPosition counts from this call.
    state.started = stage_->now();
    // Maps the stage's cue id back to this Sound object.
    if (cue)
        cueSounds_[*cue] = sound;
}

Value Avm1Scripts::soundMethod(Native native, ObjectId sound, std::vector<Value>& args) {
    SoundState& state = soundState(sound);
    const InstanceId owner = state.target.value_or(kMainTimeline);
    // try_emplace makes a 100/0 entry on first use, so getVolume before any setVolume answers 100.
    // The structured references let the set cases below write straight into levels_.
    auto& [volume, pan] = levels_.try_emplace(owner, 100.0, 0.0).first->second;
    switch (native) {
    case Native::SoundAttach:
        // attachSound with no argument keeps whatever sound was attached before.
        if (!args.empty())
            state.sound = stage_->characterNamed(text(args[0]));
        if (state.sound && !stage_->soundLength(*state.sound))
            state.sound.reset(); // not a sound, or one not produced
        return {};
    case Native::SoundStart: startSound(sound, args); return {};
    // stop("name") stops that character wherever it plays. stop() stops only this Sound's target;
    // when that target is empty, it makes the same all-sounds call the StopSounds action makes.
    case Native::SoundStop:
        if (!args.empty()) {
            if (const auto named = stage_->characterNamed(text(args[0])))
                stage_->stopSounds(*named, std::nullopt);
        } else {
            stage_->stopSounds(std::nullopt, state.target);
        }
        return {};
    case Native::SoundSetVolume:
        // Not bounded here. getVolume gives back what was set, such as 300, while setSoundLevels
        // caps the stage level at 200 percent.
        volume = argNumber(args, 0, 100, version_);
        setSoundLevels(state);
        return {};
    case Native::SoundGetVolume: return Value::of(volume);
    case Native::SoundSetPan:
        // Pan is stored clamped to -100..100, so getPan never reads outside that range.
        pan = bounded(argNumber(args, 0, 0, version_), -100.0, 100.0);
        setSoundLevels(state);
        return {};
    case Native::SoundGetPan: return Value::of(pan);
    case Native::SoundSetTransform:
        if (!args.empty() && args[0].isObject()) {
            // Each side's own level; what crosses between the sides is left out.
            const double left = number(getMember(args[0], "ll"));
            const double right = number(getMember(args[0], "rr"));
            const auto level = [](double percent) {
                return static_cast<std::uint32_t>(bounded(std::isnan(percent) ? 100 : percent, 0.0, 200.0) * kFullLevel / 100);
            };
            stage_->setLevels(owner, level(left), level(right));
        }
        return {};
    case Native::SoundDuration:
    case Native::SoundPosition: {
        const auto length = state.sound ? stage_->soundLength(*state.sound) : std::nullopt;
        // Milliseconds, rounded down; with no attached sound, or none with a length, the duration
        // is 0.
        const double duration = length ? std::floor(static_cast<double>(*length) / kSamplesPerMs) : 0;
        if (native == Native::SoundDuration)
            return Value::of(duration);
        // Milliseconds since the last start, taken modulo the duration so a looping sound wraps.
        // With duration 2000 and 4500 ms played, the position is 500; a Sound never started reads
        // 0.
        const double played = state.started ? std::floor(static_cast<double>(stage_->now() - *state.started) / kSamplesPerMs) : 0;
        return Value::of(duration > 0 ? std::fmod(played, duration) : 0);
    }
    default: return {};
    }
}

Value Avm1Scripts::clipMethod(Native native, InstanceId clip, std::vector<Value>& args) {
    // A missing argument reads as undefined, so every case below can index past the end.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
    switch (native) {
    case Native::ClipPlay: stage_->setPlaying(clip, true); return {};
    case Native::ClipStop: stage_->setPlaying(clip, false); return {};
    case Native::ClipGotoAndPlay:
    case Native::ClipGotoAndStop:
        // Frame numbers are 1-based here, through gotoFrame.
        gotoFrame(clip, args.size() >= 2 ? arg(1) : arg(0), native == Native::ClipGotoAndPlay); // a scene's name first
        return {};
    // Uses 0-based indices straight from the stage, and stops the clip. prevFrame on the first
    // frame does nothing.
    case Native::ClipNextFrame: stage_->gotoFrame(clip, stage_->currentFrame(clip) + 1, false); return {};
    case Native::ClipPrevFrame:
        if (stage_->currentFrame(clip) > 0)
            stage_->gotoFrame(clip, stage_->currentFrame(clip) - 1, false);
        return {};
    case Native::ClipAttachMovie:
    case Native::ClipCreateEmpty:
    // The arguments shift by one between the forms: attachMovie(id, name, depth, init),
    // createEmptyMovieClip(name, depth), and duplicateMovieClip(name, depth, init). The depth goes
    // through toInt32.
    case Native::ClipDuplicate: {
        const bool attach = native == Native::ClipAttachMovie;
        const std::string name = text(arg(attach ? 1 : 0));
        const auto depth = static_cast<std::int32_t>(toInt32(number(arg(attach ? 2 : 1))));
        std::optional<InstanceId> made;
        std::optional<std::uint16_t> character;
        if (native == Native::ClipDuplicate) {
            made = stage_->duplicate(clip, name, depth);
        } else {
            // attachMovie needs a character found by name; an unknown name makes no clip and
            // returns undefined. createEmptyMovieClip passes no character.
            if (attach) {
                character = stage_->characterNamed(text(arg(0)));
                if (!character)
                    return {};
            }
            made = stage_->attach(clip, character, name, depth);
        }
        if (!made)
            return {};
        // A registered class gives the clip its prototype and runs its constructor; the init
        // object's properties are copied in first.
        const Value value = clipValue(*made);
        const Value init = arg(attach ? 3 : 2);
        // createEmptyMovieClip reads no init object. For the others, each enumerable property is
        // copied before any class constructor runs.
        if (init.isObject() && native != Native::ClipCreateEmpty)
            for (const std::string& property : enumerate(init))
                setMember(value, property, getMember(init, property));
        // Only attachMovie sets `character`, so only attached clips can become instances of a
        // registered class.
        const auto registered = character ? registered_.find(*character) : registered_.end();
        if (registered != registered_.end())
            becomeInstance(*made, registered->second);
        return value;
    }
    case Native::ClipRemove: stage_->remove(clip); return {};
    // Hands out the counter for this clip and then advances it, whatever depths are actually
    // occupied.
    case Native::ClipNextHighestDepth: return Value::of(static_cast<double>(nextDepth_[clip]++));
    case Native::ClipGetDepth: return Value::of(static_cast<double>(stage_->depthOf(clip)));
    // A fixed 100 for both loaded and total, so a loaded count always equals the total.
    case Native::ClipBytes: return Value::of(100.0);
    // hitTest always answers false.
    case Native::ClipHitTest: return Value::of(false);
    case Native::ClipSwfVersion: return Value::of(static_cast<double>(version_));
    default: return {};
    }
}

} // namespace tovarel::avm1
