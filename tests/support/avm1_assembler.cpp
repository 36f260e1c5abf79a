// ActionScript 1/2 bytecode for test movies.
#include "tests/support/avm1_assembler.h"

#include <cstring>
#include <stdexcept>

namespace tovarel::testing {
namespace {

// Writes the text followed by a zero terminator.
void appendString(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

} // namespace

Avm1Code& Avm1Code::op(avm1::Action action, const Bytes& args) {
    const auto code = static_cast<std::uint8_t>(action);
    code_.push_back(code);
    // Actions coded 0x80 and above carry a 16-bit length and their argument bytes. Below that,
    // args are ignored and the action is one byte.
    if (code >= 0x80) {
        appendU16(code_, static_cast<std::uint16_t>(args.size()));
        appendBytes(code_, args);
    }
    return *this;
}

Avm1Code& Avm1Code::push(const std::vector<Pushed>& values) {
    Bytes args;
    for (const Pushed& value : values) {
        using avm1::PushKind;
        // A string literal matches the const char* alternative rather than std::string, so both
        // are encoded the same way.
        if (const auto* text = std::get_if<std::string>(&value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::String));
            appendString(args, *text);
        } else if (const auto* chars = std::get_if<const char*>(&value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::String));
            appendString(args, *chars);
        } else if (const auto* number = std::get_if<double>(&value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::Double));
            // The double's bit pattern is written as two 32-bit halves, high word first.
            std::uint64_t bits = 0;
            std::memcpy(&bits, number, sizeof bits);
            appendU32(args, static_cast<std::uint32_t>(bits >> 32));
            appendU32(args, static_cast<std::uint32_t>(bits));
        } else if (const auto* integer = std::get_if<int>(&value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::Integer));
            // Stored as 32-bit two's complement. For example, -1 becomes 0xFFFFFFFF.
            appendU32(args, static_cast<std::uint32_t>(*integer));
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::Boolean));
            args.push_back(*flag ? 1 : 0);
        } else if (std::holds_alternative<Undefined>(value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::Undefined));
        } else if (std::holds_alternative<Null>(value)) {
            args.push_back(static_cast<std::uint8_t>(PushKind::Null));
        } else {
            // Register is the only alternative left at this point.
            args.push_back(static_cast<std::uint8_t>(PushKind::Register));
            args.push_back(std::get<Register>(value).index);
        }
    }
    return op(avm1::Action::Push, args);
}

Avm1Code& Avm1Code::constantPool(const std::vector<std::string>& strings) {
    Bytes args;
    // The count of strings comes first, then each string zero-terminated.
    appendU16(args, static_cast<std::uint16_t>(strings.size()));
    for (const std::string& text : strings)
        appendString(args, text);
    return op(avm1::Action::ConstantPool, args);
}

Avm1Code& Avm1Code::gotoFrame(std::uint16_t frame) {
    Bytes args;
    appendU16(args, frame);
    return op(avm1::Action::GotoFrame, args);
}

Avm1Code& Avm1Code::gotoLabel(const std::string& label) {
    Bytes args;
    appendString(args, label);
    return op(avm1::Action::GotoLabel, args);
}

Avm1Code& Avm1Code::setTarget(const std::string& path) {
    Bytes args;
    appendString(args, path);
    return op(avm1::Action::SetTarget, args);
}

Avm1Code& Avm1Code::jump(const std::string& to) {
    // The jump is emitted with a zero offset. The fixup records where its 2-byte field sits, the
    // last two bytes so far, so that code() can patch it once the label's position is known.
    op(avm1::Action::Jump, {0, 0});
    fixups_.push_back({code_.size() - 2, to});
    return *this;
}

Avm1Code& Avm1Code::ifTrue(const std::string& to) {
    op(avm1::Action::If, {0, 0});
    fixups_.push_back({code_.size() - 2, to});
    return *this;
}

// The label marks the current end of the code. Reusing a name moves the label to the newer
// position.
Avm1Code& Avm1Code::label(const std::string& name) {
    labels_[name] = code_.size();
    return *this;
}

Avm1Code& Avm1Code::function(const std::string& name, const std::vector<std::string>& params, const Avm1Code& body) {
    // The body is resolved on its own first, so its jumps must target its own labels or code()
    // throws.
    const Bytes inner = body.code();
    Bytes args;
    appendString(args, name);
    appendU16(args, static_cast<std::uint16_t>(params.size()));
    for (const std::string& param : params)
        appendString(args, param);
    // The body length closes the arguments, and the body bytes follow the action rather than
    // sitting inside its argument block.
    appendU16(args, static_cast<std::uint16_t>(inner.size()));
    op(avm1::Action::DefineFunction, args);
    appendBytes(code_, inner);
    return *this;
}

Avm1Code& Avm1Code::function2(const std::string& name, const std::vector<std::string>& params, std::uint16_t flags,
                              std::uint8_t registers, const Avm1Code& body) {
    const Bytes inner = body.code();
    Bytes args;
    appendString(args, name);
    appendU16(args, static_cast<std::uint16_t>(params.size()));
    args.push_back(registers);
    appendU16(args, flags);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Parameters are bound to registers 1, 2 and so on, in order.
        args.push_back(static_cast<std::uint8_t>(i + 1));
        appendString(args, params[i]);
    }
    appendU16(args, static_cast<std::uint16_t>(inner.size()));
    op(avm1::Action::DefineFunction2, args);
    appendBytes(code_, inner);
    return *this;
}

Avm1Code& Avm1Code::append(const Avm1Code& more) {
    // Labels and jump fields from more shift by the current length. A label name already present
    // is overwritten by more's.
    const std::size_t base = code_.size();
    appendBytes(code_, more.code_);
    for (const auto& [name, at] : more.labels_)
        labels_[name] = base + at;
    for (const Fixup& fixup : more.fixups_)
        fixups_.push_back({base + fixup.at, fixup.to});
    return *this;
}

Avm1Code& Avm1Code::pushArgs(const std::vector<Pushed>& args) {
    // Arguments are pushed last first, then their count. For example, (a, b) pushes b, a, 2,
    // leaving the count on top.
    std::vector<Pushed> reversed(args.rbegin(), args.rend());
    reversed.emplace_back(static_cast<int>(args.size()));
    return push(reversed);
}

Avm1Code& Avm1Code::set(const std::string& name, const Pushed& value) {
    // The name goes under the value so SetVariable finds the value on top.
    push({name, value});
    return op(avm1::Action::SetVariable);
}

Avm1Code& Avm1Code::setNew(const std::string& name, const std::string& className, const std::vector<Pushed>& args) {
    // The stack order is the variable name, the arguments with their count, then the class name
    // for NewObject.
    push({name});
    pushArgs(args);
    push({className});
    op(avm1::Action::NewObject);
    return op(avm1::Action::SetVariable);
}

Avm1Code& Avm1Code::callMethod(const std::string& object, const std::string& method, const std::vector<Pushed>& args) {
    pushArgs(args);
    push({object});
    // Looks up the object by name, then pushes the method name above it for CallMethod. The call's
    // result is popped.
    op(avm1::Action::GetVariable);
    push({method});
    op(avm1::Action::CallMethod);
    return op(avm1::Action::Pop);
}

Avm1Code& Avm1Code::callFunction(const std::string& name, const std::vector<Pushed>& args) {
    pushArgs(args);
    push({name});
    op(avm1::Action::CallFunction);
    return op(avm1::Action::Pop);
}

Bytes Avm1Code::code() const {
    Bytes out = code_;
    for (const Fixup& fixup : fixups_) {
        const auto found = labels_.find(fixup.to);
        if (found == labels_.end())
            throw std::logic_error("no label " + fixup.to);
        // The offset is measured from the end of the 2-byte field, which is the end of the jump
        // action. For example, a field at 5 and a label at 10 give 10 - 7 = 3, while backward
        // jumps give a negative offset.
        const auto offset = static_cast<std::int64_t>(found->second) - static_cast<std::int64_t>(fixup.at + 2);
        // The offset is narrowed to 16 bits and written low byte first.
        const auto field = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
        out[fixup.at] = static_cast<std::uint8_t>(field);
        out[fixup.at + 1] = static_cast<std::uint8_t>(field >> 8);
    }
    return out;
}

Bytes Avm1Code::bytes() const {
    Bytes out = code();
    // Appends the zero End action that DoAction bodies need.
    out.push_back(0);
    return out;
}

Bytes doActionTag(const Avm1Code& code) { return tag(SwfTag::DoAction, code.bytes(), true); }

Bytes doInitActionTag(std::uint16_t sprite, const Avm1Code& code) {
    Bytes body;
    // The sprite id comes before the code, as DoInitAction expects.
    appendU16(body, sprite);
    appendBytes(body, code.bytes());
    return tag(SwfTag::DoInitAction, body, true);
}

Bytes frameLabelTag(const std::string& label) {
    Bytes body;
    appendString(body, label);
    return tag(SwfTag::FrameLabel, body);
}

Bytes placeNamedTag(std::uint16_t depth, std::uint16_t character, const std::string& name,
                    const std::vector<std::pair<std::uint32_t, Avm1Code>>& clipEvents) {
    Bytes body;
    // Has clip actions (when given), a name, a matrix and a character.
    body.push_back(static_cast<std::uint8_t>((clipEvents.empty() ? 0 : 0x80) | 0x20 | 0x04 | 0x02));
    appendU16(body, depth);
    appendU16(body, character);
    BitWriter matrix; // scale and rotation absent, a translation of (20, -20) twips in 7 bits
    matrix.bits(0, 1);
    matrix.bits(0, 1);
    // A 5-bit field gives 7 bits per translation value, which covers -64..63 and so fits 20 and
    // -20.
    matrix.bits(7, 5);
    matrix.signedBits(20, 7);
    matrix.signedBits(-20, 7);
    appendBytes(body, matrix.finish());
    appendString(body, name);
    if (!clipEvents.empty()) {
        // The clip action block is a zero reserved word and the union of all event flags. Each
        // event then writes its flags, its action size and its actions.
        appendU16(body, 0);
        std::uint32_t all = 0;
        for (const auto& [events, code] : clipEvents)
            all |= events;
        appendU32(body, all);
        for (const auto& [events, code] : clipEvents) {
            const Bytes actions = code.bytes();
            appendU32(body, events);
            appendU32(body, static_cast<std::uint32_t>(actions.size()));
            appendBytes(body, actions);
        }
        // A zero 32-bit flags word ends the list of event records.
        appendU32(body, 0);
    }
    return tag(SwfTag::PlaceObject2, body, true);
}

} // namespace tovarel::testing
