// ActionScript 3 bytecode for test movies.
#include "tests/support/abc_assembler.h"

#include "tests/support/swf_sound_tags.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace tovarel::testing {
namespace {

// Method flags and instance flags the builder sets itself.
constexpr std::uint8_t kHasOptional = 0x08;
// Instance flag saying that a protected namespace index follows the flags byte. defineClass always
// ORs it in, and bytes() writes protectedNs_[i] only while it is set.
constexpr std::uint8_t kClassProtectedNs = 0x08;
// Kinds of constant values.
constexpr std::uint8_t kUtf8 = 0x01, kInt = 0x03, kDouble = 0x06, kFalse = 0x0A, kTrue = 0x0B, kNull = 0x0C;

// ABC stores unsigned integers 7 bits a byte, low groups first, the top bit of a byte saying
// that another follows; at most five bytes.
void appendU30(Bytes& out, std::uint32_t value) {
    // Emits the low seven bits with the continuation bit set while more remain. For example, 300
    // (0x12C) becomes 0xAC 0x02.
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    // Here value is below 0x80, so the last byte's top bit is clear and ends the number.
    out.push_back(static_cast<std::uint8_t>(value));
}

// Signed integers the same way. A negative one takes all five bytes and a positive one ends with
// a group whose top bit is clear (64 is 0xC0 0x00), so that a reader which sign-extends from the
// last group it read and one that takes the bits as they stand read the same number.
void appendS32(Bytes& out, std::int32_t value) {
    // Works on the two's-complement bit pattern. For example, -1 gives 0xFF four times and then
    // 0x0F, the four bits left after 28 shifts.
    auto bits = static_cast<std::uint32_t>(value);
    if (value < 0) {
        for (int group = 0; group < 4; ++group, bits >>= 7)
            out.push_back(static_cast<std::uint8_t>(bits | 0x80));
        out.push_back(static_cast<std::uint8_t>(bits)); // the top four bits
        return;
    }
    // The loop stops below 0x40 rather than 0x80, so the last group's bit 6 is always clear for a
    // positive value. For example, 100 (0x64) becomes 0xE4 0x00, while 63 stays a single byte
    // 0x3F.
    for (; bits >= 0x40; bits >>= 7)
        out.push_back(static_cast<std::uint8_t>(bits | 0x80));
    out.push_back(static_cast<std::uint8_t>(bits));
}

// Branch offsets: 3 bytes, little-endian, signed.
void putS24(std::uint8_t* at, std::int64_t value) {
    // Only the low 24 bits of the two's-complement pattern are stored. For example, -5 becomes FB
    // FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(bits);
    at[1] = static_cast<std::uint8_t>(bits >> 8);
    at[2] = static_cast<std::uint8_t>(bits >> 16);
}

// Copies the IEEE-754 bit pattern through memcpy and writes the low 32-bit word before the high
// one.
void appendD64(Bytes& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, static_cast<std::uint32_t>(bits));
    appendU32(out, static_cast<std::uint32_t>(bits >> 32));
}

// A string is its byte length as a u30 followed by the raw bytes, with no terminator. Multi-byte
// UTF-8 text counts bytes, not characters.
void appendText(Bytes& out, const std::string& text) {
    appendU30(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Pool tables count their implicit entry 0 (an empty table is written as 0).
void appendTableCount(Bytes& out, std::size_t size) { appendU30(out, size > 1 ? static_cast<std::uint32_t>(size) : 0); }

// Each trait is written as name, kind byte, slot id and index. Slot and const traits add a value
// index, and add a kind byte only when that index is nonzero, matching constant() below.
void appendTraits(Bytes& out, const std::vector<abc::Trait>& traits) {
    appendU30(out, static_cast<std::uint32_t>(traits.size()));
    for (const abc::Trait& trait : traits) {
        appendU30(out, trait.name);
        out.push_back(static_cast<std::uint8_t>(trait.kind));
        appendU30(out, trait.slot);
        appendU30(out, trait.index);
        if (trait.kind == abc::TraitKind::Slot || trait.kind == abc::TraitKind::Const) {
            appendU30(out, trait.value.index);
            if (trait.value.index != 0)
                out.push_back(trait.value.kind);
        }
    }
}

// The kind byte comes first, then only the fields that kind carries. The L kinds take their name
// from the stack at run time, so they write no name, and RTQNameL writes nothing more.
void appendMultiname(Bytes& out, const abc::Multiname& name) {
    out.push_back(static_cast<std::uint8_t>(name.kind));
    switch (name.kind) {
    case abc::MultinameKind::QName:
    case abc::MultinameKind::QNameA:
        appendU30(out, name.ns);
        appendU30(out, name.name);
        break;
    case abc::MultinameKind::RTQName:
    case abc::MultinameKind::RTQNameA: appendU30(out, name.name); break;
    case abc::MultinameKind::RTQNameL:
    case abc::MultinameKind::RTQNameLA: break;
    case abc::MultinameKind::Multiname:
    case abc::MultinameKind::MultinameA:
        appendU30(out, name.name);
        appendU30(out, name.nsSet);
        break;
    case abc::MultinameKind::MultinameL:
    case abc::MultinameKind::MultinameLA: appendU30(out, name.nsSet); break;
    // A TypeName is written as the base name, a parameter count and then each parameter's
    // multiname index.
    case abc::MultinameKind::TypeName:
        appendU30(out, name.base);
        appendU30(out, static_cast<std::uint32_t>(name.params.size()));
        for (std::uint32_t param : name.params)
            appendU30(out, param);
        break;
    }
}

// The index of `value` in a pool table (entry 0 is implicit and never matched), added when new.
template <typename T, typename Same>
std::uint32_t poolEntry(std::vector<T>& table, T value, Same same) {
    // The search starts at 1 so the implicit entry 0 never matches. A repeated value therefore
    // returns its first index, and a new value is appended and gets the last index. The lookup is
    // linear in the table size.
    for (std::size_t i = 1; i < table.size(); ++i)
        if (same(table[i], value))
            return static_cast<std::uint32_t>(i);
    table.push_back(std::move(value));
    return static_cast<std::uint32_t>(table.size() - 1);
}

// Resolves a label to its byte offset in the assembled code. It serves both branch fixups and
// exception ranges, and an unknown label throws logic_error.
std::uint32_t labelOffset(const AbcCode::Assembled& code, const std::string& label) {
    const auto found = code.labels.find(label);
    if (found == code.labels.end())
        throw std::logic_error("no label " + label);
    return found->second;
}

} // namespace

// Splits at the last "::", so "a::b::C" gives name "C" in package namespace "a::b". Text without
// "::" gets a single default-constructed namespace. Either way there is exactly one namespace,
// which defineClass relies on.
AbcName::AbcName(const std::string& qualified) {
    const auto split = qualified.rfind("::");
    if (split == std::string::npos) {
        name = qualified;
        namespaces = {AbcNamespace{}};
    } else {
        name = qualified.substr(split + 2);
        namespaces = {AbcNamespace{kAbcPackageNamespace, qualified.substr(0, split)}};
    }
}

// Goes through the qualified constructor, so a "::" in name is still split off before the
// namespace list is replaced: in(ns, "p::x") names "x" in ns.
AbcName AbcName::in(AbcNamespace ns, std::string name) {
    AbcName made(std::move(name));
    made.namespaces = {std::move(ns)};
    return made;
}

// Makes a Multiname, which name() writes as the name plus a namespace set. The name resolves in
// whichever of the namespaces holds it.
AbcName AbcName::inAny(std::string name, std::vector<AbcNamespace> namespaces) {
    AbcName made(std::move(name));
    made.kind = abc::MultinameKind::Multiname;
    made.namespaces = std::move(namespaces);
    return made;
}

// The name is left empty because a MultinameL takes its name from the stack at run time. name()
// writes only the namespace set.
AbcName AbcName::late(std::vector<AbcNamespace> namespaces) {
    AbcName made(std::string{});
    made.kind = abc::MultinameKind::MultinameL;
    made.namespaces = std::move(namespaces);
    return made;
}

// Nothing is encoded here; pieces are kept until assemble(), so names, constants and labels are
// resolved only once a builder and every label are known.
AbcCode& AbcCode::piece(Piece piece) {
    pieces_.push_back(std::move(piece));
    return *this;
}

AbcCode& AbcCode::op(std::uint8_t opcode) { return piece({Piece::Kind::Opcode, opcode}); }
AbcCode& AbcCode::u8(std::uint8_t value) { return piece({Piece::Kind::U8, value}); }
AbcCode& AbcCode::u30(std::uint32_t value) { return piece({Piece::Kind::U30, value}); }
AbcCode& AbcCode::s24(std::int32_t value) { return piece({Piece::Kind::S24, value}); }

// Registers 0 to 3 use the one-byte opcodes GetLocal0 + n, which assumes those four opcodes are
// consecutive. Higher registers use GetLocal with a u30 operand. Both paths raise registers_ to n
// + 1: getLocal(2) makes it at least 3.
AbcCode& AbcCode::getLocal(std::uint32_t n) {
    if (n > 3)
        return local(AbcOp::GetLocal, n);
    registers_ = std::max(registers_, n + 1);
    return op(static_cast<std::uint8_t>(static_cast<std::uint8_t>(AbcOp::GetLocal0) + n));
}

// Mirrors getLocal: registers above 3 go through local(), and lower ones use SetLocal0 + n.
AbcCode& AbcCode::setLocal(std::uint32_t n) {
    if (n > 3)
        return local(AbcOp::SetLocal, n);
    registers_ = std::max(registers_, n + 1);
    return op(static_cast<std::uint8_t>(static_cast<std::uint8_t>(AbcOp::SetLocal0) + n));
}

// The signed byte is stored as its bit pattern, so -1 becomes operand 0xFF.
AbcCode& AbcCode::pushByte(std::int8_t value) { return op(AbcOp::PushByte).u8(static_cast<std::uint8_t>(value)); }
// pushshort's operand is a u30 whose low 16 bits are the signed value.
AbcCode& AbcCode::pushShort(std::int16_t value) { return op(AbcOp::PushShort).u30(static_cast<std::uint16_t>(value)); }
// Both take a pool index as operand. The Int and UInt pieces are turned into indices at assembly,
// so equal values share one pool entry.
AbcCode& AbcCode::pushInt(std::int32_t value) { return op(AbcOp::PushInt).piece({Piece::Kind::Int, value}); }
AbcCode& AbcCode::pushUInt(std::uint32_t value) { return op(AbcOp::PushUInt).piece({Piece::Kind::UInt, value}); }

// The value rides in the piece's real field and becomes a double-pool index at assembly.
AbcCode& AbcCode::pushDouble(double value) {
    Piece constant{Piece::Kind::Double};
    constant.real = value;
    return op(AbcOp::PushDouble).piece(std::move(constant));
}

// Stores the text in the piece; its string-pool index is found at assembly.
AbcCode& AbcCode::pushString(const std::string& text) {
    return op(AbcOp::PushString).piece({Piece::Kind::String, 0, 0, text});
}

// Uses a String piece like pushString, so the path is interned in the same string pool.
AbcCode& AbcCode::debugFile(const std::string& path) {
    return op(AbcOp::DebugFile).piece({Piece::Kind::String, 0, 0, path});
}

// The multiname is interned through AbcBuilder::name at assembly, so a kind that builder cannot
// write throws there, not here.
AbcCode& AbcCode::named(AbcOp opcode, const AbcName& name) {
    return op(opcode).piece({Piece::Kind::Name, 0, 0, {}, name});
}

// Raises registers_ to n + 1 so that localCount covers the register.
AbcCode& AbcCode::local(AbcOp opcode, std::uint32_t n) {
    registers_ = std::max(registers_, n + 1);
    return op(opcode).u30(n);
}

// The instruction uses both registers, so both count toward registers_.
AbcCode& AbcCode::hasNext2(std::uint32_t objectLocal, std::uint32_t indexLocal) {
    registers_ = std::max({registers_, objectLocal + 1, indexLocal + 1});
    return op(AbcOp::HasNext2).u30(objectLocal).u30(indexLocal);
}

// A Mark takes no bytes unless some branch placed after it targets it; then assemble emits a Label
// opcode there.
AbcCode& AbcCode::label(const std::string& name) { return piece({Piece::Kind::Mark, 0, 0, name}); }

// The three offset bytes are reserved at assembly and patched once every label's position is
// known, so the target may lie before or after.
AbcCode& AbcCode::branch(AbcOp opcode, const std::string& to) {
    return op(opcode).piece({Piece::Kind::Branch, 0, 0, to});
}

// The layout is the default offset, then the case count minus one, then each case offset. For
// example, cases {"a", "b"} write a count field of 1. All of these offsets count from the
// lookupswitch opcode itself.
AbcCode& AbcCode::lookupSwitch(const std::string& otherwise, const std::vector<std::string>& cases) {
    if (cases.empty())
        throw std::logic_error("a lookupswitch has at least one case");
    op(AbcOp::LookupSwitch).piece({Piece::Kind::CaseBranch, 0, 0, otherwise});
    u30(static_cast<std::uint32_t>(cases.size() - 1));
    for (const std::string& to : cases)
        piece({Piece::Kind::CaseBranch, 0, 0, to});
    return *this;
}

// Labels are not renamed, so appending code that reuses a label name makes assemble throw "label
// placed twice".
AbcCode& AbcCode::append(const AbcCode& more) {
    pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
    registers_ = std::max(registers_, more.registers_);
    return *this;
}

// The first pass marks labels that a later branch jumps back to. The second encodes pieces and
// records label offsets and branch fixups. The fixups are patched last, because forward targets
// have no offset until their Mark is reached.
AbcCode::Assembled AbcCode::assemble(AbcBuilder& abc) const {
    // The labels a branch after them goes back to.
    std::set<std::string> placed, backward;
    // A branch seen before its label's Mark is a forward branch and leaves the label out of
    // backward.
    for (const Piece& piece : pieces_) {
        if (piece.kind == Piece::Kind::Mark && !placed.insert(piece.text).second)
            throw std::logic_error("label placed twice: " + piece.text);
        if ((piece.kind == Piece::Kind::Branch || piece.kind == Piece::Kind::CaseBranch) && placed.contains(piece.text))
            backward.insert(piece.text);
    }
    struct Fixup {
        std::size_t at;   // the offset field
        std::size_t from; // where the offset counts from
        std::string to;
    };
    std::vector<Fixup> fixups;
    Assembled out;
    Bytes& code = out.code;
    // Needed because lookupswitch offsets count from the start of the instruction, not from the
    // end of the operand.
    std::size_t instruction = 0; // where the latest instruction starts
    // Every opcode passes through here, so instructions feeds the default maxStack and scopePushes
    // feeds the default maxScopeDepth.
    const auto startInstruction = [&](std::uint8_t opcode) {
        instruction = code.size();
        code.push_back(opcode);
        ++out.instructions;
        if (opcode == static_cast<std::uint8_t>(AbcOp::PushScope) || opcode == static_cast<std::uint8_t>(AbcOp::PushWith))
            ++out.scopePushes;
    };
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Piece::Kind::Opcode: startInstruction(static_cast<std::uint8_t>(piece.number)); break;
        case Piece::Kind::U8: code.push_back(static_cast<std::uint8_t>(piece.number)); break;
        case Piece::Kind::U30: appendU30(code, static_cast<std::uint32_t>(piece.number)); break;
        // Raw S24 operands are caller-supplied offsets and are written at once, with no fixup.
        case Piece::Kind::S24:
            code.resize(code.size() + 3);
            putS24(&code[code.size() - 3], piece.number);
            break;
        // Pool indices are taken now, so assembling a method grows the builder's constant pool.
        case Piece::Kind::Name: appendU30(code, abc.name(*piece.name)); break;
        case Piece::Kind::String: appendU30(code, abc.string(piece.text)); break;
        case Piece::Kind::Int: appendU30(code, abc.integer(static_cast<std::int32_t>(piece.number))); break;
        case Piece::Kind::UInt: appendU30(code, abc.uinteger(static_cast<std::uint32_t>(piece.number))); break;
        case Piece::Kind::Double: appendU30(code, abc.number(piece.real)); break;
        case Piece::Kind::Branch:
        case Piece::Kind::CaseBranch:
            // A plain branch counts from the end of its three-byte field, which is where the next
            // instruction starts. For example, a jump opcode at 10 has its field at 11 to 13, so a
            // label at 20 gives 20 - 14 = 6.
            fixups.push_back({code.size(), piece.kind == Piece::Kind::Branch ? code.size() + 3 : instruction, piece.text});
            code.resize(code.size() + 3);
            break;
        case Piece::Kind::Mark:
            // The offset is recorded before any Label opcode is emitted, so backward branches land
            // on that Label instruction.
            out.labels[piece.text] = static_cast<std::uint32_t>(code.size());
            if (backward.contains(piece.text))
                startInstruction(static_cast<std::uint8_t>(AbcOp::Label));
            break;
        }
    }
    // Positions can be patched only now that every label is known; an undefined label throws from
    // labelOffset.
    for (const Fixup& fixup : fixups)
        putS24(&code[fixup.at], static_cast<std::int64_t>(labelOffset(out, fixup.to)) - static_cast<std::int64_t>(fixup.from));
    out.registers = registers_;
    return out;
}

// Every file this builder writes carries ABC version 46.16 in its header.
AbcBuilder::AbcBuilder() {
    file_.minorVersion = 16;
    file_.majorVersion = 46;
}

std::uint32_t AbcBuilder::string(const std::string& text) {
    return poolEntry(file_.pool.strings, text, std::equal_to<>{});
}

std::uint32_t AbcBuilder::integer(std::int32_t value) { return poolEntry(file_.pool.ints, value, std::equal_to<>{}); }

std::uint32_t AbcBuilder::uinteger(std::uint32_t value) { return poolEntry(file_.pool.uints, value, std::equal_to<>{}); }

// Compares bit patterns rather than using ==, so 0.0 and -0.0 stay separate entries and a NaN
// still matches an identical NaN.
std::uint32_t AbcBuilder::number(double value) {
    return poolEntry(file_.pool.doubles, value, [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

// The name string is interned first, so two namespaces with the same kind and text share one
// entry.
std::uint32_t AbcBuilder::ns(const AbcNamespace& ns) {
    const abc::Namespace entry{ns.kind, string(ns.name)};
    return poolEntry(file_.pool.namespaces, entry,
                     [](const abc::Namespace& a, const abc::Namespace& b) { return a.kind == b.kind && a.name == b.name; });
}

// Members are interned first and compared as an ordered list, so {a, b} and {b, a} become two
// sets.
std::uint32_t AbcBuilder::nsSet(const std::vector<AbcNamespace>& set) {
    std::vector<std::uint32_t> entry;
    for (const AbcNamespace& member : set)
        entry.push_back(ns(member));
    return poolEntry(file_.pool.nsSets, entry, std::equal_to<>{});
}

// Only QName, Multiname and MultinameL kinds, with or without attributes, are supported; any other
// kind throws. A QName must carry exactly one namespace.
std::uint32_t AbcBuilder::name(const AbcName& name) {
    abc::Multiname entry;
    entry.kind = name.kind;
    switch (name.kind) {
    case abc::MultinameKind::QName:
    case abc::MultinameKind::QNameA:
        if (name.namespaces.size() != 1)
            throw std::logic_error("a QName has one namespace: " + name.name);
        entry.ns = ns(name.namespaces.front());
        entry.name = string(name.name);
        break;
    case abc::MultinameKind::Multiname:
    case abc::MultinameKind::MultinameA:
        entry.name = string(name.name);
        entry.nsSet = nsSet(name.namespaces);
        break;
    case abc::MultinameKind::MultinameL:
    case abc::MultinameKind::MultinameLA: entry.nsSet = nsSet(name.namespaces); break;
    default: throw std::logic_error("a kind of name the builder does not write");
    }
    return poolEntry(file_.pool.multinames, entry, [](const abc::Multiname& a, const abc::Multiname& b) {
        return a.kind == b.kind && a.ns == b.ns && a.name == b.name && a.nsSet == b.nsSet;
    });
}

// Integers, doubles and strings become an index into their pool plus the kind byte the trait or
// optional value needs.
abc::ConstantValue AbcBuilder::constant(const AbcConstant& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return {this->integer(*integer), kInt};
    if (const auto* real = std::get_if<double>(&value))
        return {number(*real), kDouble};
    if (const auto* text = std::get_if<std::string>(&value))
        return {string(*text), kUtf8};
    // true, false and null have no table: compilers give them their kind as the index.
    const std::uint8_t kind = std::holds_alternative<bool>(value) ? (std::get<bool>(value) ? kTrue : kFalse) : kNull;
    return {kind, kind};
}

// Slots come first and are numbered 1, 2, ... in order; method traits follow. A slot type string
// is parsed like a qualified name, and an empty one becomes index 0.
std::vector<abc::Trait> AbcBuilder::traits(const std::vector<AbcSlot>& slots, const std::vector<AbcMethodTrait>& methods) {
    std::vector<abc::Trait> made;
    std::uint32_t slotId = 0;
    for (const AbcSlot& slot : slots) {
        abc::Trait trait;
        trait.name = name(slot.name);
        trait.kind = slot.constant ? abc::TraitKind::Const : abc::TraitKind::Slot;
        trait.slot = ++slotId;
        trait.index = slot.type.empty() ? 0 : name(AbcName(slot.type));
        if (slot.value)
            trait.value = constant(*slot.value);
        made.push_back(trait);
    }
    for (const AbcMethodTrait& method : methods) {
        abc::Trait trait;
        trait.name = name(method.name);
        trait.kind = method.kind;
        trait.index = this->method(method.function);
        made.push_back(trait);
    }
    return made;
}

// Declares params parameters with type index 0 and attaches no body. It returns the new method's
// index.
std::uint32_t AbcBuilder::methodWithoutBody(std::uint32_t params) {
    abc::Method method;
    method.paramTypes.assign(params, 0);
    file_.methods.push_back(std::move(method));
    return static_cast<std::uint32_t>(file_.methods.size() - 1);
}

// The method record is pushed before its code is assembled so that its index is fixed. The record
// is reached again through that index to link the body index.
std::uint32_t AbcBuilder::method(const AbcFunction& function) {
    abc::Method method;
    method.paramTypes.assign(function.params, 0);
    method.name = function.name.empty() ? 0 : string(function.name);
    method.flags = function.flags;
    for (const AbcConstant& value : function.optionals)
        method.optionals.push_back(constant(value));
    if (!method.optionals.empty())
        method.flags |= kHasOptional;
    const auto index = static_cast<std::uint32_t>(file_.methods.size());
    file_.methods.push_back(std::move(method));

    const AbcCode::Assembled code = function.code.assemble(*this);
    abc::MethodBody body;
    body.method = index;
    // Each instruction leaves at most one more value than it found: a bound for any code that
    // keeps its stack the same wherever paths meet.
    body.maxStack = function.maxStack.value_or(std::max<std::uint32_t>(code.instructions, 1));
    // Register 0 holds the receiver, then come the parameters, then one register for rest or
    // arguments. For example, two params with NeedRest while code touches register 5 gives max(4,
    // 6) = 6.
    const std::uint32_t restOrArguments = (function.flags & (kAbcNeedRest | kAbcNeedArguments)) ? 1 : 0;
    body.localCount = function.localCount.value_or(std::max(function.params + 1 + restOrArguments, code.registers));
    body.initScopeDepth = function.initScopeDepth.value_or(0);
    // Each PushScope or PushWith is counted as one level deeper, whatever pops come between them.
    body.maxScopeDepth = function.maxScopeDepth.value_or(body.initScopeDepth + code.scopePushes);
    body.code = code.code;
    // Handler ranges and targets are label offsets in the assembled code. Type and variable
    // strings are parsed as qualified names, and an empty one becomes 0.
    for (const AbcHandler& handler : function.handlers) {
        abc::ExceptionHandler made;
        made.from = labelOffset(code, handler.from);
        made.to = labelOffset(code, handler.to);
        made.target = labelOffset(code, handler.target);
        made.type = handler.type.empty() ? 0 : name(AbcName(handler.type));
        made.variable = handler.variable.empty() ? 0 : name(AbcName(handler.variable));
        body.exceptions.push_back(made);
    }
    // The activation slots become the body's traits and are numbered 1, 2, ... like any other
    // slots.
    body.traits = traits(function.activation, {});
    file_.methods[index].body = static_cast<std::uint32_t>(file_.bodies.size());
    file_.bodies.push_back(std::move(body));
    return index;
}

// Builds the instance and class records, then a separate script whose initializer creates the
// class and binds it to its name. Instance, class and protectedNs_ entries are pushed together and
// so share one index.
std::uint32_t AbcBuilder::defineClass(const AbcClass& definition) {
    const AbcName className(definition.name);
    abc::Instance instance;
    instance.name = name(className);
    instance.superName = definition.superName.empty() ? 0 : name(AbcName(definition.superName));
    instance.flags = static_cast<std::uint8_t>(definition.flags | kClassProtectedNs);
    // Compilers name a class's protected namespace after the class: "game:Main".
    const std::string& package = className.namespaces.front().name;
    // For example, "game::Main" gives "game:Main", and a class with an empty package name gives
    // "Main".
    const std::uint32_t protectedNs = ns({kAbcProtectedNamespace, package.empty() ? className.name : package + ":" + className.name});
    AbcFunction constructor = definition.constructor;
    // An empty constructor gets constructorStart().returnVoid(), so every instance has an
    // initializer body.
    if (constructor.code.empty())
        constructor.code.constructorStart().returnVoid();
    instance.initializer = method(constructor);
    instance.traits = traits(definition.slots, definition.methods);

    abc::Class statics;
    AbcFunction staticInitializer = definition.staticInitializer;
    // An empty static initializer becomes code that pushes its receiver as a scope and returns.
    if (staticInitializer.code.empty())
        staticInitializer.code.getLocal(0).pushScope().returnVoid();
    statics.initializer = method(staticInitializer);
    statics.traits = traits(definition.staticSlots, definition.staticMethods);

    const auto index = static_cast<std::uint32_t>(file_.instances.size());
    abc::Trait classTrait;
    classTrait.name = instance.name;
    classTrait.kind = abc::TraitKind::Class;
    // The class trait is slot 1 of the script that defines it, since each class gets its own
    // script.
    classTrait.slot = 1;
    classTrait.index = index;
    file_.instances.push_back(std::move(instance));
    file_.classes.push_back(std::move(statics));
    protectedNs_.push_back(protectedNs);

    // getScopeObject(0) is the global object that initProperty later stores the class into.
    // newClass takes the base class from the stack, null when there is none; a base class is also
    // pushed as a scope while the class is created and popped afterwards.
    AbcCode init;
    init.getLocal(0).pushScope().getScopeObject(0);
    if (definition.superName.empty())
        init.pushNull().newClass(index);
    else
        init.getLex(definition.superName).pushScope().getLex(definition.superName).newClass(index).popScope();
    init.initProperty(className).returnVoid();
    abc::Script script;
    script.initializer = method(init);
    script.traits = {classTrait};
    file_.scripts.push_back(std::move(script));
    return index;
}

std::uint32_t AbcBuilder::script(const AbcFunction& initializer, const std::vector<AbcSlot>& slots,
                                 const std::vector<AbcMethodTrait>& functions) {
    abc::Script script;
    script.initializer = method(initializer);
    script.traits = traits(slots, functions);
    file_.scripts.push_back(std::move(script));
    return static_cast<std::uint32_t>(file_.scripts.size() - 1);
}

// Sections follow in fixed order: version (minor, then major), the seven pool tables, methods,
// metadata, instances, classes, scripts and method bodies. Each pool table writes entries from
// index 1, since entry 0 is implicit.
Bytes AbcBuilder::bytes() const {
    Bytes out;
    appendU16(out, file_.minorVersion);
    appendU16(out, file_.majorVersion);
    const abc::ConstantPool& pool = file_.pool;
    appendTableCount(out, pool.ints.size());
    for (std::size_t i = 1; i < pool.ints.size(); ++i)
        appendS32(out, pool.ints[i]);
    appendTableCount(out, pool.uints.size());
    for (std::size_t i = 1; i < pool.uints.size(); ++i)
        appendU30(out, pool.uints[i]);
    appendTableCount(out, pool.doubles.size());
    for (std::size_t i = 1; i < pool.doubles.size(); ++i)
        appendD64(out, pool.doubles[i]);
    appendTableCount(out, pool.strings.size());
    for (std::size_t i = 1; i < pool.strings.size(); ++i)
        appendText(out, pool.strings[i]);
    appendTableCount(out, pool.namespaces.size());
    for (std::size_t i = 1; i < pool.namespaces.size(); ++i) {
        out.push_back(pool.namespaces[i].kind);
        appendU30(out, pool.namespaces[i].name);
    }
    appendTableCount(out, pool.nsSets.size());
    for (std::size_t i = 1; i < pool.nsSets.size(); ++i) {
        appendU30(out, static_cast<std::uint32_t>(pool.nsSets[i].size()));
        for (std::uint32_t member : pool.nsSets[i])
            appendU30(out, member);
    }
    appendTableCount(out, pool.multinames.size());
    for (std::size_t i = 1; i < pool.multinames.size(); ++i)
        appendMultiname(out, pool.multinames[i]);

    // For each method the order is parameter count, return type, parameter types, name and flags;
    // optional values follow only when kHasOptional is set.
    appendU30(out, static_cast<std::uint32_t>(file_.methods.size()));
    for (const abc::Method& method : file_.methods) {
        appendU30(out, static_cast<std::uint32_t>(method.paramTypes.size()));
        appendU30(out, method.returnType);
        for (std::uint32_t type : method.paramTypes)
            appendU30(out, type);
        appendU30(out, method.name);
        out.push_back(method.flags);
        if (method.flags & kHasOptional) {
            appendU30(out, static_cast<std::uint32_t>(method.optionals.size()));
            for (const abc::ConstantValue& value : method.optionals) {
                appendU30(out, value.index);
                out.push_back(value.kind);
            }
        }
    }
    appendU30(out, 0); // no metadata
    appendU30(out, static_cast<std::uint32_t>(file_.instances.size()));
    for (std::size_t i = 0; i < file_.instances.size(); ++i) {
        const abc::Instance& instance = file_.instances[i];
        appendU30(out, instance.name);
        appendU30(out, instance.superName);
        out.push_back(instance.flags);
        if (instance.flags & kClassProtectedNs)
            appendU30(out, protectedNs_[i]);
        appendU30(out, static_cast<std::uint32_t>(instance.interfaces.size()));
        for (std::uint32_t face : instance.interfaces)
            appendU30(out, face);
        appendU30(out, instance.initializer);
        appendTraits(out, instance.traits);
    }
    // No class count is written; the reader takes it from the instance count, which is why
    // instances and classes are pushed in pairs.
    for (const abc::Class& statics : file_.classes) {
        appendU30(out, statics.initializer);
        appendTraits(out, statics.traits);
    }
    appendU30(out, static_cast<std::uint32_t>(file_.scripts.size()));
    for (const abc::Script& script : file_.scripts) {
        appendU30(out, script.initializer);
        appendTraits(out, script.traits);
    }
    appendU30(out, static_cast<std::uint32_t>(file_.bodies.size()));
    for (const abc::MethodBody& body : file_.bodies) {
        appendU30(out, body.method);
        appendU30(out, body.maxStack);
        appendU30(out, body.localCount);
        appendU30(out, body.initScopeDepth);
        appendU30(out, body.maxScopeDepth);
        appendU30(out, static_cast<std::uint32_t>(body.code.size()));
        appendBytes(out, body.code);
        // Each handler is five u30 fields: from, to, target, type and variable name.
        appendU30(out, static_cast<std::uint32_t>(body.exceptions.size()));
        for (const abc::ExceptionHandler& handler : body.exceptions)
            for (std::uint32_t field : {handler.from, handler.to, handler.target, handler.type, handler.variable})
                appendU30(out, field);
        appendTraits(out, body.traits);
    }
    return out;
}

// The tag body is a 32-bit flags word, 1 when lazy, then the name with a zero terminator, then the
// ABC bytes.
Bytes doAbcTag(const Bytes& abc, bool lazy, const std::string& name) {
    Bytes body;
    appendU32(body, lazy ? 1 : 0);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    appendBytes(body, abc);
    return tag(SwfTag::DoAbc, body);
}

// Pairs each character id with a class name, written in the form namesTag produces.
Bytes symbolClassTag(const std::vector<std::pair<std::uint16_t, std::string>>& classes) {
    return namesTag(SwfTag::SymbolClass, classes);
}

} // namespace tovarel::testing
