// Writes ActionScript 3 bytecode (ABC data) for test movies: a constant pool filled by name,
// methods whose code names what it reaches, classes with the scripts that define them as
// compilers do, and the DoABC and SymbolClass tags that carry them into a movie.
#pragma once

#include "script/abc_file.h"
#include "tests/support/swf_builder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tovarel::testing {

// Every opcode, as the machine numbers them.
enum class AbcOp : std::uint8_t {
    Bkpt = 0x01, Nop = 0x02, Throw = 0x03, GetSuper = 0x04, SetSuper = 0x05, Dxns = 0x06, DxnsLate = 0x07,
    Kill = 0x08, Label = 0x09, IfNlt = 0x0C, IfNle = 0x0D, IfNgt = 0x0E, IfNge = 0x0F, Jump = 0x10,
    IfTrue = 0x11, IfFalse = 0x12, IfEq = 0x13, IfNe = 0x14, IfLt = 0x15, IfLe = 0x16, IfGt = 0x17, IfGe = 0x18,
    IfStrictEq = 0x19, IfStrictNe = 0x1A, LookupSwitch = 0x1B, PushWith = 0x1C, PopScope = 0x1D,
    NextName = 0x1E, HasNext = 0x1F, PushNull = 0x20, PushUndefined = 0x21, NextValue = 0x23,
    PushByte = 0x24, PushShort = 0x25, PushTrue = 0x26, PushFalse = 0x27, PushNaN = 0x28, Pop = 0x29,
    Dup = 0x2A, Swap = 0x2B, PushString = 0x2C, PushInt = 0x2D, PushUInt = 0x2E, PushDouble = 0x2F,
    PushScope = 0x30, PushNamespace = 0x31, HasNext2 = 0x32, NewFunction = 0x40, Call = 0x41,
    Construct = 0x42, CallMethod = 0x43, CallStatic = 0x44, CallSuper = 0x45, CallProperty = 0x46,
    ReturnVoid = 0x47, ReturnValue = 0x48, ConstructSuper = 0x49, ConstructProp = 0x4A, CallPropLex = 0x4C,
    CallSuperVoid = 0x4E, CallPropVoid = 0x4F, ApplyType = 0x53, NewObject = 0x55, NewArray = 0x56,
    NewActivation = 0x57, NewClass = 0x58, GetDescendants = 0x59, NewCatch = 0x5A, FindPropStrict = 0x5D,
    FindProperty = 0x5E, FindDef = 0x5F, GetLex = 0x60, SetProperty = 0x61, GetLocal = 0x62, SetLocal = 0x63,
    GetGlobalScope = 0x64, GetScopeObject = 0x65, GetProperty = 0x66, InitProperty = 0x68,
    DeleteProperty = 0x6A, GetSlot = 0x6C, SetSlot = 0x6D, GetGlobalSlot = 0x6E, SetGlobalSlot = 0x6F,
    ConvertS = 0x70, ConvertI = 0x73, ConvertU = 0x74, ConvertD = 0x75, ConvertB = 0x76, ConvertO = 0x77,
    Coerce = 0x80, CoerceB = 0x81, CoerceA = 0x82, CoerceI = 0x83, CoerceD = 0x84, CoerceS = 0x85,
    AsType = 0x86, AsTypeLate = 0x87, CoerceU = 0x88, CoerceO = 0x89, Negate = 0x90, Increment = 0x91,
    IncLocal = 0x92, Decrement = 0x93, DecLocal = 0x94, TypeOf = 0x95, Not = 0x96, BitNot = 0x97,
    Add = 0xA0, Subtract = 0xA1, Multiply = 0xA2, Divide = 0xA3, Modulo = 0xA4, LShift = 0xA5, RShift = 0xA6,
    URShift = 0xA7, BitAnd = 0xA8, BitOr = 0xA9, BitXor = 0xAA, Equals = 0xAB, StrictEquals = 0xAC,
    LessThan = 0xAD, LessEquals = 0xAE, GreaterThan = 0xAF, GreaterEquals = 0xB0, InstanceOf = 0xB1,
    IsType = 0xB2, IsTypeLate = 0xB3, In = 0xB4, IncrementI = 0xC0, DecrementI = 0xC1, IncLocalI = 0xC2,
    DecLocalI = 0xC3, NegateI = 0xC4, AddI = 0xC5, SubtractI = 0xC6, MultiplyI = 0xC7, GetLocal0 = 0xD0,
    SetLocal0 = 0xD4, Debug = 0xEF, DebugLine = 0xF0, DebugFile = 0xF1, BkptLine = 0xF2, Timestamp = 0xF3,
};

// Namespace kinds.
inline constexpr std::uint8_t kAbcPrivateNs = 0x05;
inline constexpr std::uint8_t kAbcNamespace = 0x08;
inline constexpr std::uint8_t kAbcPackageNamespace = 0x16;
inline constexpr std::uint8_t kAbcPackageInternalNs = 0x17;
inline constexpr std::uint8_t kAbcProtectedNamespace = 0x18;
inline constexpr std::uint8_t kAbcStaticProtectedNs = 0x1A;

// Method flags a test sets (the builder sets the flag for optional parameters itself).
inline constexpr std::uint8_t kAbcNeedArguments = 0x01;
inline constexpr std::uint8_t kAbcNeedActivation = 0x02;
inline constexpr std::uint8_t kAbcNeedRest = 0x04;

// Class flags.
inline constexpr std::uint8_t kAbcClassSealed = 0x01;
inline constexpr std::uint8_t kAbcClassFinal = 0x02;

struct AbcNamespace {
    std::uint8_t kind = kAbcPackageNamespace;
    std::string name{};

    bool operator==(const AbcNamespace&) const = default;
};

// A name as code refers to it. "flash.media::Sound" is Sound in the package flash.media and a
// plain "play" is play in the public package "": a QName either way.
struct AbcName {
    AbcName(const char* qualified) : AbcName(std::string(qualified)) {}
    AbcName(const std::string& qualified);
    // The name in another kind of namespace (a private or protected member).
    static AbcName in(AbcNamespace ns, std::string name);
    // The name in whichever of the namespaces holds it (a Multiname), as compilers refer to
    // most properties and classes.
    static AbcName inAny(std::string name, std::vector<AbcNamespace> namespaces);
    // A name the code takes from the stack when it runs (a MultinameL), as in o[key].
    static AbcName late(std::vector<AbcNamespace> namespaces = {AbcNamespace{}});

    abc::MultinameKind kind = abc::MultinameKind::QName;
    std::string name;
    std::vector<AbcNamespace> namespaces; // QName: the one; Multiname(L): the set
};

// A constant: a slot's first value, an optional parameter's default.
using AbcConstant = std::variant<std::int32_t, double, std::string, bool, std::nullptr_t>;

class AbcBuilder;

// One method's code. Names, strings and numbers stay as written until the builder takes the
// code into its pool (AbcBuilder::method); jumps go to labels placed before or after them.
class AbcCode {
public:
    // Raw pieces, for code no compiler would write.
    AbcCode& op(AbcOp opcode) { return op(static_cast<std::uint8_t>(opcode)); }
    AbcCode& op(std::uint8_t opcode);
    AbcCode& u8(std::uint8_t value);
    AbcCode& u30(std::uint32_t value);
    AbcCode& s24(std::int32_t value);

    // Registers (getlocal0 to getlocal3 and setlocal0 to setlocal3 where they fit) and the stack.
    AbcCode& getLocal(std::uint32_t n);
    AbcCode& setLocal(std::uint32_t n);
    AbcCode& kill(std::uint32_t n) { return local(AbcOp::Kill, n); }
    AbcCode& incLocal(std::uint32_t n) { return local(AbcOp::IncLocal, n); }
    AbcCode& incLocalI(std::uint32_t n) { return local(AbcOp::IncLocalI, n); }
    AbcCode& decLocalI(std::uint32_t n) { return local(AbcOp::DecLocalI, n); }
    AbcCode& pushByte(std::int8_t value);
    AbcCode& pushShort(std::int16_t value);
    AbcCode& pushInt(std::int32_t value);
    AbcCode& pushUInt(std::uint32_t value);
    AbcCode& pushDouble(double value);
    AbcCode& pushString(const std::string& text);
    AbcCode& pushTrue() { return op(AbcOp::PushTrue); }
    AbcCode& pushFalse() { return op(AbcOp::PushFalse); }
    AbcCode& pushNull() { return op(AbcOp::PushNull); }
    AbcCode& pushUndefined() { return op(AbcOp::PushUndefined); }
    AbcCode& pushNaN() { return op(AbcOp::PushNaN); }
    AbcCode& pop() { return op(AbcOp::Pop); }
    AbcCode& dup() { return op(AbcOp::Dup); }
    AbcCode& swap() { return op(AbcOp::Swap); }

    // Scopes.
    AbcCode& pushScope() { return op(AbcOp::PushScope); }
    AbcCode& popScope() { return op(AbcOp::PopScope); }
    AbcCode& pushWith() { return op(AbcOp::PushWith); }
    AbcCode& getGlobalScope() { return op(AbcOp::GetGlobalScope); }
    AbcCode& getScopeObject(std::uint8_t index) { return op(AbcOp::GetScopeObject).u8(index); }
    AbcCode& newActivation() { return op(AbcOp::NewActivation); }

    // Properties.
    AbcCode& findPropStrict(const AbcName& name) { return named(AbcOp::FindPropStrict, name); }
    AbcCode& findProperty(const AbcName& name) { return named(AbcOp::FindProperty, name); }
    AbcCode& getLex(const AbcName& name) { return named(AbcOp::GetLex, name); }
    AbcCode& getProperty(const AbcName& name) { return named(AbcOp::GetProperty, name); }
    AbcCode& setProperty(const AbcName& name) { return named(AbcOp::SetProperty, name); }
    AbcCode& initProperty(const AbcName& name) { return named(AbcOp::InitProperty, name); }
    AbcCode& deleteProperty(const AbcName& name) { return named(AbcOp::DeleteProperty, name); }
    AbcCode& getSuper(const AbcName& name) { return named(AbcOp::GetSuper, name); }
    AbcCode& setSuper(const AbcName& name) { return named(AbcOp::SetSuper, name); }
    AbcCode& getSlot(std::uint32_t slot) { return op(AbcOp::GetSlot).u30(slot); }
    AbcCode& setSlot(std::uint32_t slot) { return op(AbcOp::SetSlot).u30(slot); }
    AbcCode& getGlobalSlot(std::uint32_t slot) { return op(AbcOp::GetGlobalSlot).u30(slot); }
    AbcCode& setGlobalSlot(std::uint32_t slot) { return op(AbcOp::SetGlobalSlot).u30(slot); }

    // Calls; `argc` arguments lie on the stack above the receiver or function.
    AbcCode& callProperty(const AbcName& name, std::uint32_t argc) { return named(AbcOp::CallProperty, name).u30(argc); }
    AbcCode& callPropVoid(const AbcName& name, std::uint32_t argc) { return named(AbcOp::CallPropVoid, name).u30(argc); }
    AbcCode& callPropLex(const AbcName& name, std::uint32_t argc) { return named(AbcOp::CallPropLex, name).u30(argc); }
    AbcCode& callSuper(const AbcName& name, std::uint32_t argc) { return named(AbcOp::CallSuper, name).u30(argc); }
    AbcCode& callSuperVoid(const AbcName& name, std::uint32_t argc) { return named(AbcOp::CallSuperVoid, name).u30(argc); }
    AbcCode& constructProp(const AbcName& name, std::uint32_t argc) { return named(AbcOp::ConstructProp, name).u30(argc); }
    AbcCode& construct(std::uint32_t argc) { return op(AbcOp::Construct).u30(argc); }
    AbcCode& constructSuper(std::uint32_t argc) { return op(AbcOp::ConstructSuper).u30(argc); }
    AbcCode& call(std::uint32_t argc) { return op(AbcOp::Call).u30(argc); }
    AbcCode& callMethod(std::uint32_t dispatchId, std::uint32_t argc) { return op(AbcOp::CallMethod).u30(dispatchId).u30(argc); }
    AbcCode& callStatic(std::uint32_t method, std::uint32_t argc) { return op(AbcOp::CallStatic).u30(method).u30(argc); }

    // Objects made: a closure of a method (an index from AbcBuilder::method), an object of `pairs`
    // name-value pairs, an array, a class (as a script's initializer makes it), a catch scope.
    AbcCode& newFunction(std::uint32_t method) { return op(AbcOp::NewFunction).u30(method); }
    AbcCode& newObject(std::uint32_t pairs) { return op(AbcOp::NewObject).u30(pairs); }
    AbcCode& newArray(std::uint32_t count) { return op(AbcOp::NewArray).u30(count); }
    AbcCode& newClass(std::uint32_t index) { return op(AbcOp::NewClass).u30(index); }
    AbcCode& newCatch(std::uint32_t handler) { return op(AbcOp::NewCatch).u30(handler); }

    // Operators.
    AbcCode& add() { return op(AbcOp::Add); }
    AbcCode& subtract() { return op(AbcOp::Subtract); }
    AbcCode& multiply() { return op(AbcOp::Multiply); }
    AbcCode& divide() { return op(AbcOp::Divide); }
    AbcCode& modulo() { return op(AbcOp::Modulo); }
    AbcCode& negate() { return op(AbcOp::Negate); }
    AbcCode& increment() { return op(AbcOp::Increment); }
    AbcCode& decrement() { return op(AbcOp::Decrement); }
    AbcCode& incrementI() { return op(AbcOp::IncrementI); }
    AbcCode& decrementI() { return op(AbcOp::DecrementI); }
    AbcCode& addI() { return op(AbcOp::AddI); }
    AbcCode& bitAnd() { return op(AbcOp::BitAnd); }
    AbcCode& bitOr() { return op(AbcOp::BitOr); }
    AbcCode& equals() { return op(AbcOp::Equals); }
    AbcCode& strictEquals() { return op(AbcOp::StrictEquals); }
    AbcCode& lessThan() { return op(AbcOp::LessThan); }
    AbcCode& lessEquals() { return op(AbcOp::LessEquals); }
    AbcCode& greaterThan() { return op(AbcOp::GreaterThan); }
    AbcCode& greaterEquals() { return op(AbcOp::GreaterEquals); }
    AbcCode& not_() { return op(AbcOp::Not); }
    AbcCode& typeOf() { return op(AbcOp::TypeOf); }
    AbcCode& instanceOf() { return op(AbcOp::InstanceOf); }
    AbcCode& in_() { return op(AbcOp::In); }

    // Types.
    AbcCode& coerce(const AbcName& type) { return named(AbcOp::Coerce, type); }
    AbcCode& asType(const AbcName& type) { return named(AbcOp::AsType, type); }
    AbcCode& isType(const AbcName& type) { return named(AbcOp::IsType, type); }
    AbcCode& coerceA() { return op(AbcOp::CoerceA); }
    AbcCode& coerceS() { return op(AbcOp::CoerceS); }
    AbcCode& convertI() { return op(AbcOp::ConvertI); }
    AbcCode& convertU() { return op(AbcOp::ConvertU); }
    AbcCode& convertD() { return op(AbcOp::ConvertD); }
    AbcCode& convertB() { return op(AbcOp::ConvertB); }
    AbcCode& convertS() { return op(AbcOp::ConvertS); }

    // for (name in o) and for each (value in o) over the object in one register and the index in
    // another.
    AbcCode& hasNext2(std::uint32_t objectLocal, std::uint32_t indexLocal);
    AbcCode& nextName() { return op(AbcOp::NextName); }
    AbcCode& nextValue() { return op(AbcOp::NextValue); }

    // Flow. A label that a later branch goes back to is a `label` instruction, as compilers
    // write it; one reached only forwards is just a place. Branch offsets count from the end of
    // the branch; a lookupswitch's from its start.
    AbcCode& label(const std::string& name);
    AbcCode& jump(const std::string& to) { return branch(AbcOp::Jump, to); }
    AbcCode& ifTrue(const std::string& to) { return branch(AbcOp::IfTrue, to); }
    AbcCode& ifFalse(const std::string& to) { return branch(AbcOp::IfFalse, to); }
    AbcCode& ifEq(const std::string& to) { return branch(AbcOp::IfEq, to); }
    AbcCode& ifNe(const std::string& to) { return branch(AbcOp::IfNe, to); }
    AbcCode& ifLt(const std::string& to) { return branch(AbcOp::IfLt, to); }
    AbcCode& ifLe(const std::string& to) { return branch(AbcOp::IfLe, to); }
    AbcCode& ifGt(const std::string& to) { return branch(AbcOp::IfGt, to); }
    AbcCode& ifGe(const std::string& to) { return branch(AbcOp::IfGe, to); }
    AbcCode& ifStrictEq(const std::string& to) { return branch(AbcOp::IfStrictEq, to); }
    AbcCode& ifStrictNe(const std::string& to) { return branch(AbcOp::IfStrictNe, to); }
    AbcCode& ifNlt(const std::string& to) { return branch(AbcOp::IfNlt, to); }
    AbcCode& ifNle(const std::string& to) { return branch(AbcOp::IfNle, to); }
    AbcCode& ifNgt(const std::string& to) { return branch(AbcOp::IfNgt, to); }
    AbcCode& ifNge(const std::string& to) { return branch(AbcOp::IfNge, to); }
    AbcCode& lookupSwitch(const std::string& otherwise, const std::vector<std::string>& cases);
    AbcCode& returnVoid() { return op(AbcOp::ReturnVoid); }
    AbcCode& returnValue() { return op(AbcOp::ReturnValue); }
    AbcCode& throw_() { return op(AbcOp::Throw); }

    // What debug builds carry: line numbers and the source file.
    AbcCode& debugLine(std::uint32_t line) { return op(AbcOp::DebugLine).u30(line); }
    AbcCode& debugFile(const std::string& path);

    // Idioms: the start of every constructor (getlocal0 pushscope getlocal0 constructsuper 0).
    AbcCode& constructorStart() { return getLocal(0).pushScope().getLocal(0).constructSuper(0); }
    // Another piece of code after this one (its labels and branches kept).
    AbcCode& append(const AbcCode& more);

    bool empty() const { return pieces_.empty(); }

    // The bytes, names and constants resolved through `abc`'s pool, with what the method body
    // records of them.
    struct Assembled {
        Bytes code;
        std::map<std::string, std::uint32_t> labels; // offsets
        std::uint32_t instructions = 0;
        std::uint32_t scopePushes = 0;
        std::uint32_t registers = 0; // the highest register named, plus one
    };
    Assembled assemble(AbcBuilder& abc) const;

private:
    struct Piece {
        enum class Kind : std::uint8_t { Opcode, U8, U30, S24, Name, String, Int, UInt, Double, Branch, CaseBranch, Mark };
        Kind kind = Kind::Opcode;
        std::int64_t number = 0; // Opcode, U8, U30, S24, Int, UInt
        double real = 0;         // Double
        std::string text{};      // String; Branch, CaseBranch, Mark: the label
        std::optional<AbcName> name{};
    };

    AbcCode& piece(Piece piece);
    AbcCode& named(AbcOp opcode, const AbcName& name);
    AbcCode& local(AbcOp opcode, std::uint32_t n);
    AbcCode& branch(AbcOp opcode, const std::string& to);

    std::vector<Piece> pieces_;
    std::uint32_t registers_ = 0;
};

// A slot of an object, a class, a script or an activation: slot ids count from 1 in the order
// the slots are given.
struct AbcSlot {
    AbcName name{""};
    std::optional<AbcConstant> value{}; // none: the default of its type
    std::string type{};                 // "" for any
    bool constant = false;
};

// An exception handler over the code from one label to another, jumping to a third.
struct AbcHandler {
    std::string from{}, to{}, target{};
    std::string type{};     // the class caught; "" for any
    std::string variable{}; // the catch variable's name; "" for none
};

// A method: its code, its parameters (each of any type) and what its body needs.
struct AbcFunction {
    AbcFunction(AbcCode body = {}, std::uint32_t paramCount = 0) : code(std::move(body)), params(paramCount) {}

    AbcCode code;
    std::uint32_t params = 0;
    std::vector<AbcConstant> optionals; // defaults of the last parameters
    std::uint8_t flags = 0;             // kAbcNeedActivation, kAbcNeedRest, kAbcNeedArguments
    std::string name;                   // as compilers record it
    std::vector<AbcSlot> activation;    // the slots of its activation (newactivation)
    std::vector<AbcHandler> handlers;
    // The body's bounds; left out, they are worked out from the code, generously.
    std::optional<std::uint32_t> maxStack, localCount, initScopeDepth, maxScopeDepth;
};

// A method of a class or a script, by name: a method, getter, setter or function trait.
struct AbcMethodTrait {
    AbcName name{""};
    AbcFunction function{};
    abc::TraitKind kind = abc::TraitKind::Method;
};

// A class and what compilers write for it.
struct AbcClass {
    std::string name{};               // "Main" or "game::Main"
    std::string superName = "Object"; // "flash.display::MovieClip"; "" for none
    AbcFunction constructor{};        // no code: constructorStart() then returnvoid
    std::vector<AbcMethodTrait> methods{};
    std::vector<AbcSlot> slots{};
    std::vector<AbcMethodTrait> staticMethods{};
    std::vector<AbcSlot> staticSlots{};
    AbcFunction staticInitializer{}; // no code: getlocal0 pushscope returnvoid
    std::uint8_t flags = kAbcClassSealed;
};

// An ABC file being built: the constant pool (entries written once however often named), the
// methods with their bodies, classes and scripts.
class AbcBuilder {
public:
    AbcBuilder();

    // Pool entries: their indexes.
    std::uint32_t string(const std::string& text);
    std::uint32_t integer(std::int32_t value);
    std::uint32_t uinteger(std::uint32_t value);
    std::uint32_t number(double value);
    std::uint32_t ns(const AbcNamespace& ns);
    std::uint32_t nsSet(const std::vector<AbcNamespace>& set);
    std::uint32_t name(const AbcName& name);

    // A method with its body; its index.
    std::uint32_t method(const AbcFunction& function);
    std::uint32_t method(const AbcCode& code, std::uint32_t params = 0) { return method(AbcFunction(code, params)); }
    // A method without a body, as a native one or an interface's is.
    std::uint32_t methodWithoutBody(std::uint32_t params = 0);

    // A class, and the script that defines it as compilers write one for a class in a file of its
    // own: getlocal0 pushscope, getscopeobject 0, getlex <super> pushscope, getlex <super>,
    // newclass, popscope, initproperty <name>, returnvoid; a Class trait in the script's traits.
    // The class's index.
    std::uint32_t defineClass(const AbcClass& definition);
    // A script of top-level code with its slots and functions; its index.
    std::uint32_t script(const AbcFunction& initializer, const std::vector<AbcSlot>& slots = {},
                         const std::vector<AbcMethodTrait>& functions = {});

    // The whole ABC file (version 46.16).
    Bytes bytes() const;

private:
    abc::ConstantValue constant(const AbcConstant& value);
    std::vector<abc::Trait> traits(const std::vector<AbcSlot>& slots, const std::vector<AbcMethodTrait>& methods);

    abc::AbcFile file_;
    std::vector<std::uint32_t> protectedNs_; // by class
};

// DoABC: flags (1: lazily initialized), a name, the ABC data.
Bytes doAbcTag(const Bytes& abc, bool lazy = true, const std::string& name = "");
// SymbolClass binding characters to class names ("Main" for id 0, the document class).
Bytes symbolClassTag(const std::vector<std::pair<std::uint16_t, std::string>>& classes);

} // namespace tovarel::testing
