// A small, bounded ActionScript 3 machine: runs what a movie's ABC bytecode does without input
// while its soundtrack is played (the document class's constructor, frame scripts registered with
// addFrameScript, enter-frame and timer listeners, sound-complete listeners), acting on the
// timelines and sounds through the stage. It has no input or output of any kind. What it does
// not understand leaves undefined and is counted.
#pragma once

#include "core/soundtrack_score.h"
#include "core/timeline_stage.h"
#include "script/abc_file.h"
#include "script/avm1_value.h"
#include "script/not_understood.h"
#include "script/script_limits.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace tovarel::avm2 {

using avm1::ObjectId;
using avm1::Value;

enum class Builtin : std::uint16_t;

// What an object is to the player.
enum class Kind : std::uint8_t {
    Object,
    Array,
    Display,        // a sprite or clip; one on the display list plays a timeline of the stage
    Stage,
    LoaderInfo,
    Sound,
    SoundChannel,
    SoundTransform,
    Event,
    Timer,
    Point,
    Rectangle,
    Inert,          // drawing, text, bitmaps, loading...: every call understood, nothing done
};

// Something that can be called: a method of an ABC file or one of the player's.
struct Callable {
    std::size_t abc = 0;
    std::uint32_t method = 0;
    std::vector<ObjectId> scopes;     // the scope chain it closes over, outermost first
    std::optional<Value> self;        // a method closure's receiver
    std::optional<std::size_t> owner; // the class whose method it is (its base is `super`)
    Builtin builtin{};                // the player's (then abc and method are unused)
};

// A trait of a class's instances (or of the class itself).
struct Member {
    enum class Kind : std::uint8_t { Slot, Method, Accessor };
    Kind kind = Kind::Slot;
    std::optional<std::uint32_t> method, getter, setter; // ABC methods
    Builtin builtin{}, getBuiltin{}, setBuiltin{};       // the player's
    Value initial;                                       // a slot's
};

struct ClassDef {
    std::string name; // qualified: "flash.media::Sound", or "Main" in the public package
    std::optional<std::size_t> base;
    std::optional<std::size_t> abc; // ABC classes: the file and the class's index in it
    std::uint32_t index = 0;
    Kind kind = Kind::Object;               // of its instances
    std::map<std::string, Member> members;  // its instances' traits, by name
    std::map<std::string, Member> statics;  // the class's own
    std::map<std::uint32_t, std::string> slotNames, staticSlotNames; // slots by id
    Builtin constructor{}; // the player's classes: what `new` does to the new instance
    Builtin convert{};     // the player's classes called as functions (int(x)), or made without an instance (new Array)
    bool quiet = false;    // calls of methods it lacks are understood and do nothing (drawing, text, bitmaps)
    std::vector<ObjectId> scopes;           // the scope chain its methods see, the class last
    ObjectId object = 0;
    std::optional<std::uint16_t> character; // the sound or sprite a SymbolClass binds it to
    std::optional<ObjectId> prototype;      // made when a script asks for it
};

struct Object {
    Kind kind = Kind::Object;
    std::map<std::string, Value> props;
    std::optional<std::size_t> cls;      // an instance's class
    std::optional<std::size_t> classOf;  // a class object's class
    std::unique_ptr<Callable> callable;  // a function
    std::vector<Value> items;            // an array's
    const std::map<std::uint32_t, std::string>* slotNames = nullptr; // a scope object's slots by id
    const std::set<std::string>* definitions = nullptr; // a script's object: the qualified names it defines
    // What the player keeps of display objects, sounds, channels and timers.
    std::optional<InstanceId> clip;      // the timeline a display object plays
    std::optional<ObjectId> parent;      // a display object's container
    std::vector<ObjectId> children;
    std::optional<std::size_t> cue;      // a channel's started sound
    std::uint64_t started = 0;           // when the channel started, in 44.1 kHz samples
    double delay = 0;                    // a timer's, in ms
    std::uint32_t repeat = 0, count = 0; // a timer's
    std::optional<std::uint64_t> due;    // a running timer's next firing
};

class Avm2Scripts final : public TimelineScripts {
public:
    explicit Avm2Scripts(const SoundtrackScore& score, ScriptLimits limits = {});
    ~Avm2Scripts() override;

    void runActions(Stage&, InstanceId, std::span<const std::uint8_t>) override {}
    void clipPlaced(Stage& stage, InstanceId clip, std::span<const ClipScript> scripts) override;
    void objectPlaced(Stage& stage, InstanceId parent, const std::string& name) override;
    bool placementMatters(std::uint16_t, bool) const override { return true; }
    bool hearsFrames() const override { return true; }
    void frameEntered(Stage& stage, InstanceId clip, std::uint32_t frame) override;
    void frameDone(Stage& stage) override;
    void soundEnded(Stage& stage, std::size_t cue) override;
    bool busy() const override;
    bool outlivesPass() const override { return busy(); }

    std::size_t notUnderstood() const { return notUnderstood_.count(); }
    const std::vector<std::string>& notUnderstoodNames() const { return notUnderstood_.names(); }

    // Whether a score carries ActionScript 3 this machine can read.
    static bool runs(const SoundtrackScore& score);

private:
    struct Frame;
    struct Listener {
        std::string type;
        Value function;
    };
    struct Timeout {
        std::uint32_t id = 0;
        std::uint64_t due = 0, every = 0; // every: 0 for a one-time timeout
        Value function;
        std::vector<Value> args;
    };

    // Turns (avm2_scripts.cpp)
    void beginTurn(Stage& stage);
    void collectIfDue(); // (avm2_collector.cpp)
    void makeRoot();
    void dispatch(ObjectId target, const std::string& type, std::optional<ObjectId> event = std::nullopt);
    void fireTimers();
    void forgetFrameListener(ObjectId target);
    ObjectId objectOfClip(InstanceId clip);
    void makeChildren(ObjectId object, InstanceId clip);
    void placeNamedObject(ObjectId holder, const std::string& name);

    // Execution (avm2_execute.cpp)
    Value invoke(const Callable& function, const Value& self, std::vector<Value> args);
    Value run(Frame& frame);
    bool step(Frame& frame, std::size_t& pc, Value& result);
    std::uint64_t movieSteps() const;
    bool catchHere(Frame& frame, std::size_t at, std::size_t& pc);

    // Names, objects and classes (avm2_objects.cpp)
    std::optional<ObjectId> newObject(Kind kind = Kind::Object, std::optional<std::size_t> cls = std::nullopt);
    ObjectId playerObject(Kind kind); // the player's own, made before any script runs and outside its bounds
    bool quiet(const Value& target) const;
    Value newArray(std::vector<Value> items);
    Value newFunction(Callable callable);
    std::string qualified(std::size_t abc, std::uint32_t multiname, const std::string& local) const;
    std::vector<std::string> candidates(std::size_t abc, std::uint32_t multiname, const std::string& local) const;
    std::optional<Value> global(const std::vector<std::string>& names);
    void initScript(std::size_t abc, std::uint32_t script);
    std::optional<ObjectId> scopeHolding(Frame& frame, const std::string& name, const std::vector<std::string>& qualifiedNames);
    bool holds(ObjectId scope, const std::string& name, const std::vector<std::string>& qualifiedNames);
    bool has(ObjectId object, const std::string& name);
    const Member* member(std::size_t cls, const std::string& name, std::size_t* where = nullptr) const;
    const Member* staticMember(std::size_t cls, const std::string& name) const;
    Value getProp(const Value& target, const std::string& name);
    std::optional<Value> fromPrototypes(std::optional<std::size_t> cls, const std::string& name) const;
    void setProp(const Value& target, const std::string& name, Value value);
    Value callProp(const Value& target, const std::string& name, std::vector<Value> args);
    Value callValue(const Value& function, const Value& self, std::vector<Value> args);
    Value callMember(const Value& self, const Member& found, std::size_t owner, std::vector<Value> args);
    std::optional<std::size_t> primitiveClass(const Value& value) const;
    Value slotDefault(std::size_t abc, const abc::Trait& trait) const;
    Value construct(const Value& constructor, std::vector<Value> args);
    void constructInto(ObjectId object, std::size_t cls, std::vector<Value> args);
    void initSlots(ObjectId object, std::size_t cls);
    Value methodValue(const Value& self, const Member& found, std::size_t owner);
    Callable classMethod(std::size_t owner, std::uint32_t method) const;
    Value getMember(const Value& self, const Member& found, std::size_t owner, const std::string& name);
    void setMember(const Value& self, const Member& found, std::size_t owner, const std::string& name, Value value);
    std::optional<std::size_t> classOfValue(const Value& value) const;
    bool isA(const Value& value, std::size_t cls) const;
    std::size_t defineClass(std::size_t abc, std::uint32_t index, std::optional<std::size_t> base, std::vector<ObjectId> scopes);
    std::optional<std::size_t> classNamed(const std::string& name);
    std::optional<ObjectId> scopeObject(std::size_t abc, const std::vector<abc::Trait>& traits, std::map<std::uint32_t, std::string>& slots);
    Value constant(std::size_t abc, const abc::ConstantValue& value) const;
    std::string text(const Value& value);
    std::string objectText(const Value& value);
    double number(const Value& value) const;
    bool truth(const Value& value) const { return avm1::toBoolean(value, 10); }
    bool equalsLoosely(const Value& a, const Value& b);
    bool equalsStrictly(const Value& a, const Value& b) const;
    std::string typeOf(const Value& value) const;
    std::vector<std::string> enumerate(const Value& value);
    void notUnderstood(const std::string& what);

    // The player's classes and functions (avm2_player.cpp)
    void installPlayer();
    Value callBuiltin(Builtin builtin, const Value& self, std::vector<Value>& args);
    Value displayCall(Builtin builtin, ObjectId self, std::vector<Value>& args);
    Value soundCall(Builtin builtin, ObjectId self, std::vector<Value>& args);
    Value valueCall(Builtin builtin, const Value& self, std::vector<Value>& args);
    Value eventCall(Builtin builtin, const Value& self, std::vector<Value>& args);
    Value addChild(ObjectId parent, const Value& child);
    void removeChild(ObjectId parent, ObjectId child);
    void attachTree(ObjectId object, int nesting = 0);
    void detachTree(ObjectId object, int nesting = 0);
    void dispatchToTree(ObjectId object, const std::string& type, int nesting = 0);
    Value mathCall(const std::string& name, std::vector<Value>& args);
    std::optional<Value> classConstant(std::size_t cls, const std::string& name) const;
    bool onStage(ObjectId object) const;
    void gotoFrame(ObjectId clip, const Value& frame, bool play);
    void setChannelLevels(ObjectId channel, const Value& transform);
    Value setTimeout(std::vector<Value>& args, bool repeat);
    double nextRandom(); // the same numbers on every run: a soundtrack does not change between runs

    ScriptLimits limits_;
    std::map<std::string, std::uint16_t> symbols_;
    std::vector<abc::AbcFile> abcs_;
    Stage* stage_ = nullptr;
    std::vector<Object> heap_;
    std::deque<ClassDef> classes_; // (a deque: references stay while classes are added)
    std::map<std::string, std::size_t> classNames_;  // classes defined so far, by qualified name
    std::map<std::string, Value> playerGlobals_;     // the player's functions and objects
    struct ScriptRef {
        std::size_t abc = 0;
        std::uint32_t script = 0;
    };
    std::map<std::string, ScriptRef> scriptNames_; // each script's traits, by qualified name
    std::map<std::pair<std::size_t, std::uint32_t>, ObjectId> scriptObjects_; // made (and run) so far
    std::map<std::pair<std::size_t, std::uint32_t>, std::set<std::string>> scriptDefinitions_;
    // Slot names of the objects made from traits: a script's, an activation's, a catch scope's.
    enum class SlotTable : std::uint8_t { Script, Activation, Catch };
    std::map<std::tuple<std::size_t, SlotTable, std::uint32_t, std::uint32_t>, std::map<std::uint32_t, std::string>> slotTables_;
    std::map<std::tuple<ObjectId, std::size_t, std::uint32_t, Builtin>, ObjectId> closures_; // method closures, one per object and method
    std::map<InstanceId, ObjectId> clips_;             // display objects playing each timeline
    std::map<std::pair<ObjectId, std::uint32_t>, Value> frameScripts_; // addFrameScript: by clip object and frame
    std::map<std::size_t, ObjectId> cueChannels_;      // channels of started sounds
    std::map<ObjectId, std::vector<Listener>> listeners_; // by the object listened to
    std::vector<ObjectId> frameListeners_; // objects with enterFrame listeners, in the order they began
    std::size_t listenerCount_ = 0;
    std::vector<Timeout> timeouts_;
    std::vector<ObjectId> timers_; // Timer objects started at least once
    std::optional<ObjectId> root_, stageObject_, loaderInfo_;
    ObjectId global_ = 0; // where the player's globals and names defined by no script live
    ObjectId inert_ = 0;  // what the player's drawing and text objects are here
    std::size_t objectClass_ = 0, arrayClass_ = 0, functionClass_ = 0, movieClipClass_ = 0, channelClass_ = 0,
                transformClass_ = 0, eventClass_ = 0, stageClass_ = 0, loaderInfoClass_ = 0, stringClass_ = 0, numberClass_ = 0,
                booleanClass_ = 0, intClass_ = 0, uintClass_ = 0, classClass_ = 0, mathClass_ = 0, buttonClass_ = 0;
    std::size_t properties_ = 0;
    std::vector<ObjectId> free_; // objects taken back, to be made again
    std::size_t madeSinceCollect_ = 0;
    double mixerVolume_ = 1, mixerPan_ = 0;
    bool rootMade_ = false, loaded_ = false;
    std::uint32_t nextTimeout_ = 1;
    std::uint64_t stepsThisTurn_ = 0, stepsInMovie_ = 0;
    int depth_ = 0;
    int textDepth_ = 0;
    static constexpr int kMostNesting = 64; // display objects within one another, arrays within arrays
    std::int32_t nextDepth_ = 0;
    std::optional<Value> thrown_; // an exception on its way out
    bool aborted_ = false;        // the turn ran out of steps
    bool soundTurn_ = false;      // a sound's end is being handled
    std::uint64_t random_ = 0x2545F4914F6CDD1DULL;
    NotUnderstood notUnderstood_;
    const void* place_ = nullptr;
};

} // namespace tovarel::avm2
