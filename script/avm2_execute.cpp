// The ActionScript 3 machine's instructions: a method body run through a bounded reader of its
// code, every operand checked against the file's tables before use.
#include "core/bit_reader.h"
#include "script/avm2_frame.h"
#include "script/avm2_player.h"

#include <cmath>
#include <cstdlib>

namespace tovarel::avm2 {
namespace {

// Method flags.
constexpr std::uint8_t kNeedArguments = 0x01;
constexpr std::uint8_t kNeedRest = 0x04;

// This caps a method's locals and the depth of its scope stack.
constexpr std::size_t kMostLocals = 1 << 16;

// Operand kinds and instruction numbers, as the format has them.
enum Op : std::uint8_t {
    // Instructions with no name here are matched by number in the switch: nop, bkpt, GetLocal1 and
    // 2, SetLocal1 and 2, and the domain-memory range.
    Throw = 0x03, GetSuper = 0x04, SetSuper = 0x05, Dxns = 0x06, DxnsLate = 0x07, Kill = 0x08, Label = 0x09,
    IfNlt = 0x0C, IfNle = 0x0D, IfNgt = 0x0E, IfNge = 0x0F, Jump = 0x10, IfTrue = 0x11, IfFalse = 0x12, IfEq = 0x13,
    IfNe = 0x14, IfLt = 0x15, IfLe = 0x16, IfGt = 0x17, IfGe = 0x18, IfStrictEq = 0x19, IfStrictNe = 0x1A,
    LookupSwitch = 0x1B, PushWith = 0x1C, PopScope = 0x1D, NextName = 0x1E, HasNext = 0x1F, PushNull = 0x20,
    PushUndefined = 0x21, NextValue = 0x23, PushByte = 0x24, PushShort = 0x25, PushTrue = 0x26, PushFalse = 0x27,
    PushNaN = 0x28, Pop = 0x29, Dup = 0x2A, Swap = 0x2B, PushString = 0x2C, PushInt = 0x2D, PushUint = 0x2E,
    PushDouble = 0x2F, PushScope = 0x30, PushNamespace = 0x31, HasNext2 = 0x32, NewFunction = 0x40, Call = 0x41,
    Construct = 0x42, CallMethod = 0x43, CallStatic = 0x44, CallSuper = 0x45, CallProperty = 0x46, ReturnVoid = 0x47,
    ReturnValue = 0x48, ConstructSuper = 0x49, ConstructProp = 0x4A, CallPropLex = 0x4C, CallSuperVoid = 0x4E,
    CallPropVoid = 0x4F, Sxi1 = 0x50, Sxi8 = 0x51, Sxi16 = 0x52, ApplyType = 0x53, NewObject = 0x55, NewArray = 0x56,
    NewActivation = 0x57, NewClass = 0x58, GetDescendants = 0x59, NewCatch = 0x5A, FindPropStrict = 0x5D,
    FindProperty = 0x5E, FindDef = 0x5F, GetLex = 0x60, SetProperty = 0x61, GetLocal = 0x62, SetLocal = 0x63,
    GetGlobalScope = 0x64, GetScopeObject = 0x65, GetProperty = 0x66, GetOuterScope = 0x67, InitProperty = 0x68,
    DeleteProperty = 0x6A, GetSlot = 0x6C, SetSlot = 0x6D, GetGlobalSlot = 0x6E, SetGlobalSlot = 0x6F,
    ConvertS = 0x70, EscXElem = 0x71, EscXAttr = 0x72, ConvertI = 0x73, ConvertU = 0x74, ConvertD = 0x75,
    ConvertB = 0x76, ConvertO = 0x77, CheckFilter = 0x78, Coerce = 0x80, CoerceB = 0x81, CoerceA = 0x82,
    CoerceI = 0x83, CoerceD = 0x84, CoerceS = 0x85, AsType = 0x86, AsTypeLate = 0x87, CoerceU = 0x88, CoerceO = 0x89,
    Negate = 0x90, Increment = 0x91, IncLocal = 0x92, Decrement = 0x93, DecLocal = 0x94, TypeOf = 0x95, Not = 0x96,
    BitNot = 0x97, Add = 0xA0, Subtract = 0xA1, Multiply = 0xA2, Divide = 0xA3, Modulo = 0xA4, LShift = 0xA5,
    RShift = 0xA6, URShift = 0xA7, BitAnd = 0xA8, BitOr = 0xA9, BitXor = 0xAA, Equals = 0xAB, StrictEquals = 0xAC,
    LessThan = 0xAD, LessEquals = 0xAE, GreaterThan = 0xAF, GreaterEquals = 0xB0, InstanceOf = 0xB1, IsType = 0xB2,
    IsTypeLate = 0xB3, In = 0xB4, IncrementI = 0xC0, DecrementI = 0xC1, IncLocalI = 0xC2, DecLocalI = 0xC3,
    NegateI = 0xC4, AddI = 0xC5, SubtractI = 0xC6, MultiplyI = 0xC7, GetLocal0 = 0xD0, GetLocal3 = 0xD3,
    SetLocal0 = 0xD4, SetLocal3 = 0xD7, Debug = 0xEF, DebugLine = 0xF0, DebugFile = 0xF1, BkptLine = 0xF2,
    Timestamp = 0xF3,
};

// This reads three bytes, low byte first, and sign-extends the 24-bit value. FF FF FF gives -1,
// and 00 00 80 gives -8388608.
std::int32_t readS24(BitReader& code) {
    const std::uint32_t low = code.readU8();
    const std::uint32_t mid = code.readU8();
    const std::uint32_t high = code.readU8();
    const std::uint32_t value = low | mid << 8 | high << 16;
    return static_cast<std::int32_t>(value << 8) >> 8;
}

std::int32_t toInt(double number) { return avm1::toInt32(number); }
// This takes the int32 bits as unsigned, so -1 gives 4294967295.
std::uint32_t toUint(double number) { return static_cast<std::uint32_t>(avm1::toInt32(number)); }

Value numberValue(double number) { return Value::of(number); }

} // namespace

// A built-in function runs before any depth or abort check. A bound receiver replaces the one
// passed. A bytecode call returns undefined when too deep, when the turn has aborted, when an
// exception is pending, or when its file, method or body index is out of range.
Value Avm2Scripts::invoke(const Callable& function, const Value& self, std::vector<Value> args) {
    if (function.builtin != Builtin::None) {
        const Value receiver = function.self.value_or(self);
        return callBuiltin(function.builtin, receiver, args);
    }
    if (depth_ >= limits_.callDepth)
        notUnderstood("calls within calls deeper than a script may go");
    if (aborted_ || thrown_ || depth_ >= limits_.callDepth || function.abc >= abcs_.size())
        return {};
    const abc::AbcFile& file = abcs_[function.abc];
    if (function.method >= file.methods.size() || !file.methods[function.method].body ||
        *file.methods[function.method].body >= file.bodies.size())
        return {};
    const abc::Method& method = file.methods[function.method];
    const abc::MethodBody& body = file.bodies[*method.body];
    const std::size_t params = method.paramTypes.size();
    // Local 0 holds the receiver and locals 1 to params hold the arguments. Local params+1 holds
    // the rest array or `arguments`, hence params + 2.
    if (body.localCount > kMostLocals || params + 2 > kMostLocals)
        return {};
    Frame frame;
    frame.abc = function.abc;
    frame.bodyIndex = *method.body;
    frame.body = &body;
    frame.outer = &function.scopes;
    frame.owner = function.owner;
    frame.locals.resize(std::max<std::size_t>(body.localCount, params + 2));
    frame.locals[0] = function.self.value_or(self);
    // Parameters not passed take their defaults (the last ones may have them).
    const std::size_t firstOptional = params - std::min(params, method.optionals.size());
    for (std::size_t i = 0; i < params; ++i) {
        if (i < args.size())
            frame.locals[i + 1] = args[i];
        else if (i >= firstOptional)
            frame.locals[i + 1] = constant(function.abc, method.optionals[i - firstOptional]);
    }
    // Rest is checked first, so a method with both flags gets only the arguments past its
    // parameters.
    if (method.flags & kNeedRest)
        frame.locals[params + 1] = newArray(args.size() > params ? std::vector<Value>(args.begin() + static_cast<std::ptrdiff_t>(params), args.end())
                                                                  : std::vector<Value>{});
    else if (method.flags & kNeedArguments)
        frame.locals[params + 1] = newArray(args);
    ++depth_;
    const Value result = run(frame);
    --depth_;
    return result;
}

// A tenth of the movie's steps is kept for the sounds' own listeners, so that a game that spends
// the rest still chains its music.
std::uint64_t Avm2Scripts::movieSteps() const {
    // With 1,000,000 steps per movie, ordinary turns stop at 900,000. A sound turn may go on to
    // the full 1,000,000.
    return soundTurn_ ? limits_.stepsPerMovie : limits_.stepsPerMovie - limits_.stepsPerMovie / 10;
}

// The result stays undefined unless a ReturnValue sets it.
Value Avm2Scripts::run(Frame& frame) {
    std::size_t pc = 0;
    Value result;
    while (step(frame, pc, result)) {
    }
    return result;
}

// Looks for a handler of the method around `at` for the exception on its way out: the stack and
// scopes are cleared and the exception pushed, as the handler expects.
bool Avm2Scripts::catchHere(Frame& frame, std::size_t at, std::size_t& pc) {
    // Handlers are tried in order. The first whose [from, to) range covers `at` and whose target
    // lies inside the code takes the exception, whatever its type. If none matches, the method
    // ends with `thrown_` still set, and the caller's own step looks for a handler around its
    // call.
    for (const abc::ExceptionHandler& handler : frame.body->exceptions) {
        if (at < handler.from || at >= handler.to || handler.target >= frame.body->code.size())
            continue;
        frame.stack.clear();
        frame.scopes.clear();
        frame.stack.push_back(*thrown_);
        thrown_.reset();
        pc = handler.target;
        return true;
    }
    return false;
}

// Runs one instruction at `pc`; false when the method ends (returned, failed or out of steps).
bool Avm2Scripts::step(Frame& frame, std::size_t& pc, Value& result) {
    // Steps are counted before anything else, including a step that only finds the code's end.
    // When the turn's bound is hit first, the movie count is not advanced. Either bound aborts the
    // rest of the turn.
    if (++stepsThisTurn_ > limits_.stepsPerTurn || ++stepsInMovie_ > movieSteps()) {
        place_ = frame.body->code.data() + std::min(pc, frame.body->code.size());
        notUnderstood("a script running too long");
        aborted_ = true;
        return false;
    }
    // Running off the end of the code ends the method as a void return does.
    if (aborted_ || pc >= frame.body->code.size())
        return false;
    const abc::AbcFile& file = abcs_[frame.abc];
    const abc::ConstantPool& pool = file.pool;
    // A new reader is positioned at `pc` for each instruction. Any read past the end is caught by
    // the overrun check after the switch.
    BitReader code(frame.body->code.data(), frame.body->code.size());
    code.seek(pc);
    const std::size_t at = pc;
    place_ = frame.body->code.data() + at;
    const std::uint8_t op = code.readU8();
    const auto u30 = [&] { return abc::readU30(code); };
    std::vector<Value>& stack = frame.stack;
    bool bad = false;
    // An empty stack yields undefined and marks the instruction bad, and a bad instruction ends
    // the method once the switch is done.
    const auto pop = [&]() -> Value {
        if (stack.empty()) {
            bad = true;
            return {};
        }
        Value value = std::move(stack.back());
        stack.pop_back();
        return value;
    };
    // At the stack bound the value is dropped and the instruction is marked bad.
    const auto push = [&](Value value) { // NOLINT(performance-unnecessary-value-param)
        if (stack.size() >= limits_.stackValues)
            bad = true;
        else
            stack.push_back(std::move(value));
    };
    // The arguments come back in the order they were pushed. Asking for more than the stack holds
    // marks the instruction bad and leaves the stack as it was.
    const auto popArgs = [&](std::uint32_t count) {
        std::vector<Value> args;
        if (count > stack.size()) {
            bad = true;
            return args;
        }
        args.assign(std::make_move_iterator(stack.end() - count), std::make_move_iterator(stack.end()));
        stack.resize(stack.size() - count);
        return args;
    };
    // A multiname operand: its local name, with the parts a runtime name takes from the stack.
    const auto popName = [&](std::uint32_t index) -> std::string {
        if (index == 0 || index >= pool.multinames.size()) {
            bad = true;
            return {};
        }
        const abc::Multiname& name = pool.multinames[index];
        switch (name.kind) {
        case abc::MultinameKind::MultinameL:
        case abc::MultinameKind::MultinameLA: return text(pop());
        case abc::MultinameKind::RTQNameL:
        case abc::MultinameKind::RTQNameLA: {
            std::string local = text(pop());
            pop(); // the namespace
            return local;
        }
        case abc::MultinameKind::RTQName:
        case abc::MultinameKind::RTQNameA: pop(); break;
        case abc::MultinameKind::TypeName: {
            const std::uint32_t base = name.base < pool.multinames.size() ? pool.multinames[name.base].name : 0;
            return base < pool.strings.size() ? pool.strings[base] : std::string{};
        }
        default: break;
        }
        return name.name < pool.strings.size() ? pool.strings[name.name] : std::string{};
    };
    // The offset counts from the end of its 3-byte operand. For example, an operand ending at 10
    // with offset -7 jumps to 3. A target equal to the code size is allowed and ends the method at
    // the next step.
    const auto branch = [&](bool taken) {
        const std::int32_t offset = readS24(code);
        pc = code.position();
        if (taken) {
            const auto target = static_cast<std::int64_t>(pc) + offset;
            if (target < 0 || static_cast<std::size_t>(target) > frame.body->code.size())
                bad = true;
            else
                pc = static_cast<std::size_t>(target);
        }
    };
    // The result is a < b. Two strings compare byte by byte. Anything else compares as numbers,
    // and a NaN on either side gives no answer. The negated branches (IfNlt and the like)
    // therefore jump on NaN, and the plain ones do not.
    const auto compare = [&](const Value& a, const Value& b) -> std::optional<bool> { // a < b; none: undefined
        if (a.type == Value::Type::String && b.type == Value::Type::String)
            return a.string < b.string;
        const double x = number(a), y = number(b);
        if (std::isnan(x) || std::isnan(y))
            return std::nullopt;
        return x < y;
    };
    const auto binary = [&](auto f) {
        const Value b = pop();
        const Value a = pop();
        push(f(a, b));
    };
    // An object with its own slot table, such as a catch scope, uses only that table. An instance
    // walks its class and then the bases. A class object looks only in its own class's table.
    const auto slotName = [&](const Value& target, std::uint32_t slot) -> std::string {
        if (!target.isObject() || target.object >= heap_.size())
            return {};
        const Object& object = heap_[target.object];
        if (object.slotNames) {
            const auto found = object.slotNames->find(slot);
            return found != object.slotNames->end() ? found->second : std::string{};
        }
        for (std::optional<std::size_t> cls = object.classOf ? object.classOf : object.cls; cls; cls = classes_[*cls].base) {
            const auto found = classes_[*cls].slotNames.find(slot);
            if (found != classes_[*cls].slotNames.end())
                return found->second;
            if (object.classOf)
                break; // a class's own slots are not inherited
        }
        return {};
    };
    // The captured outer scopes come first, outermost first, followed by this frame's own pushed
    // scopes. A new function or class keeps a copy.
    const auto scopeChain = [&]() {
        std::vector<ObjectId> chain = *frame.outer;
        chain.insert(chain.end(), frame.scopes.begin(), frame.scopes.end());
        return chain;
    };
    // The lookup goes through the scope chain, then the globals, and finally falls back to the
    // global object. A strict lookup that finds nothing records the name as not understood, but
    // still yields the global object.
    const auto findHolder = [&](std::uint32_t index, const std::string& local, bool strict) -> Value {
        if (const auto holder = scopeHolding(frame, local, candidates(frame.abc, index, local)))
            return Value::ofObject(*holder);
        if (const auto found = global(candidates(frame.abc, index, local)))
            return *found;
        if (strict)
            notUnderstood(local);
        return Value::ofObject(global_);
    };

    // Here `pc` moves past the opcode. Instructions with operands set it again after the switch,
    // from where the reader stopped.
    pc = code.position();
    switch (op) {
    case Throw:
        // An exception is only recorded here; the handler search after the switch acts on it.
        thrown_ = pop();
        break;
    case GetSuper:
    case SetSuper: {
        const std::uint32_t index = u30();
        Value value = op == SetSuper ? pop() : Value{};
        const std::string name = popName(index);
        const Value self = pop();
        // The member is searched from the base of the class that owns this method, not from the
        // receiver's class. If no member is found, the name is read or written as a plain property
        // of the receiver.
        const std::optional<std::size_t> base = frame.owner ? classes_[*frame.owner].base : std::nullopt;
        std::size_t where = 0;
        const Member* found = base ? member(*base, name, &where) : nullptr;
        if (op == GetSuper)
            push(found ? getMember(self, *found, where, name) : getProp(self, name));
        else if (found)
            setMember(self, *found, where, name, std::move(value));
        else
            setProp(self, name, std::move(value));
        break;
    }
    case Dxns: u30(); break;
    case DxnsLate: pop(); break;
    case Kill: {
        const std::uint32_t index = u30();
        // Kill sets the local back to undefined.
        if (index < frame.locals.size())
            frame.locals[index] = {};
        else
            bad = true;
        break;
    }
    case Label:
    case 0x02: // nop
    case 0x01: // bkpt
    case Timestamp: break;
    case IfNlt: { const Value b = pop(), a = pop(); branch(compare(a, b) != std::optional<bool>(true)); break; }
    case IfNle: { const Value b = pop(), a = pop(); branch(compare(b, a) != std::optional<bool>(false)); break; }
    case IfNgt: { const Value b = pop(), a = pop(); branch(compare(b, a) != std::optional<bool>(true)); break; }
    case IfNge: { const Value b = pop(), a = pop(); branch(compare(a, b) != std::optional<bool>(false)); break; }
    case IfLt: { const Value b = pop(), a = pop(); branch(compare(a, b) == std::optional<bool>(true)); break; }
    // a <= b is taken as "b < a is false", so NaN on either side gives no jump.
    case IfLe: { const Value b = pop(), a = pop(); branch(compare(b, a) == std::optional<bool>(false)); break; }
    case IfGt: { const Value b = pop(), a = pop(); branch(compare(b, a) == std::optional<bool>(true)); break; }
    case IfGe: { const Value b = pop(), a = pop(); branch(compare(a, b) == std::optional<bool>(false)); break; }
    case Jump: branch(true); break;
    case IfTrue: branch(truth(pop())); break;
    case IfFalse: branch(!truth(pop())); break;
    case IfEq: { const Value b = pop(), a = pop(); branch(equalsLoosely(a, b)); break; }
    case IfNe: { const Value b = pop(), a = pop(); branch(!equalsLoosely(a, b)); break; }
    case IfStrictEq: { const Value b = pop(), a = pop(); branch(equalsStrictly(a, b)); break; }
    case IfStrictNe: { const Value b = pop(), a = pop(); branch(!equalsStrictly(a, b)); break; }
    case LookupSwitch: {
        // This fallback and every case offset count from the instruction's first byte, unlike
        // `branch`.
        const std::int32_t fallback = readS24(code);
        const std::uint32_t count = u30();
        // A case count no smaller than the code size is rejected before any offsets are read.
        if (count >= frame.body->code.size()) {
            bad = true;
            break;
        }
        const double index = number(pop());
        std::int32_t offset = fallback;
        // All count+1 offsets are read even after a match, so the reader ends past the table. A
        // non-integer or out-of-range index keeps the fallback.
        for (std::uint32_t i = 0; i <= count && !code.overrun(); ++i) {
            const std::int32_t each = readS24(code);
            if (index == static_cast<double>(i))
                offset = each;
        }
        const std::int64_t target = static_cast<std::int64_t>(at) + offset; // from the instruction's start
        if (target < 0 || static_cast<std::size_t>(target) >= frame.body->code.size())
            bad = true;
        else
            pc = static_cast<std::size_t>(target);
        // The target was already stored in `pc`, so this returns without the common update at the
        // end of the switch.
        return !bad && !code.overrun();
    }
    case PushWith:
    case PushScope: {
        const Value scope = pop();
        if (frame.scopes.size() >= kMostLocals) {
            bad = true;
            break;
        }
        // A scope of a plain value: the global object stands in, so that pops stay paired.
        frame.scopes.push_back(scope.isObject() ? scope.object : global_);
        break;
    }
    case PopScope:
        if (frame.scopes.empty()) {
            bad = true;
        } else {
            frame.scopes.pop_back();
        }
        break;
    // The index is the 1-based position given by HasNext: 1 picks the first enumerated name. Names
    // are enumerated again on each call. An array's names are turned back into numbers.
    case NextName:
    case NextValue: {
        const double index = number(pop());
        const Value object = pop();
        const std::vector<std::string> names = enumerate(object);
        const auto i = static_cast<std::size_t>(avm1::bounded(index, 0, static_cast<double>(names.size()) + 1));
        if (i == 0 || i > names.size())
            push({});
        else if (op == NextName)
            push(object.isObject() && heap_[object.object].kind == Kind::Array ? Value::of(std::strtod(names[i - 1].c_str(), nullptr))
                                                                                : Value::of(names[i - 1]));
        else
            push(getProp(object, names[i - 1]));
        break;
    }
    case HasNext: {
        const double index = number(pop());
        const Value object = pop();
        const double count = static_cast<double>(enumerate(object).size());
        // With two names, index 0 gives 1, 1 gives 2, and 2 gives 0, which ends the loop.
        push(Value::of(index < count ? index + 1 : 0.0));
        break;
    }
    // Both registers are updated in place. When the loop ends, or on a negative index, the index
    // register becomes 0, the object register becomes null, and false is pushed.
    case HasNext2: {
        const std::uint32_t objectRegister = u30();
        const std::uint32_t indexRegister = u30();
        if (objectRegister >= frame.locals.size() || indexRegister >= frame.locals.size()) {
            bad = true;
            break;
        }
        const double index = number(frame.locals[indexRegister]);
        const double count = static_cast<double>(enumerate(frame.locals[objectRegister]).size());
        const bool more = index < count && index >= 0;
        frame.locals[indexRegister] = Value::of(more ? std::floor(index) + 1 : 0.0);
        if (!more)
            frame.locals[objectRegister] = Value::null();
        push(Value::of(more));
        break;
    }
    case PushNull: push(Value::null()); break;
    case PushUndefined: push({}); break;
    // The byte is sign-extended, so 0xFF pushes -1.
    case PushByte: push(numberValue(static_cast<std::int8_t>(code.readU8()))); break;
    // Only the low 16 bits are kept and sign-extended, so 0xFFFF pushes -1.
    case PushShort: push(numberValue(static_cast<std::int16_t>(u30() & 0xFFFF))); break;
    case PushTrue: push(Value::of(true)); break;
    case PushFalse: push(Value::of(false)); break;
    case PushNaN: push(numberValue(std::nan(""))); break;
    case Pop: pop(); break;
    case Dup: {
        Value top = pop();
        push(top);
        push(std::move(top));
        break;
    }
    case Swap: {
        Value b = pop();
        Value a = pop();
        push(std::move(b));
        push(std::move(a));
        break;
    }
    case PushString: {
        const std::uint32_t index = u30();
        if (index >= pool.strings.size())
            bad = true;
        else
            push(Value::of(pool.strings[index]));
        break;
    }
    case PushInt: {
        const std::uint32_t index = u30();
        if (index >= pool.ints.size())
            bad = true;
        else
            push(numberValue(pool.ints[index]));
        break;
    }
    case PushUint: {
        const std::uint32_t index = u30();
        if (index >= pool.uints.size())
            bad = true;
        else
            push(numberValue(pool.uints[index]));
        break;
    }
    case PushDouble: {
        const std::uint32_t index = u30();
        if (index >= pool.doubles.size())
            bad = true;
        else
            push(numberValue(pool.doubles[index]));
        break;
    }
    // A namespace is carried on the stack as an empty string.
    case PushNamespace: u30(); push(Value::of(std::string{})); break;
    // The closure captures the scope chain as it stands at this instruction. The index is checked
    // only against the method count; an index out of range pushes undefined.
    case NewFunction: {
        const std::uint32_t index = u30();
        Callable function;
        function.abc = frame.abc;
        function.method = index;
        function.scopes = scopeChain();
        push(index < file.methods.size() ? newFunction(std::move(function)) : Value{});
        break;
    }
    // The stack holds the function, then the receiver, then the arguments.
    case Call: {
        std::vector<Value> args = popArgs(u30());
        const Value self = pop();
        const Value function = pop();
        push(callValue(function, self, std::move(args)));
        break;
    }
    case Construct: {
        std::vector<Value> args = popArgs(u30());
        const Value constructor = pop();
        push(construct(constructor, std::move(args)));
        break;
    }
    case CallMethod:
    case CallStatic: {
        // Calls by dispatch or method number: no compiler writes them for the player.
        u30();
        popArgs(u30());
        pop();
        notUnderstood(op == CallMethod ? "callmethod" : "callstatic");
        push({});
        break;
    }
    case CallSuper:
    case CallSuperVoid: {
        const std::uint32_t index = u30();
        std::vector<Value> args = popArgs(u30());
        const std::string name = popName(index);
        const Value self = pop();
        const std::optional<std::size_t> base = frame.owner ? classes_[*frame.owner].base : std::nullopt;
        std::size_t where = 0;
        const Member* found = base ? member(*base, name, &where) : nullptr;
        // A name that the base class does not have gives undefined, with nothing recorded.
        Value value = found ? callValue(getMember(self, *found, where, name), self, std::move(args)) : Value{};
        if (op == CallSuper)
            push(std::move(value));
        break;
    }
    case CallProperty:
    case CallPropLex:
    case CallPropVoid: {
        const std::uint32_t index = u30();
        std::vector<Value> args = popArgs(u30());
        const std::string name = popName(index);
        const Value self = pop();
        // Once an operand has failed, no call is made with the garbled values. CallPropLex is
        // treated exactly as CallProperty.
        if (bad)
            break;
        Value value = callProp(self, name, std::move(args));
        if (op != CallPropVoid)
            push(std::move(value));
        break;
    }
    case ReturnVoid: return false;
    case ReturnValue: result = pop(); return false;
    // The base class's constructor runs on the same object. With no owning class or no base, the
    // arguments are simply dropped.
    case ConstructSuper: {
        std::vector<Value> args = popArgs(u30());
        const Value self = pop();
        if (frame.owner && classes_[*frame.owner].base && self.isObject())
            constructInto(self.object, *classes_[*frame.owner].base, std::move(args));
        break;
    }
    case ConstructProp: {
        const std::uint32_t index = u30();
        std::vector<Value> args = popArgs(u30());
        const std::string name = popName(index);
        const Value holder = pop();
        if (bad)
            break;
        const Value constructor = getProp(holder, name);
        // A missing constructor is recorded as not understood, but `construct` is still called
        // with undefined.
        if (constructor.isUndefined())
            notUnderstood("new " + name);
        push(construct(constructor, std::move(args)));
        break;
    }
    // Only the low bit counts: 1 gives -1 and 2 gives 0.
    case Sxi1: push(numberValue(toInt(number(pop())) & 1 ? -1 : 0)); break;
    // The low 8 bits are sign-extended, so 0x80 gives -128.
    case Sxi8: push(numberValue(static_cast<std::int8_t>(toInt(number(pop())) & 0xFF))); break;
    case Sxi16: push(numberValue(static_cast<std::int16_t>(toInt(number(pop())) & 0xFFFF))); break;
    case ApplyType: {
        popArgs(u30());
        // Vector.<T> and its kin are arrays here.
        Value base = pop();
        // The type parameters are discarded and the base type itself is pushed back.
        push(base);
        break;
    }
    case NewObject: {
        const std::uint32_t count = u30();
        // Each pair is a name and a value, pushed in that order. A count larger than half the
        // stack asks for more values than there are, so popArgs marks the instruction bad. For
        // example, with count 2 and "a", 1, "b", 2 on top, the result is {a: 1, b: 2}.
        std::vector<Value> pairs = popArgs(count > stack.size() / 2 ? static_cast<std::uint32_t>(stack.size() + 1) : count * 2);
        const auto made = newObject(Kind::Object, objectClass_);
        if (!made) {
            push({});
            break;
        }
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            setProp(Value::ofObject(*made), text(pairs[i]), std::move(pairs[i + 1]));
        push(Value::ofObject(*made));
        break;
    }
    case NewArray: push(newArray(popArgs(u30()))); break;
    case NewActivation: {
        // The activation's slot table is keyed by file, kind and body. The map creates an empty
        // table the first time a body is seen.
        const auto scope = scopeObject(frame.abc, frame.body->traits, slotTables_[{frame.abc, SlotTable::Activation, frame.bodyIndex, 0}]);
        push(scope ? Value::ofObject(*scope) : Value{});
        break;
    }
    case NewClass: {
        const std::uint32_t index = u30();
        const Value base = pop();
        if (index >= file.instances.size() || index >= file.classes.size()) {
            bad = true;
            break;
        }
        // A base that is not a class makes the new class derive from Object.
        const std::optional<std::size_t> baseClass = classOfValue(base);
        const std::size_t made = defineClass(frame.abc, index, baseClass ? baseClass : std::optional<std::size_t>(objectClass_), scopeChain());
        push(Value::ofObject(classes_[made].object));
        break;
    }
    // The name and the object are consumed, and undefined is pushed.
    case GetDescendants: popName(u30()); pop(); notUnderstood("descendants"); push({}); break;
    case NewCatch: {
        const std::uint32_t index = u30();
        if (index >= frame.body->exceptions.size()) {
            bad = true;
            break;
        }
        const auto made = newObject();
        if (!made) {
            push({});
            break;
        }
        const std::uint32_t variable = frame.body->exceptions[index].variable;
        // The catch scope has a single slot, 1, named after the handler's variable. The table
        // lives in `slotTables_`, keyed per handler, so the pointer kept in the object stays
        // valid; a std::map does not move its entries.
        const std::string name = variable < pool.multinames.size() && pool.multinames[variable].name < pool.strings.size()
                                     ? pool.strings[pool.multinames[variable].name]
                                     : std::string{};
        std::map<std::uint32_t, std::string>& slots = slotTables_[{frame.abc, SlotTable::Catch, frame.bodyIndex, index}];
        slots[1] = name;
        heap_[*made].slotNames = &slots;
        push(Value::ofObject(*made));
        break;
    }
    case FindPropStrict:
    case FindProperty:
    case FindDef: {
        const std::uint32_t index = u30();
        const std::string name = popName(index);
        // Only FindProperty is lenient. FindDef and FindPropStrict record a name that is found
        // nowhere.
        if (!bad)
            push(findHolder(index, name, op != FindProperty));
        break;
    }
    case GetLex: {
        const std::uint32_t index = u30();
        const std::string name = popName(index);
        if (!bad)
            push(getProp(findHolder(index, name, true), name));
        break;
    }
    case SetProperty:
    case InitProperty: {
        const std::uint32_t index = u30();
        // The value is on top of the stack, so it comes off before the name's runtime parts and
        // the target. InitProperty writes exactly as SetProperty does.
        Value value = pop();
        const std::string name = popName(index);
        const Value target = pop();
        if (!bad)
            setProp(target, name, std::move(value));
        break;
    }
    case GetLocal:
    case SetLocal: {
        const std::uint32_t index = u30();
        if (index >= frame.locals.size())
            bad = true;
        else if (op == GetLocal)
            push(frame.locals[index]);
        else
            frame.locals[index] = pop();
        break;
    }
    case GetGlobalScope: {
        // The outermost captured scope is used if there is one, else this frame's first pushed
        // scope.
        if (!frame.outer->empty())
            push(Value::ofObject(frame.outer->front()));
        else if (!frame.scopes.empty())
            push(Value::ofObject(frame.scopes.front()));
        else
            push({});
        break;
    }
    case GetScopeObject: {
        // The one-byte index counts only this frame's own pushed scopes, not the captured ones.
        const std::uint8_t index = code.readU8();
        if (index >= frame.scopes.size())
            bad = true;
        else
            push(Value::ofObject(frame.scopes[index]));
        break;
    }
    case GetOuterScope: {
        const std::uint32_t index = u30();
        if (index >= frame.outer->size())
            bad = true;
        else
            push(Value::ofObject((*frame.outer)[index]));
        break;
    }
    case GetProperty: {
        const std::uint32_t index = u30();
        const std::string name = popName(index);
        const Value target = pop();
        if (!bad)
            push(getProp(target, name));
        break;
    }
    case DeleteProperty: {
        const std::string name = popName(u30());
        const Value target = pop();
        // Only the object's own property is removed, and true is pushed in every case.
        if (target.isObject() && !bad)
            heap_[target.object].props.erase(name);
        push(Value::of(true));
        break;
    }
    case GetSlot:
    case SetSlot: {
        const std::uint32_t slot = u30();
        Value value = op == SetSlot ? pop() : Value{};
        const Value target = pop();
        // A slot is turned into a name and then read or written as a named property. An object
        // whose slot has no name is recorded instead.
        const std::string name = slotName(target, slot);
        if (name.empty() && target.isObject()) {
            notUnderstood("slot");
            if (op == GetSlot)
                push({});
        } else if (op == GetSlot) {
            push(getProp(target, name));
        } else {
            setProp(target, name, std::move(value));
        }
        break;
    }
    case GetGlobalSlot:
    case SetGlobalSlot: {
        // The operand and any value are consumed so the stack stays balanced. A get pushes
        // undefined.
        u30();
        if (op == SetGlobalSlot)
            pop();
        else
            push({});
        notUnderstood("global slot");
        break;
    }
    case ConvertS:
    case CoerceS: {
        const Value value = pop();
        // CoerceS keeps undefined and null as null; ConvertS always turns the value into text.
        push(op == CoerceS && value.isNullish() ? Value::null() : Value::of(text(value)));
        break;
    }
    case EscXElem:
    case EscXAttr: push(Value::of(text(pop()))); break;
    case ConvertI:
    // The value wraps as an int32, so 4294967297 gives 1. ConvertU below takes the same bits as
    // unsigned.
    case CoerceI: push(numberValue(toInt(number(pop())))); break;
    case ConvertU:
    case CoerceU: push(numberValue(toUint(number(pop())))); break;
    case ConvertD:
    case CoerceD: push(numberValue(number(pop()))); break;
    case ConvertB:
    case CoerceB: push(Value::of(truth(pop()))); break;
    case ConvertO:
    case CheckFilter:
    case CoerceA:
    // These leave the value on the stack unchanged.
    case CoerceO: break;
    case Coerce: {
        // Types are not checked; a string type still makes a string, as scripts count on.
        const std::uint32_t index = u30();
        if (index == 0 || index >= pool.multinames.size())
            bad = true;
        break;
    }
    case AsType:
    case IsType: {
        const std::uint32_t index = u30();
        const std::string name = popName(index);
        const Value value = pop();
        // The type is resolved by name among the globals. A type that cannot be resolved makes
        // IsType false and AsType null.
        const auto type = global(candidates(frame.abc, index, name));
        const auto cls = type ? classOfValue(getProp(*type, name)) : std::nullopt;
        const bool is = cls && isA(value, *cls);
        push(op == IsType ? Value::of(is) : (is ? value : Value::null()));
        break;
    }
    case AsTypeLate:
    case IsTypeLate:
    // InstanceOf uses the same class test as IsTypeLate, with the type taken from the stack.
    case InstanceOf: {
        const Value type = pop();
        const Value value = pop();
        const auto cls = classOfValue(type);
        const bool is = cls && isA(value, *cls);
        push(op == AsTypeLate ? (is ? value : Value::null()) : Value::of(is));
        break;
    }
    case Negate: push(numberValue(-number(pop()))); break;
    case Increment: push(numberValue(number(pop()) + 1)); break;
    case Decrement: push(numberValue(number(pop()) - 1)); break;
    case IncrementI: push(numberValue(toInt(number(pop()) + 1))); break;
    case DecrementI: push(numberValue(toInt(number(pop()) - 1))); break;
    case NegateI: push(numberValue(toInt(-number(pop())))); break;
    case IncLocal:
    case DecLocal:
    case IncLocalI:
    case DecLocalI: {
        const std::uint32_t index = u30();
        if (index >= frame.locals.size()) {
            bad = true;
            break;
        }
        const double delta = op == IncLocal || op == IncLocalI ? 1 : -1;
        const double value = number(frame.locals[index]) + delta;
        // The int variants wrap, so 2147483647 plus 1 gives -2147483648.
        frame.locals[index] = numberValue(op == IncLocalI || op == DecLocalI ? toInt(value) : value);
        break;
    }
    case TypeOf: push(Value::of(typeOf(pop()))); break;
    case Not: push(Value::of(!truth(pop()))); break;
    case BitNot: push(numberValue(~toInt(number(pop())))); break;
    case Add:
        binary([&](const Value& a, const Value& b) {
            // A string or an object on either side makes this a concatenation, so 1 + "2" gives
            // "12" and true + 1 gives 2. The joined text is cut at the string-length bound.
            const auto textual = [](const Value& v) { return v.type == Value::Type::String || v.isObject(); };
            if (!textual(a) && !textual(b))
                return numberValue(number(a) + number(b));
            std::string joined = text(a) + text(b);
            if (joined.size() > limits_.stringLength)
                joined.resize(limits_.stringLength);
            return Value::of(std::move(joined));
        });
        break;
    case AddI: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a) + number(b))); }); break;
    case Subtract: binary([&](const Value& a, const Value& b) { return numberValue(number(a) - number(b)); }); break;
    case SubtractI: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a) - number(b))); }); break;
    case Multiply: binary([&](const Value& a, const Value& b) { return numberValue(number(a) * number(b)); }); break;
    case MultiplyI:
        binary([&](const Value& a, const Value& b) {
            // The multiply is done on unsigned 32-bit values, keeping the low 32 bits: 65536 *
            // 65536 gives 0.
            return numberValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(toInt(number(a))) * static_cast<std::uint32_t>(toInt(number(b)))));
        });
        break;
    case Divide: binary([&](const Value& a, const Value& b) { return numberValue(number(a) / number(b)); }); break;
    case Modulo: binary([&](const Value& a, const Value& b) { return numberValue(std::fmod(number(a), number(b))); }); break;
    case LShift:
        binary([&](const Value& a, const Value& b) {
            // The shift count uses only its low 5 bits, so 1 << 33 gives 2. The shift is done
            // unsigned and read back as int32.
            return numberValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(toInt(number(a))) << (toUint(number(b)) & 31)));
        });
        break;
    case RShift: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a)) >> (toUint(number(b)) & 31)); }); break;
    // As unsigned, -1 >>> 0 gives 4294967295.
    case URShift: binary([&](const Value& a, const Value& b) { return numberValue(toUint(number(a)) >> (toUint(number(b)) & 31)); }); break;
    case BitAnd: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a)) & toInt(number(b))); }); break;
    case BitOr: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a)) | toInt(number(b))); }); break;
    case BitXor: binary([&](const Value& a, const Value& b) { return numberValue(toInt(number(a)) ^ toInt(number(b))); }); break;
    case Equals: binary([&](const Value& a, const Value& b) { return Value::of(equalsLoosely(a, b)); }); break;
    case StrictEquals: binary([&](const Value& a, const Value& b) { return Value::of(equalsStrictly(a, b)); }); break;
    case LessThan: binary([&](const Value& a, const Value& b) { return Value::of(compare(a, b).value_or(false)); }); break;
    // NaN on either side makes every one of these four comparisons false.
    case LessEquals: binary([&](const Value& a, const Value& b) { return Value::of(compare(b, a) == std::optional<bool>(false)); }); break;
    case GreaterThan: binary([&](const Value& a, const Value& b) { return Value::of(compare(b, a).value_or(false)); }); break;
    case GreaterEquals: binary([&](const Value& a, const Value& b) { return Value::of(compare(a, b) == std::optional<bool>(false)); }); break;
    case In: {
        const Value object = pop();
        // The object is on top of the stack, so it comes off before the name. A value that is not
        // an object gives false.
        const std::string name = text(pop());
        push(Value::of(object.isObject() && has(object.object, name)));
        break;
    }
    case Debug:
        // The debug operands (a byte, an index, a byte and an index) are read only to skip them.
        code.readU8();
        u30();
        code.readU8();
        u30();
        break;
    case DebugLine:
    case BkptLine:
    case DebugFile: u30(); break;
    default:
        // A GetLocal or SetLocal for a local the frame does not have falls through to the
        // "instruction" case below and ends the method.
        if (op >= GetLocal0 && op <= GetLocal3 && op - GetLocal0 < static_cast<int>(frame.locals.size())) {
            push(frame.locals[op - GetLocal0]);
        } else if (op >= SetLocal0 && op <= SetLocal3 && op - SetLocal0 < static_cast<int>(frame.locals.size())) {
            frame.locals[op - SetLocal0] = pop();
        } else if (op >= 0x35 && op <= 0x3E) { // the domain memory of compiled C code
            notUnderstood("domain memory");
            return false;
        } else {
            notUnderstood("instruction");
            return false;
        }
        break;
    }
    // Branches and LookupSwitch have already set `pc`; every other instruction continues from
    // where its operands ended.
    if (op != LookupSwitch && !(op >= IfNlt && op <= IfStrictNe))
        pc = code.position();
    // A bad operand or a read past the code ends the method, and the result keeps whatever it
    // held.
    if (bad || code.overrun()) {
        return false;
    }
    if (thrown_)
        return catchHere(frame, at, pc);
    return !aborted_;
}

} // namespace tovarel::avm2
