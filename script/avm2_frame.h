// A method running in the ActionScript 3 machine: its locals, operand stack and scope stack.
#pragma once

#include "script/avm2_scripts.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tovarel::avm2 {

struct Avm2Scripts::Frame {
    std::size_t abc = 0;
    std::uint32_t bodyIndex = 0;
    const abc::MethodBody* body = nullptr;
    std::vector<Value> locals;
    std::vector<Value> stack;
    std::vector<ObjectId> scopes;              // the method's own scope stack (a with's object
                                               // is found by its properties like any other)
    const std::vector<ObjectId>* outer = nullptr; // the closure's scope chain, outermost first
    std::optional<std::size_t> owner;          // the class whose method runs
};

} // namespace tovarel::avm2
