// A small, bounded ActionScript 1/2 machine: runs a movie's frame scripts, clip event scripts,
// enter-frame handlers, timers and sound-complete handlers as the soundtrack is played, acting on
// the timelines and sounds through the stage. It has no input or output of any kind: no network,
// no files, no keys or mouse. What it does not understand leaves undefined and is counted.
#pragma once

#include "core/timeline_stage.h"
#include "script/avm1_value.h"
#include "script/not_understood.h"
#include "script/script_limits.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tovarel::avm1 {

using Limits = ScriptLimits;

enum class Native : std::uint16_t;

// A function: bytecode from the score, or one of the machine's own.
struct Function {
    std::span<const std::uint8_t> body;
    std::vector<std::string> params;
    std::vector<std::uint8_t> paramRegisters; // DefineFunction2: 0 for a parameter kept by name
    std::uint8_t registerCount = 4;
    std::uint16_t flags = 0;
    bool two = false;                      // DefineFunction2
    std::vector<ObjectId> scopes;          // the activations around its definition, outermost first
    InstanceId clip = kMainTimeline;       // the timeline it was defined on
    std::shared_ptr<const std::vector<std::string>> pool; // the constant pool at its definition
    Native native{};
};

struct Object {
    std::map<std::string, Value> properties;
    std::optional<ObjectId> proto;
    std::unique_ptr<Function> function;
    std::optional<InstanceId> clip; // the object of a timeline
    bool array = false;
};

class Avm1Scripts final : public TimelineScripts {
public:
    explicit Avm1Scripts(int version, Limits limits = {});
    ~Avm1Scripts() override;

    void runActions(Stage& stage, InstanceId clip, std::span<const std::uint8_t> actions) override;
    void clipPlaced(Stage& stage, InstanceId clip, std::span<const ClipScript> scripts) override;
    bool placementMatters(std::uint16_t sprite, bool hasScripts) const override {
        return hasScripts || registered_.contains(sprite);
    }
    void frameDone(Stage& stage) override;
    void soundEnded(Stage& stage, std::size_t cue) override;
    bool busy() const override;

    // Script calls and actions met and not understood, each counted once for its place in the code.
    std::size_t notUnderstood() const { return notUnderstood_.count(); }
    // Names of what was not understood, for reports: up to a handful.
    const std::vector<std::string>& notUnderstoodNames() const { return notUnderstood_.names(); }

private:
    struct Activation;
    struct Timer {
        std::uint32_t id = 0;
        std::uint64_t due = 0, every = 0; // every: 0 for a one-time timer
        Value function;                   // or a method name on `target`
        Value target;
        std::vector<Value> args;
    };
    struct SoundState {
        std::optional<InstanceId> target;
        std::optional<std::uint16_t> sound;   // the attached sound
        std::optional<std::uint64_t> started; // when it was last started
    };

    // Turns
    void beginTurn(Stage& stage);
    void callHandler(ObjectId self, const Value& function, const std::vector<Value>& args);
    void fireTimers();

    // Execution (avm1_execute.cpp)
    Value execute(Activation& activation);
    bool step(Activation& activation, std::size_t& pc, Value& result);
    // `home`: the prototype the function was found on, whose own prototype is its `super`.
    Value call(const Value& function, const Value& self, std::vector<Value> args, std::optional<ObjectId> home = std::nullopt);
    Value callBytecode(ObjectId function, const Value& self, std::vector<Value> args, std::optional<ObjectId> home);
    Value construct(const Value& constructor, std::vector<Value> args);
    Value pop(Activation& activation);
    void push(Activation& activation, Value value);
    std::vector<Value> popArgs(Activation& activation);
    std::pair<std::optional<InstanceId>, std::string> frameReference(Activation& activation, const std::string& text);
    std::vector<Value>& registersOf(Activation& activation);
    ObjectId defineFunction(Activation& activation, Function function);
    // A function's own variables (null outside one), and the heap object they move into when a
    // function defined in it keeps them (so a call that keeps nothing makes no object).
    std::map<std::string, Value>* localsOf(Activation& activation);
    std::optional<ObjectId> keepLocals(Activation& activation);

    // Objects, scopes and paths (avm1_objects.cpp)
    std::optional<ObjectId> newObject(std::optional<ObjectId> proto);
    ObjectId newFunction(Function function);
    ObjectId newNative(Native native);
    std::optional<ObjectId> newArray(const std::vector<Value>& items);
    std::string key(std::string_view name) const;
    Value getMember(const Value& target, const std::string& name);
    void setMember(const Value& target, const std::string& name, Value value);
    bool hasMember(ObjectId object, const std::string& name);
    std::optional<Value> ownOrInherited(ObjectId object, const std::string& name);
    std::optional<ObjectId> holderOf(const Value& object, const std::string& name); // where a property is found
    Value getVariable(Activation& activation, const std::string& name);
    void setVariable(Activation& activation, const std::string& name, Value value);
    void defineLocal(Activation& activation, const std::string& name, Value value);
    Value clipValue(std::optional<InstanceId> clip);
    ObjectId clipObject(InstanceId clip);
    std::optional<InstanceId> clipOf(const Value& value) const;
    std::optional<InstanceId> resolveTarget(Activation& activation, const std::string& path);
    std::string targetPath(InstanceId clip) const;
    std::string text(const Value& value);
    double number(const Value& value) const { return toNumber(value, version_); }
    bool truth(const Value& value) const { return toBoolean(value, version_); }
    bool equalsLoosely(const Value& a, const Value& b);
    bool equalsStrictly(const Value& a, const Value& b) const;
    std::string typeOf(const Value& value) const;
    bool instanceOf(const Value& value, const Value& constructor);
    std::vector<std::string> enumerate(const Value& value);
    std::string cappedString(std::string text) const;
    Value propertyOfClip(InstanceId clip, const std::string& name);

    // The machine's own classes and functions (avm1_builtins.cpp)
    void installBuiltins();
    Value callNative(Native native, const Value& self, std::vector<Value>& args);
    Value clipMethod(Native native, InstanceId clip, std::vector<Value>& args);
    Value soundMethod(Native native, ObjectId sound, std::vector<Value>& args);
    Value stringMethod(Native native, const std::string& text, std::vector<Value>& args);
    Value arrayMethod(Native native, ObjectId array, std::vector<Value>& args);
    Value broadcasterMethod(Native native, const Value& self, std::vector<Value>& args);
    Value mathFunction(Native native, std::vector<Value>& args);
    Value setTimer(std::vector<Value>& args, bool repeat);
    void gotoFrame(InstanceId clip, const Value& frame, bool play);
    void becomeInstance(InstanceId clip, ObjectId constructor);
    void startSound(ObjectId sound, std::vector<Value>& args);
    void setSoundLevels(const SoundState& state);
    SoundState& soundState(ObjectId sound);
    std::uint32_t arrayLength(ObjectId array);
    void notUnderstood(const std::string& what);
    double nextRandom(); // the same numbers on every run: a soundtrack does not change between runs

    int version_;
    Limits limits_;
    Stage* stage_ = nullptr;
    std::vector<Object> heap_;
    std::vector<Value> sharedRegisters_ = std::vector<Value>(4); // frame scripts' and DefineFunction's
    std::size_t properties_ = 0;
    ObjectId global_ = 0, objectProto_ = 0, functionProto_ = 0, arrayProto_ = 0, clipProto_ = 0, soundProto_ = 0,
             stringProto_ = 0, numberProto_ = 0, booleanProto_ = 0;
    std::map<InstanceId, ObjectId> clips_;
    std::map<ObjectId, SoundState> sounds_;
    std::map<std::size_t, ObjectId> cueSounds_; // cues started by Sound objects
    std::map<std::uint16_t, ObjectId> registered_; // Object.registerClass: characters and their classes
    std::map<InstanceId, std::pair<double, double>> levels_; // volume and pan of each clip's sounds
    std::map<InstanceId, std::int32_t> nextDepth_;           // getNextHighestDepth
    std::set<InstanceId> handlerClips_;                      // clips given an onEnterFrame
    std::map<InstanceId, std::vector<std::span<const std::uint8_t>>> enterFrameScripts_; // onClipEvent(enterFrame)
    std::vector<Timer> timers_;
    std::uint32_t nextTimer_ = 1;
    std::uint64_t stepsThisTurn_ = 0, stepsInMovie_ = 0;
    int depth_ = 0;
    bool aborted_ = false; // the turn ran out of steps or met a throw
    std::uint64_t random_ = 0x2545F4914F6CDD1DULL;
    NotUnderstood notUnderstood_;
    const std::uint8_t* place_ = nullptr; // the action running now
};

} // namespace tovarel::avm1
