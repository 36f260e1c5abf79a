// Calling and constructing: bytecode functions get an activation of their own (DefineFunction2's
// registers preloaded as its flags ask), the machine's own functions are dispatched by name.
#include "script/avm1_actions.h"
#include "script/avm1_activation.h"
#include "script/avm1_natives.h"

namespace tovarel::avm1 {

// The closure keeps the scope chain it was defined in. Inside a function, that function's locals
// are moved to a heap object by keepLocals and appended, so the new function still sees them after
// the outer call returns. The clip and constant pool are kept too, for when it runs.
ObjectId Avm1Scripts::defineFunction(Activation& activation, Function function) {
    function.scopes = activation.scopes;
    if (const auto kept = keepLocals(activation))
        function.scopes.push_back(*kept);
    function.clip = activation.clip;
    function.pool = activation.pool;
    return newFunction(std::move(function)); // its prototype is made when first asked for
}

// A frame script (not a function) has no locals and gets null. A function's locals live in a heap
// object once kept, and in the activation's own map until then.
std::map<std::string, Value>* Avm1Scripts::localsOf(Activation& activation) {
    if (!activation.function)
        return nullptr;
    return activation.locals ? &heap_[*activation.locals].properties : &activation.ownLocals;
}

// The promotion happens at most once: later calls return the same id, and a non-function
// activation always gives nullopt. If newObject fails, the locals stay in the activation's own map
// and nullopt comes back.
std::optional<ObjectId> Avm1Scripts::keepLocals(Activation& activation) {
    if (!activation.function || activation.locals)
        return activation.locals;
    activation.locals = newObject(std::nullopt);
    if (activation.locals) {
        // properties_ counts every moved entry as a property held in the heap.
        properties_ += activation.ownLocals.size();
        heap_[*activation.locals].properties = std::move(activation.ownLocals);
        // Cleared so the moved-from map is surely empty; after this the locals are reached only
        // through the heap object.
        activation.ownLocals.clear();
    }
    return activation.locals;
}

Value Avm1Scripts::call(const Value& function, const Value& self, std::vector<Value> args, std::optional<ObjectId> home) {
    // Once aborted_ is set, every call is a no-op giving undefined, and so is a value that is not
    // a function object.
    if (aborted_ || !function.isObject() || function.object >= heap_.size() || !heap_[function.object].function)
        return {};
    const Native native = heap_[function.object].function->native;
    // Natives receive the arguments as they are; home is used only for bytecode functions.
    if (native != Native::None)
        return callNative(native, self, args);
    return callBytecode(function.object, self, std::move(args), home);
}

Value Avm1Scripts::callBytecode(ObjectId id, const Value& self, std::vector<Value> args, std::optional<ObjectId> home) {
    // The depth limit is checked before any work, and the call yields undefined when it is
    // reached.
    if (depth_ >= limits_.callDepth) {
        notUnderstood("calls within calls deeper than a script may go");
        return {};
    }
    const Function function = *heap_[id].function; // the heap may grow while it runs
    Activation activation;
    activation.code = function.body;
    activation.pool = function.pool;
    activation.scopes = function.scopes;
    activation.clip = function.clip;
    // If the defining clip has been removed, the function runs against the main timeline.
    activation.target = stage_->alive(function.clip) ? function.clip : kMainTimeline;
    // An undefined `this` becomes the target clip's value.
    activation.self = self.isUndefined() ? clipValue(activation.target) : self;
    activation.arguments = args;
    activation.function = true;
    activation.home = home;
    // home is the object the method was found on; super is that object's prototype, if any.
    if (home && *home < heap_.size() && heap_[*home].proto)
        activation.super = Value::ofObject(*heap_[*home].proto);
    // Register 0 is never preloaded. Each set flag takes the next register, in the fixed order
    // this, arguments, super, root, parent, global. With this and global set and 3 registers, r1
    // holds this and r2 holds _global. Flags past the last register are dropped, and a
    // registerCount of 0 still gets one register.
    if (function.two) {
        activation.ownRegisters.assign(std::max<std::size_t>(function.registerCount, 1), Value{});
        activation.registers = &activation.ownRegisters;
        std::size_t next = 1;
        // The value comes from a lambda, so the arguments array is only built when its flag is
        // set.
        const auto preload = [&](std::uint16_t flag, auto value) {
            if ((function.flags & flag) && next < activation.ownRegisters.size())
                activation.ownRegisters[next++] = value();
        };
        preload(kPreloadThis, [&] { return activation.self; });
        preload(kPreloadArguments, [&] {
            const auto array = newArray(args);
            return array ? Value::ofObject(*array) : Value{};
        });
        preload(kPreloadSuper, [&] { return activation.super; });
        preload(kPreloadRoot, [&] { return clipValue(kMainTimeline); });
        preload(kPreloadParent, [&] { return clipValue(stage_->parentOf(activation.target)); });
        preload(kPreloadGlobal, [&] { return Value::ofObject(global_); });
    }
    // A DefineFunction2 parameter with a nonzero register goes to that register; any other
    // parameter goes to a local under key(name). Missing arguments are undefined, and extra ones
    // are reachable only through the arguments array.
    for (std::size_t i = 0; i < function.params.size(); ++i) {
        Value arg = i < args.size() ? args[i] : Value{};
        const std::uint8_t reg = function.two && i < function.paramRegisters.size() ? function.paramRegisters[i] : 0;
        if (reg != 0 && reg < activation.ownRegisters.size())
            activation.ownRegisters[reg] = std::move(arg);
        else
            activation.ownLocals[key(function.params[i])] = std::move(arg);
    }
    // depth_ also counts frame scripts run by the Call action.
    ++depth_;
    Value result = execute(activation);
    --depth_;
    return result;
}

Value Avm1Scripts::construct(const Value& constructor, std::vector<Value> args) {
    if (aborted_ || !constructor.isObject() || constructor.object >= heap_.size() || !heap_[constructor.object].function)
        return {};
    // The new object inherits from the constructor's prototype, or from Object.prototype when
    // there is none.
    const Value proto = getMember(constructor, "prototype");
    const auto object = newObject(proto.isObject() ? proto.object : objectProto_);
    if (!object)
        return {};
    const Value made = Value::ofObject(*object);
    setMember(made, "__constructor__", constructor);
    // The constructor runs with the new object as `this` and its prototype as home, so super()
    // inside resolves against the class above.
    const Value returned = call(constructor, made, std::move(args), proto.isObject() ? std::optional<ObjectId>(proto.object) : std::nullopt);
    // Array(), String() and the like give their own value.
    const Native native = heap_[constructor.object].function->native;
    // A native's own non-undefined result replaces the new object, as new Array(3) gives that
    // native's array. Sound and Object are excepted, and a bytecode constructor's return value is
    // always dropped.
    if (native != Native::None && native != Native::SoundClass && native != Native::ObjectClass && !returned.isUndefined())
        return returned;
    return made;
}

} // namespace tovarel::avm1
