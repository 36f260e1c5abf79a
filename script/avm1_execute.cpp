// The ActionScript 1/2 interpreter loop: one action record at a time, read through a bounded
// reader, with a step budget per turn and per movie and a bound on calls within calls.
#include "core/bit_reader.h"
#include "script/avm1_actions.h"
#include "script/avm1_activation.h"
#include "script/avm1_natives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tovarel::avm1 {
namespace {

// A string cut short by the end of its action is taken as far as it goes.
std::string readString(BitReader& reader) {
    // Remembers where the string starts, so that the fallback can take every byte from there to
    // the end of the action.
    const std::size_t from = reader.position();
    if (auto text = readNullTerminated(reader))
        return std::move(*text);
    return std::string(reinterpret_cast<const char*>(reader.data() + from), reader.size() - from);
}

double readDouble(BitReader& reader) {
    // Two little-endian 32-bit halves, the high one first.
    const std::uint64_t high = reader.readU32();
    const std::uint64_t low = reader.readU32();
    const std::uint64_t bits = high << 32 | low;
    double value = 0;
    // memcpy moves the 64 bits into the double without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A single-precision value; the Push case widens it to double.
float readFloat(BitReader& reader) {
    const std::uint32_t bits = reader.readU32();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// An empty stack gives undefined instead of failing, so an action short of operands still runs on.
Value Avm1Scripts::pop(Activation& activation) {
    if (activation.stack.empty())
        return {};
    Value value = std::move(activation.stack.back());
    activation.stack.pop_back();
    return value;
}

// Going over the stack limit drops the value and aborts the whole machine, not only this
// activation.
void Avm1Scripts::push(Activation& activation, Value value) {
    if (activation.stack.size() >= limits_.stackValues) {
        aborted_ = true;
        return;
    }
    activation.stack.push_back(std::move(value));
}

// The count is on top and the arguments follow, first argument first. A count of NaN, 0 or below
// gives none. The count is capped at 1e6 and at the stack's size, so a short stack gives fewer
// arguments rather than padding.
std::vector<Value> Avm1Scripts::popArgs(Activation& activation) {
    const double count = number(pop(activation));
    std::vector<Value> args;
    if (!(count > 0))
        return args;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::min(count, 1e6)), activation.stack.size());
    for (std::size_t i = 0; i < n; ++i)
        args.push_back(pop(activation));
    return args;
}

// DefineFunction2 activations point at their own registers; every other activation shares one
// vector.
std::vector<Value>& Avm1Scripts::registersOf(Activation& activation) {
    return activation.registers ? *activation.registers : sharedRegisters_;
}

// "label", "frame number" or "target:frame": the clip and the frame's part.
std::pair<std::optional<InstanceId>, std::string> Avm1Scripts::frameReference(Activation& activation, const std::string& text) {
    // Splits at the last colon, so "_root.a:b:5" targets "_root.a:b" at frame "5". With no colon,
    // the current target is used if it is still on stage.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return {stage_->alive(activation.target) ? std::optional<InstanceId>(activation.target) : std::nullopt, text};
    return {resolveTarget(activation, text.substr(0, colon)), text.substr(colon + 1)};
}

Value Avm1Scripts::execute(Activation& activation) {
    std::size_t pc = 0;
    Value result;
    // The result stays undefined unless a Return sets it. An abort from any nested call also ends
    // this loop.
    while (pc < activation.code.size() && !aborted_) {
        if (!step(activation, pc, result))
            break;
    }
    return result;
}

// Runs the action at `pc` and moves `pc` past it (or where it jumps). False at the end of the
// code, a return, or a record that does not fit.
bool Avm1Scripts::step(Activation& a, std::size_t& pc, Value& result) {
    // A with scope ends when pc reaches its end offset. This is checked before every action, so a
    // jump out of the block leaves the scope as well.
    while (!a.withEnds.empty() && pc >= a.withEnds.back()) {
        a.with.pop_back();
        a.withEnds.pop_back();
    }
    // A try entry is dropped once pc reaches its end. Only landing exactly on the end skips the
    // catch; jumping past it just drops the entry.
    while (!a.tries.empty() && pc >= a.tries.back().first) {
        if (pc == a.tries.back().first)
            pc += a.tries.back().second; // nothing throws here: the catch block is passed over
        a.tries.pop_back();
    }
    // Both counters rise on each action; going over either one reports once, then aborts.
    if (++stepsThisTurn_ > limits_.stepsPerTurn || ++stepsInMovie_ > limits_.stepsPerMovie) {
        if (!aborted_)
            notUnderstood("a script running too long");
        aborted_ = true;
        return false;
    }
    if (pc >= a.code.size())
        return false;
    const std::uint8_t code = a.code[pc];
    // Code byte 0 ends the action list.
    if (code == 0)
        return false;
    place_ = a.code.data() + pc;
    std::size_t length = 0, argsAt = pc + 1;
    // Code bytes of 0x80 and above carry a 16-bit little-endian length after them. Length bytes 05
    // 00 mean 5 bytes of arguments starting at pc + 3; a record that runs past the code ends
    // execution.
    if (code >= 0x80) {
        if (pc + 3 > a.code.size())
            return false;
        length = a.code[pc + 1] | static_cast<std::size_t>(a.code[pc + 2]) << 8;
        argsAt = pc + 3;
        if (argsAt + length > a.code.size())
            return false;
    }
    const std::span<const std::uint8_t> args = a.code.subspan(argsAt, length);
    BitReader reader(args.data(), args.size());
    const std::size_t next = argsAt + length;
    // pc moves past the record before dispatch, so branch offsets count from the next record, and
    // a case can still overwrite pc.
    pc = next;
    // The target may be exactly the end of the code, which then ends the loop; anything outside
    // 0..size makes the step fail.
    const auto jump = [&](std::int16_t offset) {
        const auto to = static_cast<std::int64_t>(next) + offset;
        if (to < 0 || to > static_cast<std::int64_t>(a.code.size()))
            return false;
        pc = static_cast<std::size_t>(to);
        return true;
    };
    // The right operand is on top and is popped first; the operation receives (left, right).
    const auto binary = [&](auto operation) {
        const Value b = pop(a);
        const Value left = pop(a);
        push(a, operation(left, b));
    };
    const auto numeric = [&](auto operation) {
        binary([&](const Value& x, const Value& y) { return Value::of(static_cast<double>(operation(number(x), number(y)))); });
    };
    const auto bits = [&](auto operation) {
        binary([&](const Value& x, const Value& y) {
            return Value::of(static_cast<double>(operation(toInt32(number(x)), toInt32(number(y)))));
        });
    };
    // Empty when the current target has been removed; frame actions then do nothing.
    const auto clipTarget = [&] { return stage_->alive(a.target) ? std::optional<InstanceId>(a.target) : std::nullopt; };

    switch (static_cast<Action>(code)) {
    case Action::NextFrame:
    case Action::PreviousFrame:
        if (const auto clip = clipTarget()) {
            const std::uint32_t frame = stage_->currentFrame(*clip);
            if (static_cast<Action>(code) == Action::NextFrame)
                stage_->gotoFrame(*clip, frame + 1, false);
            else if (frame > 0)
                stage_->gotoFrame(*clip, frame - 1, false);
        }
        break;
    case Action::Play:
    case Action::Stop:
        if (const auto clip = clipTarget())
            stage_->setPlaying(*clip, static_cast<Action>(code) == Action::Play);
        break;
    // These actions are read and skipped.
    case Action::ToggleQuality:
    case Action::EndDrag: break;
    case Action::StopSounds: stage_->stopSounds(std::nullopt, std::nullopt); break;
    case Action::Add: numeric([](double x, double y) { return x + y; }); break;
    case Action::Subtract: numeric([](double x, double y) { return x - y; }); break;
    case Action::Multiply: numeric([](double x, double y) { return x * y; }); break;
    case Action::Divide: numeric([](double x, double y) { return x / y; }); break;
    case Action::Modulo: numeric([](double x, double y) { return std::fmod(x, y); }); break;
    // The older equality compares numbers only, so "abc" and "abd" are both NaN and compare
    // unequal.
    case Action::Equals:
        binary([&](const Value& x, const Value& y) { return Value::of(number(x) == number(y)); });
        break;
    case Action::Less: binary([&](const Value& x, const Value& y) { return Value::of(number(x) < number(y)); }); break;
    case Action::And: binary([&](const Value& x, const Value& y) { return Value::of(truth(x) && truth(y)); }); break;
    case Action::Or: binary([&](const Value& x, const Value& y) { return Value::of(truth(x) || truth(y)); }); break;
    case Action::Not: push(a, Value::of(!truth(pop(a)))); break;
    case Action::StringEquals: binary([&](const Value& x, const Value& y) { return Value::of(text(x) == text(y)); }); break;
    case Action::StringLess: binary([&](const Value& x, const Value& y) { return Value::of(text(x) < text(y)); }); break;
    case Action::StringGreater: binary([&](const Value& x, const Value& y) { return Value::of(text(x) > text(y)); }); break;
    case Action::StringAdd:
        binary([&](const Value& x, const Value& y) { return Value::of(cappedString(text(x) + text(y))); });
        break;
    case Action::StringLength:
    // Counts bytes, and the multibyte variant does the same.
    case Action::MBStringLength: push(a, Value::of(static_cast<double>(text(pop(a)).size()))); break;
    case Action::StringExtract:
    case Action::MBStringExtract: {
        const double count = number(pop(a));
        const double index = number(pop(a));
        const std::string whole = text(pop(a));
        // The index is 1-based: ("hello", 2, 3) gives from 1 and take 3, which is "ell". A
        // negative count takes the rest, and substr clamps a take that runs past the end.
        const auto from = static_cast<std::size_t>(bounded(index - 1, 0.0, static_cast<double>(whole.size())));
        const auto take = count < 0 ? whole.size() : static_cast<std::size_t>(bounded(count, 0.0, static_cast<double>(whole.size())));
        push(a, Value::of(whole.substr(from, take)));
        break;
    }
    case Action::Pop: pop(a); break;
    case Action::ToInteger: push(a, Value::of(std::trunc(number(pop(a))))); break;
    case Action::GetVariable: {
        const std::string name = text(pop(a));
        push(a, getVariable(a, name));
        break;
    }
    case Action::SetVariable: {
        Value value = pop(a);
        setVariable(a, text(pop(a)), std::move(value));
        break;
    }
    case Action::SetTarget2: {
        // A clip value becomes the target. An empty string returns to the script's own clip, and a
        // path is resolved; a path that cannot be resolved also falls back to the own clip.
        const Value target = pop(a);
        if (const auto clip = clipOf(target))
            a.target = *clip;
        else if (target.type == Value::Type::String && target.string.empty())
            a.target = a.clip;
        else if (const auto path = resolveTarget(a, text(target)))
            a.target = *path;
        else
            a.target = a.clip;
        break;
    }
    case Action::SetTarget: {
        const std::string path = readString(reader);
        // An empty path resets the target to the script's own clip, and so does an unknown one.
        const auto clip = path.empty() ? std::optional<InstanceId>(a.clip) : resolveTarget(a, path);
        a.target = clip.value_or(a.clip);
        break;
    }
    case Action::GetProperty: {
        const double index = number(pop(a));
        const Value target = pop(a);
        // An empty-string target means the current target. A property index out of range reads
        // property 0 here, while SetProperty ignores it.
        const auto clip = target.type == Value::Type::String && target.string.empty() ? clipTarget() : resolveTarget(a, text(target));
        const auto i = static_cast<std::size_t>(index >= 0 && index < std::size(kClipProperties) ? index : 0);
        push(a, clip ? propertyOfClip(*clip, kClipProperties[i]) : Value{});
        break;
    }
    case Action::SetProperty: {
        Value value = pop(a);
        const double index = number(pop(a));
        const Value target = pop(a);
        const auto clip = target.type == Value::Type::String && target.string.empty() ? clipTarget() : resolveTarget(a, text(target));
        if (clip && index >= 0 && index < std::size(kClipProperties))
            setMember(clipValue(*clip), kClipProperties[static_cast<std::size_t>(index)], std::move(value));
        break;
    }
    case Action::CloneSprite: {
        const double depth = number(pop(a));
        const std::string name = text(pop(a));
        const auto source = resolveTarget(a, text(pop(a)));
        if (source)
            stage_->duplicate(*source, name, static_cast<std::int32_t>(toInt32(depth)));
        break;
    }
    case Action::RemoveSprite:
        if (const auto clip = resolveTarget(a, text(pop(a))))
            stage_->remove(*clip);
        break;
    case Action::Trace: pop(a); break;
    case Action::StartDrag: {
        // Pops the target, the lock flag and the constrain flag, plus four bounds when
        // constrained; nothing is dragged.
        pop(a);
        pop(a);
        if (truth(pop(a)))
            for (int i = 0; i < 4; ++i)
                pop(a);
        break;
    }
    // There is no catch, so a throw stops the whole machine, not only this function.
    case Action::Throw:
        pop(a);
        notUnderstood("throw");
        aborted_ = true;
        return false;
    case Action::CastOp: {
        const Value object = pop(a);
        const Value constructor = pop(a);
        // Gives the object itself when it is an instance of the constructor, and null otherwise.
        push(a, instanceOf(object, constructor) ? object : Value::null());
        break;
    }
    case Action::ImplementsOp: {
        const double count = number(pop(a)); // the interfaces: not checked
        // Pops the constructor, then up to `count` interfaces, with at most 1e5 and never past an
        // empty stack.
        pop(a);
        for (double i = 0; i < count && i < 1e5 && !a.stack.empty(); ++i)
            pop(a);
        break;
    }
    case Action::RandomNumber: {
        const double most = number(pop(a));
        // Gives an integer from the range 0..floor(most) − 1: 5.7 is floored to 5 before scaling,
        // and 0 or less gives 0.
        push(a, Value::of(most > 0 ? std::floor(nextRandom() * std::floor(most)) : 0));
        break;
    }
    case Action::CharToAscii:
    case Action::MBCharToAscii: {
        const std::string whole = text(pop(a));
        // Reads the first byte only; an empty string gives 0.
        push(a, Value::of(whole.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(whole[0]))));
        break;
    }
    case Action::AsciiToChar:
    case Action::MBAsciiToChar: {
        // Keeps the low 8 bits, so 321 becomes 65.
        const auto c = static_cast<char>(toInt32(number(pop(a))) & 0xFF);
        push(a, Value::of(std::string(1, c)));
        break;
    }
    // Turns the stage's sample clock into whole milliseconds at 44100 samples per second.
    case Action::GetTime: push(a, Value::of(std::floor(static_cast<double>(stage_->now()) * 1000.0 / 44100.0))); break;
    case Action::Delete: {
        const std::string name = text(pop(a));
        const Value object = pop(a);
        bool deleted = false;
        // Only the object's own properties can be deleted; a name found through its prototype
        // stays, and false is pushed.
        if (object.isObject() && object.object < heap_.size())
            deleted = heap_[object.object].properties.erase(key(name)) > 0;
        properties_ -= deleted ? 1 : 0;
        push(a, Value::of(deleted));
        break;
    }
    case Action::Delete2: {
        const std::string name = key(text(pop(a)));
        bool deleted = false;
        // Looks in the function's locals first, then in the defining clip's object (not the
        // current target).
        if (auto* locals = localsOf(a))
            deleted = locals->erase(name) > 0;
        if (!deleted)
            deleted = heap_[clipObject(a.clip)].properties.erase(name) > 0;
        properties_ -= deleted ? 1 : 0;
        push(a, Value::of(deleted));
        break;
    }
    case Action::DefineLocal: {
        Value value = pop(a);
        defineLocal(a, text(pop(a)), std::move(value));
        break;
    }
    case Action::DefineLocal2: {
        const std::string name = text(pop(a));
        // Declares the local only if the name is absent, so an existing value is kept. In a frame
        // script, where locals is null, defineLocal is always called with undefined.
        if (auto* locals = localsOf(a); !locals || !locals->contains(key(name)))
            defineLocal(a, name, Value{});
        break;
    }
    case Action::CallFunction: {
        const std::string name = text(pop(a));
        // The name is popped before the arguments, and the function is called with the
        // activation's `this`.
        std::vector<Value> callArgs = popArgs(a);
        const Value function = getVariable(a, name);
        if (!function.isObject() || !heap_[function.object].function) {
            notUnderstood(name + "()");
            push(a, Value{});
        } else {
            push(a, call(function, a.self, std::move(callArgs)));
        }
        break;
    }
    case Action::CallMethod: {
        const Value methodName = pop(a);
        const Value object = pop(a);
        std::vector<Value> callArgs = popArgs(a);
        const std::string name = methodName.isNullish() ? std::string{} : text(methodName);
        // Recognises super by identity: the object must be the very value this activation holds as
        // super.
        if (a.super.isObject() && object.isObject() && object.object == a.super.object) {
            // super(...): the class above's constructor; super.method(...): its method; both on this object.
            const Value function = name.empty() && a.home ? getMember(Value::ofObject(*a.home), "__constructor__") : getMember(a.super, name);
            // For super() the home is the super object itself; for super.method it is the object
            // holding that method, so a further super inside climbs one more level.
            const std::optional<ObjectId> home = name.empty() ? std::optional<ObjectId>(a.super.object) : holderOf(a.super, name);
            push(a, function.isObject() ? call(function, a.self, std::move(callArgs), home) : Value{});
            break;
        }
        // An empty or null name calls the popped value itself, with an undefined `this` and no
        // home.
        const Value function = name.empty() ? object : getMember(object, name);
        if (!function.isObject() || !heap_[function.object].function) {
            notUnderstood(name.empty() ? std::string("a call of a value") : name + "()");
            push(a, Value{});
        } else {
            // For a method call, home is the object the method was found on, which gives super
            // inside the method its starting point.
            push(a, call(function, name.empty() ? Value{} : object, std::move(callArgs), name.empty() ? std::nullopt : holderOf(object, name)));
        }
        break;
    }
    // Pops the return value (undefined on an empty stack) and ends this activation only.
    case Action::Return: result = pop(a); return false;
    case Action::NewObject:
    case Action::NewMethod: {
        std::string name;
        Value constructor;
        std::vector<Value> callArgs;
        if (static_cast<Action>(code) == Action::NewObject) {
            name = text(pop(a));
            callArgs = popArgs(a);
            constructor = getVariable(a, name);
        } else {
            const Value methodName = pop(a);
            const Value object = pop(a);
            callArgs = popArgs(a);
            name = methodName.isNullish() ? std::string{} : text(methodName);
            // As with CallMethod, an empty name uses the popped value itself as the constructor.
            constructor = name.empty() ? object : getMember(object, name);
        }
        if (!constructor.isObject())
            notUnderstood("new " + name);
        push(a, constructor.isObject() ? construct(constructor, std::move(callArgs)) : Value{});
        break;
    }
    case Action::InitArray: {
        // The first value popped becomes element 0, so the element pushed last lands first.
        const std::vector<Value> items = popArgs(a);
        const auto array = newArray(items);
        push(a, array ? Value::ofObject(*array) : Value{});
        break;
    }
    case Action::InitObject: {
        const double count = number(pop(a));
        const auto object = newObject(objectProto_);
        // Each pair pops the value, then the name. The count is capped at 1e6 and stops early on
        // an empty stack; if the object could not be made, the pairs are still popped.
        for (double i = 0; i < count && i < 1e6 && !a.stack.empty(); ++i) {
            Value value = pop(a);
            const std::string name = text(pop(a));
            if (object)
                setMember(Value::ofObject(*object), name, std::move(value));
        }
        push(a, object ? Value::ofObject(*object) : Value{});
        break;
    }
    case Action::TypeOf: push(a, Value::of(typeOf(pop(a)))); break;
    case Action::TargetPath: {
        const auto clip = clipOf(pop(a));
        push(a, clip ? Value::of(targetPath(*clip)) : Value{});
        break;
    }
    case Action::Enumerate:
    case Action::Enumerate2: {
        const Value popped = pop(a);
        const Value object = static_cast<Action>(code) == Action::Enumerate ? getVariable(a, text(popped)) : popped;
        // null marks the bottom of the names, so a loop in the bytecode can pop names until it
        // reaches it.
        push(a, Value::null());
        for (std::string& name : enumerate(object))
            push(a, Value::of(std::move(name)));
        break;
    }
    case Action::Add2:
        // Objects become text ("[object Object]", a clip's path): text joins, numbers add.
        binary([&](const Value& x, const Value& y) {
            const auto textual = [](const Value& v) { return v.type == Value::Type::String || v.isObject(); };
            // "1" + 2 gives "12", while true + 1 gives 2, because booleans are not textual here.
            if (textual(x) || textual(y))
                return Value::of(cappedString(text(x) + text(y)));
            return Value::of(number(x) + number(y));
        });
        break;
    case Action::Less2:
    case Action::Greater:
        // Greater swaps the operands and tests less. Two strings compare by their bytes; if either
        // number is NaN the result is undefined, not false.
        binary([&](const Value& x, const Value& y) {
            const bool less = static_cast<Action>(code) == Action::Less2;
            const Value& first = less ? x : y;
            const Value& second = less ? y : x;
            if (first.type == Value::Type::String && second.type == Value::Type::String)
                return Value::of(first.string < second.string);
            const double p = number(first), q = number(second);
            if (std::isnan(p) || std::isnan(q))
                return Value{};
            return Value::of(p < q);
        });
        break;
    case Action::Equals2: binary([&](const Value& x, const Value& y) { return Value::of(equalsLoosely(x, y)); }); break;
    case Action::StrictEquals: binary([&](const Value& x, const Value& y) { return Value::of(equalsStrictly(x, y)); }); break;
    case Action::ToNumber: push(a, Value::of(number(pop(a)))); break;
    case Action::ToString: push(a, Value::of(text(pop(a)))); break;
    case Action::PushDuplicate: {
        // Duplicating an empty stack pushes undefined.
        Value top = a.stack.empty() ? Value{} : a.stack.back();
        push(a, std::move(top));
        break;
    }
    case Action::StackSwap:
        if (a.stack.size() >= 2)
            std::swap(a.stack[a.stack.size() - 1], a.stack[a.stack.size() - 2]);
        break;
    case Action::GetMember: {
        const std::string name = text(pop(a));
        const Value object = pop(a);
        push(a, getMember(object, name));
        break;
    }
    case Action::SetMember: {
        Value value = pop(a);
        const std::string name = text(pop(a));
        const Value object = pop(a);
        setMember(object, name, std::move(value));
        break;
    }
    case Action::Increment: push(a, Value::of(number(pop(a)) + 1)); break;
    case Action::Decrement: push(a, Value::of(number(pop(a)) - 1)); break;
    case Action::InstanceOf: {
        const Value constructor = pop(a);
        const Value object = pop(a);
        push(a, Value::of(instanceOf(object, constructor)));
        break;
    }
    // Both operands go through toInt32 first, and the result becomes a double again.
    case Action::BitAnd: bits([](std::int32_t x, std::int32_t y) { return x & y; }); break;
    case Action::BitOr: bits([](std::int32_t x, std::int32_t y) { return x | y; }); break;
    case Action::BitXor: bits([](std::int32_t x, std::int32_t y) { return x ^ y; }); break;
    case Action::BitLShift:
        bits([](std::int32_t x, std::int32_t y) {
            // The shift count is masked to 5 bits, so 1 << 33 gives 2. Shifting as unsigned means
            // bits moved into the sign give a negative value instead of undefined behaviour.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (static_cast<std::uint32_t>(y) & 31));
        });
        break;
    case Action::BitRShift: bits([](std::int32_t x, std::int32_t y) { return x >> (static_cast<std::uint32_t>(y) & 31); }); break;
    case Action::BitURShift:
        // Shifts as unsigned, so -1 >>> 0 gives 4294967295.
        binary([&](const Value& x, const Value& y) {
            const auto value = static_cast<std::uint32_t>(toInt32(number(x)));
            return Value::of(static_cast<double>(value >> (static_cast<std::uint32_t>(toInt32(number(y))) & 31)));
        });
        break;
    case Action::Extends: {
        // The subclass gets a new prototype chained to the superclass's prototype, with
        // __constructor__ and constructor naming the superclass. Whatever was on its old prototype
        // is no longer reached.
        const Value superclass = pop(a);
        const Value subclass = pop(a);
        if (superclass.isObject() && subclass.isObject()) {
            const Value superProto = getMember(superclass, "prototype");
            const auto proto = newObject(superProto.isObject() ? std::optional<ObjectId>(superProto.object) : std::nullopt);
            if (proto) {
                setMember(Value::ofObject(*proto), "__constructor__", superclass);
                setMember(Value::ofObject(*proto), "constructor", superclass);
                setMember(subclass, "prototype", Value::ofObject(*proto));
            }
        }
        break;
    }
    case Action::GotoFrame: {
        // A 0-based frame index used directly, bypassing the 1-based gotoFrame helper; the clip
        // stops.
        const std::uint16_t frame = reader.readU16();
        if (const auto clip = clipTarget())
            stage_->gotoFrame(*clip, frame, false);
        break;
    }
    case Action::GetUrl: break; // pages and movies from elsewhere are not loaded
    case Action::GetUrl2:
        // Pops the window and the URL and loads nothing.
        pop(a);
        pop(a);
        break;
    case Action::StoreRegister: {
        // Copies the top of the stack without popping it; an index past the registers is ignored.
        const std::uint8_t index = reader.readU8();
        std::vector<Value>& registers = registersOf(a);
        if (index < registers.size())
            registers[index] = a.stack.empty() ? Value{} : a.stack.back();
        break;
    }
    case Action::ConstantPool: {
        // Replaces this activation's pool. It is shared, so functions defined afterwards keep this
        // pool; reading stops early when the record runs out of bytes.
        const std::uint16_t count = reader.readU16();
        auto pool = std::make_shared<std::vector<std::string>>();
        for (std::uint16_t i = 0; i < count && reader.remaining() > 0; ++i)
            pool->push_back(readString(reader));
        a.pool = std::move(pool);
        break;
    }
    case Action::WaitForFrame: break;  // every frame is loaded
    // Pops the frame; the count of actions to skip is never used.
    case Action::WaitForFrame2: pop(a); break;
    case Action::GotoLabel: {
        const std::string label = readString(reader);
        if (const auto clip = clipTarget())
            stage_->gotoLabel(*clip, label, false);
        break;
    }
    case Action::DefineFunction:
    case Action::DefineFunction2: {
        // The record holds the header only. The body is the `size` bytes that follow it, and pc
        // skips over them. A named function becomes a local; an anonymous one is pushed.
        Function function;
        const std::string name = readString(reader);
        const std::uint16_t params = reader.readU16();
        function.two = static_cast<Action>(code) == Action::DefineFunction2;
        if (function.two) {
            function.registerCount = reader.readU8();
            function.flags = reader.readU16();
        }
        for (std::uint16_t i = 0; i < params && reader.remaining() > 0; ++i) {
            function.paramRegisters.push_back(function.two ? reader.readU8() : 0);
            function.params.push_back(readString(reader));
        }
        const std::uint16_t size = reader.readU16();
        // A header that overran its record, or a body running past the code, ends execution.
        if (reader.overrun() || next + size > a.code.size())
            return false;
        function.body = a.code.subspan(next, size);
        pc = next + size;
        const ObjectId defined = defineFunction(a, std::move(function));
        if (name.empty())
            push(a, Value::ofObject(defined));
        else
            defineLocal(a, name, Value::ofObject(defined));
        break;
    }
    case Action::Try: {
        const std::uint8_t flags = reader.readU8();
        const std::uint16_t trySize = reader.readU16();
        const std::uint16_t catchSize = reader.readU16();
        reader.readU16(); // the finally block runs as it comes
        // Stores the try block's end and, if flag bit 0 is set, the catch size to skip there. With
        // try 10 and catch 6, reaching next + 10 moves pc to next + 16.
        a.tries.emplace_back(next + trySize, (flags & 0x01) ? catchSize : 0);
        break;
    }
    case Action::With: {
        const std::uint16_t size = reader.readU16();
        const Value object = pop(a);
        // A value that is not an object, or nesting past 16 levels, is dropped. The block's body
        // still runs, only without the extra scope.
        if (object.isObject() && a.with.size() < 16) {
            a.with.push_back(object.object);
            a.withEnds.push_back(next + size);
        }
        break;
    }
    case Action::Push:
        // Reads typed values one after another until the record's bytes are used up.
        while (reader.remaining() > 0 && !reader.overrun()) {
            const auto kind = static_cast<PushKind>(reader.readU8());
            switch (kind) {
            case PushKind::String: push(a, Value::of(readString(reader))); break;
            case PushKind::Float: push(a, Value::of(static_cast<double>(readFloat(reader)))); break;
            case PushKind::Null: push(a, Value::null()); break;
            case PushKind::Undefined: push(a, Value{}); break;
            case PushKind::Register: {
                const std::uint8_t index = reader.readU8();
                const std::vector<Value>& registers = registersOf(a);
                push(a, index < registers.size() ? registers[index] : Value{});
                break;
            }
            case PushKind::Boolean: push(a, Value::of(reader.readU8() != 0)); break;
            case PushKind::Double: push(a, Value::of(readDouble(reader))); break;
            // The 32 bits are read as a signed integer.
            case PushKind::Integer: push(a, Value::of(static_cast<double>(static_cast<std::int32_t>(reader.readU32())))); break;
            case PushKind::Constant8:
            case PushKind::Constant16: {
                // A pool index past the end, or a missing pool, pushes undefined.
                const std::size_t index = kind == PushKind::Constant16 ? reader.readU16() : reader.readU8();
                push(a, a.pool && index < a.pool->size() ? Value::of((*a.pool)[index]) : Value{});
                break;
            }
            default: return false; // a kind no movie writes: the record cannot be read on
            }
        }
        break;
    case Action::Jump:
        if (!jump(static_cast<std::int16_t>(reader.readU16())))
            return false;
        break;
    case Action::If: {
        // Pops the condition and jumps only when it is true; a jump out of range ends execution.
        const auto offset = static_cast<std::int16_t>(reader.readU16());
        if (truth(pop(a)) && !jump(offset))
            return false;
        break;
    }
    case Action::Call: {
        // call("frame"), call("target:label"): the frame's scripts run now, as a subroutine.
        auto [clip, where] = frameReference(a, text(pop(a)));
        if (!clip)
            break;
        char* end = nullptr;
        const double numbered = std::strtod(where.c_str(), &end);
        // "3" means index 2, and anything not wholly numeric is looked up as a label. An unknown
        // label, or an unresolved clip, runs nothing.
        const std::optional<std::uint32_t> index =
            !where.empty() && *end == '\0' ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(bounded(numbered - 1, 0, 1e9)))
                                           : stage_->frameLabelled(*clip, where);
        if (!index)
            break;
        if (depth_ >= limits_.callDepth) {
            notUnderstood("calls within calls deeper than a script may go");
            break;
        }
        for (const std::span<const std::uint8_t> script : stage_->frameScripts(*clip, *index)) {
            // Each frame script gets a fresh activation: the shared registers, no pool and no
            // locals, with the clip as both target and `this`.
            Activation called;
            called.code = script;
            called.clip = *clip;
            called.target = *clip;
            called.self = clipValue(*clip);
            ++depth_;
            execute(called);
            --depth_;
        }
        break;
    }
    case Action::GotoFrame2: {
        const std::uint8_t flags = reader.readU8();
        // The bias is added only to numeric frames; a string frame goes through frameReference and
        // gotoFrame without it.
        const std::uint16_t bias = (flags & 0x02) ? reader.readU16() : 0;
        const Value frame = pop(a);
        const bool play = (flags & 0x01) != 0;
        if (frame.type == Value::Type::String) {
            const auto [clip, where] = frameReference(a, frame.string);
            if (clip)
                gotoFrame(*clip, Value::of(where), play);
        } else if (const auto clip = clipTarget()) {
            gotoFrame(*clip, Value::of(number(frame) + bias), play);
        }
        break;
    }
    default: notUnderstood("action " + std::to_string(code)); break;
    }
    // For a record with a length, reading past its arguments stops execution; single-byte actions
    // read no arguments and always continue.
    return !reader.overrun() || code < 0x80;
}

} // namespace tovarel::avm1
