// The machine's turns as the soundtrack plays: frame and clip scripts, enter-frame handlers,
// timers in movie time, and the handlers of sounds that end.
#include "script/avm1_scripts.h"

#include "script/avm1_activation.h"
#include "script/avm1_natives.h"

#include <algorithm>
#include <cmath>

namespace tovarel::avm1 {
namespace {

// Timer delays in milliseconds are multiplied by this to be compared with stage_->now(). For
// example, 50 ms gives 2205.
constexpr double kSamplesPerMs = 44.1;
constexpr int kMaxFiringsPerFrame = 10; // an interval shorter than a frame fires a few times

} // namespace

// Builtins are installed before any script can run.
Avm1Scripts::Avm1Scripts(int version, Limits limits) : version_(version), limits_(limits) { installBuiltins(); }

Avm1Scripts::~Avm1Scripts() = default;

// One linear congruential step per call. The shift keeps the top 53 bits, and the division maps
// them into [0, 1). The sequence depends only on the starting random_.
double Avm1Scripts::nextRandom() {
    random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(random_ >> 11) / 9007199254740992.0;
}

void Avm1Scripts::notUnderstood(const std::string& what) { notUnderstood_.note(place_, what); }

// Every entry point calls this first, so the step count, abort flag and call depth are per turn.
// It also sets stage_, which the lookups below need.
void Avm1Scripts::beginTurn(Stage& stage) {
    stage_ = &stage;
    stepsThisTurn_ = 0;
    aborted_ = false;
    depth_ = 0;
}

// The placed clip is the script's home clip, its target and its "this".
void Avm1Scripts::runActions(Stage& stage, InstanceId clip, std::span<const std::uint8_t> actions) {
    beginTurn(stage);
    Activation activation;
    activation.code = actions;
    activation.clip = clip;
    activation.target = clip;
    activation.self = clipValue(clip);
    execute(activation);
}

// A class registered for the clip's character is applied before the clip's scripts run, so those
// scripts already see its members. Enter-frame scripts are kept for frameDone, and every other
// event's script runs at once.
void Avm1Scripts::clipPlaced(Stage& stage, InstanceId clip, std::span<const ClipScript> scripts) {
    beginTurn(stage);
    const auto registered = registered_.find(stage.characterOf(clip));
    if (registered != registered_.end())
        becomeInstance(clip, registered->second);
    for (const ClipScript& script : scripts) {
        if (script.event == ClipScript::Event::EnterFrame)
            enterFrameScripts_[clip].push_back(script.actions);
        else
            runActions(stage, clip, script.actions);
    }
}

// Resets the limits but not stage_, so the caller must already have set it. A value that is not an
// object is not called.
void Avm1Scripts::callHandler(ObjectId self, const Value& function, const std::vector<Value>& args) {
    if (!function.isObject())
        return;
    stepsThisTurn_ = 0;
    aborted_ = false;
    depth_ = 0;
    call(function, Value::ofObject(self), args);
}

// Each frame runs due timers first, then clips' enter-frame scripts, then onEnterFrame handlers.
// Clips that are no longer alive are dropped from both lists.
void Avm1Scripts::frameDone(Stage& stage) {
    beginTurn(stage);
    fireTimers();
    for (auto it = enterFrameScripts_.begin(); it != enterFrameScripts_.end();) {
        if (!stage.alive(it->first)) {
            it = enterFrameScripts_.erase(it);
            continue;
        }
        const InstanceId clip = it->first;
        // The scripts are copied and the iterator advanced before running, so running them does
        // not rely on this map entry staying in place.
        const std::vector<std::span<const std::uint8_t>> scripts = it->second;
        ++it;
        for (const std::span<const std::uint8_t> script : scripts)
            runActions(stage, clip, script);
    }
    // A snapshot is taken because a handler that sets onEnterFrame inserts into handlerClips_
    // while the loop runs.
    const std::vector<InstanceId> handlers(handlerClips_.begin(), handlerClips_.end());
    for (InstanceId clip : handlers) {
        const ObjectId object = clipObject(clip);
        const Value handler = stage.alive(clip) ? getMember(Value::ofObject(object), "onEnterFrame") : Value{};
        if (!handler.isObject()) {
            handlerClips_.erase(clip); // gone, or its handler deleted
            continue;
        }
        callHandler(object, handler, {});
    }
}

// The cue's entry is removed before the handler runs, so onSoundComplete fires at most once per
// cue. Unknown cues do nothing.
void Avm1Scripts::soundEnded(Stage& stage, std::size_t cue) {
    const auto found = cueSounds_.find(cue);
    if (found == cueSounds_.end())
        return;
    const ObjectId sound = found->second;
    cueSounds_.erase(found);
    beginTurn(stage);
    callHandler(sound, getMember(Value::ofObject(sound), "onSoundComplete"), {});
}

// Before the first turn stage_ is null, so only pending timers and enter-frame scripts count.
bool Avm1Scripts::busy() const {
    if (!timers_.empty() || !enterFrameScripts_.empty())
        return true;
    return stage_ && std::any_of(handlerClips_.begin(), handlerClips_.end(), [this](InstanceId clip) { return stage_->alive(clip); });
}

// There are two forms. setInterval(f, 50, x) stores f, fires every 2205, and passes {x}.
// setInterval(obj, "m", 50, x) calls obj.m with {x}. A missing delay is read as 0 before bounded
// is applied. A zero every marks a one-shot.
Value Avm1Scripts::setTimer(std::vector<Value>& args, bool repeat) {
    if (timers_.size() >= limits_.timers) {
        notUnderstood("more timers than a script may set");
        return {};
    }
    Timer timer;
    std::size_t next = 1;
    if (!args.empty() && args[0].isObject() && args.size() > 1 && args[1].type == Value::Type::String) {
        timer.target = args[0]; // setInterval(object, "method", delay, ...)
        timer.function = args[1];
        next = 2;
    } else if (!args.empty()) {
        timer.function = args[0];
    }
    const double delay = next < args.size() ? number(args[next]) : 0;
    const auto every = static_cast<std::uint64_t>(bounded(delay, 1.0, 1e9) * kSamplesPerMs);
    timer.args.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), next + 1)), args.end());
    timer.id = nextTimer_++;
    timer.due = stage_->now() + every;
    timer.every = repeat ? every : 0;
    timers_.push_back(std::move(timer));
    return Value::of(static_cast<double>(timers_.back().id));
}

// Due ids are collected first, because handlers may set or clear timers while they run. A timer
// set during this pass waits for the next frame.
void Avm1Scripts::fireTimers() {
    const std::uint64_t now = stage_->now();
    std::vector<std::uint32_t> due;
    for (const Timer& timer : timers_)
        if (timer.due <= now)
            due.push_back(timer.id);
    for (std::uint32_t id : due) {
        // The timer is found again by id before each firing, because a handler may clear it. A
        // one-shot is erased before its call, and a repeating timer is advanced by every. Example:
        // every 441 with now 4410 past due fires up to 10 times.
        for (int fired = 0; fired < kMaxFiringsPerFrame; ++fired) {
            const auto timer = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
            if (timer == timers_.end() || timer->due > now)
                break;
            const Timer firing = *timer;
            if (firing.every > 0)
                timer->due += firing.every;
            else
                timers_.erase(timer);
            // The string form looks the method up by name at each firing, so replacing obj.m takes
            // effect. "this" is the target object, or global_ when there is none.
            const Value function = firing.target.isObject() ? getMember(firing.target, text(firing.function)) : firing.function;
            const ObjectId self = firing.target.isObject() ? firing.target.object : global_;
            callHandler(self, function, firing.args);
        }
        // Left behind by more than a few firings: it goes on from now.
        const auto timer = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
        if (timer != timers_.end() && timer->due <= now)
            timer->due = now + timer->every;
    }
}

} // namespace tovarel::avm1
