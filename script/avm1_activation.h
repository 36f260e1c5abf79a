// One running piece of ActionScript 1/2: a frame script, or a call of a function.
#pragma once

#include "script/avm1_scripts.h"

namespace tovarel::avm1 {

struct Avm1Scripts::Activation {
    std::span<const std::uint8_t> code;
    std::vector<Value> stack;
    // Frame scripts and DefineFunction functions share the machine's four registers (compilers
    // save and restore them around such a function); a DefineFunction2 function has its own.
    std::vector<Value>* registers = nullptr;
    std::vector<Value> ownRegisters;
    std::vector<ObjectId> scopes;        // enclosing activations, outermost first
    bool function = false;               // a function's: it has variables of its own
    std::map<std::string, Value> ownLocals; // those variables, until a function defined here keeps them
    std::optional<ObjectId> locals;      // those variables, once kept in the heap
    std::vector<ObjectId> with;          // `with` objects, innermost last
    std::vector<std::size_t> withEnds;   // where each `with` block ends
    std::vector<std::pair<std::size_t, std::size_t>> tries; // the end of each try block, its catch's size
    Value self;                          // `this`
    InstanceId clip = kMainTimeline;     // the timeline the code belongs to
    InstanceId target = kMainTimeline;   // where timeline actions go (tellTarget moves it)
    std::shared_ptr<const std::vector<std::string>> pool;
    std::vector<Value> arguments;
    std::optional<ObjectId> home;        // the prototype a method was found on (or a class's, constructing)
    Value super;                         // the prototype above `home`
};

} // namespace tovarel::avm1
