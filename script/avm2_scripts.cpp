// The ActionScript 3 machine's turns as the soundtrack plays: the document class made on the
// first frame, clips of symbol classes made where timelines place them, frame scripts, and the
// listeners of frames, timers and sounds that end.
#include "script/avm2_scripts.h"

#include "script/avm2_frame.h"
#include "script/avm2_player.h"

#include <algorithm>
#include <cmath>

namespace tovarel::avm2 {
namespace {

constexpr double kSamplesPerMs = 44.1;
constexpr int kMaxFiringsPerFrame = 10; // a timer shorter than a frame fires a few times
constexpr std::uint64_t kStepsPerListener = 100;

// The qualified name of a symbol's class: "game.Main" is "game::Main".
std::string qualifiedSymbol(std::string name) {
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.replace(dot, 1, "::");
    return name;
}

} // namespace

Avm2Scripts::Avm2Scripts(const SoundtrackScore& score, ScriptLimits limits) : limits_(limits), symbols_(score.symbols) {
    for (const std::vector<std::uint8_t>& block : score.abcBlocks) {
        if (auto file = abc::readAbcFile(block))
            abcs_.push_back(std::move(*file));
    }
    // Every script's definitions by name; the first definition of a name holds.
    for (std::size_t abc = 0; abc < abcs_.size(); ++abc) {
        const abc::AbcFile& file = abcs_[abc];
        for (std::uint32_t script = 0; script < file.scripts.size(); ++script)
            for (const abc::Trait& trait : file.scripts[script].traits) {
                const std::uint32_t name = trait.name < file.pool.multinames.size() ? file.pool.multinames[trait.name].name : 0;
                if (name < file.pool.strings.size())
                    scriptNames_.emplace(qualified(abc, trait.name, file.pool.strings[name]), ScriptRef{abc, script});
            }
    }
    installPlayer();
}

Avm2Scripts::~Avm2Scripts() = default;

bool Avm2Scripts::runs(const SoundtrackScore& score) { return !score.abcBlocks.empty(); }

void Avm2Scripts::beginTurn(Stage& stage) {
    stage_ = &stage;
    stepsThisTurn_ = 0;
    aborted_ = false;
    thrown_.reset();
    depth_ = 0;
    soundTurn_ = false;
    collectIfDue();
    if (!rootMade_)
        makeRoot();
}

// The main timeline's object: an instance of the document class, made as the movie starts, after
// each ABC block's entry script (its last) has run, as the player runs them when they load.
void Avm2Scripts::makeRoot() {
    rootMade_ = true;
    for (std::size_t abc = 0; abc < abcs_.size(); ++abc)
        if (!abcs_[abc].scripts.empty())
            initScript(abc, static_cast<std::uint32_t>(abcs_[abc].scripts.size() - 1));
    stageObject_ = newObject(Kind::Stage, stageClass_);
    loaderInfo_ = newObject(Kind::LoaderInfo, loaderInfoClass_);
    if (loaderInfo_)
        if (const auto parameters = newObject(Kind::Object, objectClass_))
            heap_[*loaderInfo_].props["parameters"] = Value::ofObject(*parameters);
    std::optional<std::size_t> documentClass;
    for (const auto& [name, character] : symbols_)
        if (character == 0)
            documentClass = classNamed(qualifiedSymbol(name));
    // (A document class built on classes the machine does not know is still made: its
    // constructor may start the music.)
    const std::size_t cls = documentClass.value_or(movieClipClass_);
    root_ = newObject(Kind::Display, cls);
    if (!root_ || !stageObject_)
        return;
    heap_[*root_].clip = kMainTimeline;
    heap_[*root_].parent = stageObject_;
    heap_[*stageObject_].children.push_back(*root_);
    clips_[kMainTimeline] = *root_;
    initSlots(*root_, cls);
    makeChildren(*root_, kMainTimeline);
    // Its constructor runs with the stage there (ADDED_TO_STAGE is not sent to it).
    constructInto(*root_, cls, {});
}

// The object of a timeline placed by the score: an instance of the class bound to its sprite,
// or a plain MovieClip, made (and its constructor run) the first time it is asked for.
ObjectId Avm2Scripts::objectOfClip(InstanceId clip) {
    if (const auto known = clips_.find(clip); known != clips_.end())
        return known->second;
    std::size_t cls = movieClipClass_;
    const std::uint16_t sprite = stage_->characterOf(clip);
    for (const auto& [name, character] : symbols_) {
        if (character != sprite || sprite == 0)
            continue;
        if (const auto bound = classNamed(qualifiedSymbol(name)); bound && classes_[*bound].kind == Kind::Display)
            cls = *bound;
    }
    const auto made = newObject(Kind::Display, cls);
    if (!made)
        return root_.value_or(global_);
    heap_[*made].clip = clip;
    clips_[clip] = *made;
    if (const auto parentClip = stage_->parentOf(clip)) {
        const ObjectId parent = objectOfClip(*parentClip);
        heap_[*made].parent = parent;
        heap_[parent].children.push_back(*made);
        // A placed instance with a name is its parent's property of that name.
        const std::string name = stage_->nameOf(clip);
        if (!name.empty())
            setProp(Value::ofObject(parent), name, Value::ofObject(*made));
    }
    initSlots(*made, cls);
    makeChildren(*made, clip);
    constructInto(*made, cls, {});
    return *made;
}

// The objects of what a timeline's frame placed, made before its own constructor runs, which
// finds them in its variables (as the player makes a frame's children first).
void Avm2Scripts::makeChildren(ObjectId object, InstanceId clip) {
    for (InstanceId child : stage_->clipsIn(clip))
        objectOfClip(child);
    for (const std::string& name : stage_->objectsNamedIn(clip))
        placeNamedObject(object, name);
}

void Avm2Scripts::clipPlaced(Stage& stage, InstanceId clip, std::span<const ClipScript>) {
    beginTurn(stage);
    objectOfClip(clip);
}

// A named button or text field: its parent's property of that name, something its scripts add
// listeners to (no click ever comes).
void Avm2Scripts::objectPlaced(Stage& stage, InstanceId parent, const std::string& name) {
    beginTurn(stage);
    placeNamedObject(objectOfClip(parent), name);
}

void Avm2Scripts::placeNamedObject(ObjectId holder, const std::string& name) {
    if (getProp(Value::ofObject(holder), name).isObject())
        return; // made with its parent
    if (const auto made = newObject(Kind::Display, buttonClass_)) {
        initSlots(*made, buttonClass_);
        heap_[*made].parent = holder;
        heap_[holder].children.push_back(*made);
        heap_[*made].props[" name"] = Value::of(name);
        setProp(Value::ofObject(holder), name, Value::ofObject(*made));
    }
}

void Avm2Scripts::frameEntered(Stage& stage, InstanceId clip, std::uint32_t frame) {
    beginTurn(stage);
    const ObjectId object = objectOfClip(clip);
    const auto script = frameScripts_.find({object, frame});
    if (script != frameScripts_.end()) {
        const Value function = script->second;
        callValue(function, Value::ofObject(object), {});
    }
}

// An object with no enterFrame listener left leaves the list of those the frames are sent to.
void Avm2Scripts::forgetFrameListener(ObjectId target) {
    const auto own = listeners_.find(target);
    if (own != listeners_.end() &&
        std::any_of(own->second.begin(), own->second.end(), [](const Listener& each) { return each.type == "enterFrame"; }))
        return;
    std::erase(frameListeners_, target);
}

void Avm2Scripts::dispatch(ObjectId target, const std::string& type, std::optional<ObjectId> event) {
    std::vector<Value> handlers;
    if (const auto own = listeners_.find(target); own != listeners_.end())
        for (const Listener& each : own->second)
            if (each.type == type)
                handlers.push_back(each.function);
    if (handlers.empty())
        return;
    if (!event) {
        event = newObject(Kind::Event, eventClass_);
        if (!event)
            return;
        heap_[*event].props["type"] = Value::of(type);
    }
    heap_[*event].props["target"] = Value::ofObject(target);
    heap_[*event].props["currentTarget"] = Value::ofObject(target);
    for (const Value& handler : handlers) {
        // Each listener called costs what many instructions do (its event, finding it): a
        // movie adding listeners without end runs out of steps, not of time.
        stepsInMovie_ += kStepsPerListener;
        if (stepsInMovie_ > movieSteps()) {
            notUnderstood("a script running too long");
            return;
        }
        stepsThisTurn_ = 0;
        aborted_ = false;
        thrown_.reset();
        depth_ = 0;
        callValue(handler, Value::ofObject(target), {Value::ofObject(*event)});
    }
}

void Avm2Scripts::fireTimers() {
    const std::uint64_t now = stage_->now();
    for (std::size_t i = 0; i < timeouts_.size(); ++i) {
        for (int fired = 0; i < timeouts_.size() && timeouts_[i].due <= now && fired < kMaxFiringsPerFrame; ++fired) {
            const Timeout timeout = timeouts_[i];
            if (timeout.every == 0)
                timeouts_.erase(timeouts_.begin() + static_cast<std::ptrdiff_t>(i));
            else
                timeouts_[i].due += timeout.every;
            stepsThisTurn_ = 0;
            aborted_ = false;
            thrown_.reset();
            callValue(timeout.function, Value{}, timeout.args);
            if (timeout.every == 0) {
                --i;
                break;
            }
        }
    }
    const std::vector<ObjectId> timers = timers_;
    for (ObjectId timer : timers) {
        for (int fired = 0; heap_[timer].due && *heap_[timer].due <= now && fired < kMaxFiringsPerFrame; ++fired) {
            Object& each = heap_[timer];
            ++each.count;
            const bool done = each.repeat != 0 && each.count >= each.repeat;
            if (done)
                each.due.reset();
            else
                *each.due += static_cast<std::uint64_t>(std::max(each.delay, 1.0) * kSamplesPerMs);
            dispatch(timer, "timer");
            if (done)
                dispatch(timer, "timerComplete");
        }
    }
}

void Avm2Scripts::frameDone(Stage& stage) {
    // The movie's first frame makes the document class; its listeners hear from the next frame on.
    const bool starting = !rootMade_;
    beginTurn(stage);
    if (starting)
        return;
    fireTimers();
    // The movie is whole from the start: its loader says so once the first frame has shown.
    if (!loaded_ && stage.now() > 0 && loaderInfo_) {
        loaded_ = true;
        dispatch(*loaderInfo_, "init");
        dispatch(*loaderInfo_, "complete");
    }
    const std::vector<ObjectId> targets = frameListeners_;
    for (ObjectId target : targets)
        dispatch(target, "enterFrame");
}

void Avm2Scripts::soundEnded(Stage& stage, std::size_t cue) {
    beginTurn(stage);
    soundTurn_ = true;
    const auto channel = cueChannels_.find(cue);
    if (channel == cueChannels_.end())
        return;
    const ObjectId object = channel->second;
    cueChannels_.erase(channel);
    dispatch(object, "soundComplete");
    soundTurn_ = false;
}

bool Avm2Scripts::busy() const {
    if (!timeouts_.empty())
        return true;
    if (std::any_of(timers_.begin(), timers_.end(), [&](ObjectId timer) { return heap_[timer].due.has_value(); }))
        return true;
    return !frameListeners_.empty();
}

} // namespace tovarel::avm2
