// Writes ActionScript 1/2 bytecode for test movies: actions, pushes, jumps to labels, functions.
#pragma once

#include "script/avm1_actions.h"
#include "tests/support/swf_builder.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tovarel::testing {

struct Undefined {};
struct Null {};
struct Register {
    std::uint8_t index;
};
using Pushed = std::variant<std::string, const char*, double, int, bool, Undefined, Null, Register>;

class Avm1Code {
public:
    // A one-byte action, or one with the given argument bytes.
    Avm1Code& op(avm1::Action action, const Bytes& args = {});
    Avm1Code& push(const std::vector<Pushed>& values);
    Avm1Code& constantPool(const std::vector<std::string>& strings);
    Avm1Code& gotoFrame(std::uint16_t frame);
    Avm1Code& gotoLabel(const std::string& label);
    Avm1Code& setTarget(const std::string& path);
    // Jumps to a label placed (before or after) with `label`.
    Avm1Code& jump(const std::string& to);
    Avm1Code& ifTrue(const std::string& to);
    Avm1Code& label(const std::string& name);
    // DefineFunction (pushes it when `name` is empty, else defines it by name).
    Avm1Code& function(const std::string& name, const std::vector<std::string>& params, const Avm1Code& body);
    // DefineFunction2 with parameters in registers 1.. and `flags`.
    Avm1Code& function2(const std::string& name, const std::vector<std::string>& params, std::uint16_t flags,
                        std::uint8_t registers, const Avm1Code& body);

    // Another piece of code after this one (its labels and jumps kept).
    Avm1Code& append(const Avm1Code& more);

    // Idioms: `name = value` (value as pushed), `name = new Class(args)`, `object.method(args)`
    // with the result dropped, `function(args)` dropped.
    Avm1Code& set(const std::string& name, const Pushed& value);
    Avm1Code& setNew(const std::string& name, const std::string& className, const std::vector<Pushed>& args = {});
    Avm1Code& callMethod(const std::string& object, const std::string& method, const std::vector<Pushed>& args = {});
    Avm1Code& callFunction(const std::string& name, const std::vector<Pushed>& args = {});

    // The bytes, jumps resolved, without the End action.
    Bytes code() const;
    // The bytes with the End action, as DoAction holds them.
    Bytes bytes() const;

private:
    struct Fixup {
        std::size_t at; // offset of the 16-bit jump field
        std::string to;
    };
    Avm1Code& pushArgs(const std::vector<Pushed>& args);

    Bytes code_;
    std::map<std::string, std::size_t> labels_;
    std::vector<Fixup> fixups_;
};

// DoAction and DoInitAction tags; FrameLabel; PlaceObject2 with a name and clip event scripts.
Bytes doActionTag(const Avm1Code& code);
Bytes doInitActionTag(std::uint16_t sprite, const Avm1Code& code);
Bytes frameLabelTag(const std::string& label);
Bytes placeNamedTag(std::uint16_t depth, std::uint16_t character, const std::string& name,
                    const std::vector<std::pair<std::uint32_t, Avm1Code>>& clipEvents = {});

} // namespace tovarel::testing
