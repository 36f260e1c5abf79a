// Calling the machine's own functions: the dispatch, and the language helpers (Array, String,
// Math, the global functions) scripts compute with.
#include "script/avm1_activation.h"
#include "script/avm1_natives.h"
#include "script/language_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovarel::avm1 {
namespace {

// Reads argument i as a number for the given script version; a missing argument or one that is
// undefined gives the fallback instead. For example, argAt(args, 1, 10, v) on a one-element list
// returns 10.
double argAt(const std::vector<Value>& args, std::size_t i, double fallback, int version) {
    return i < args.size() && !args[i].isUndefined() ? toNumber(args[i], version) : fallback;
}

} // namespace

// Runs a built-in function for a script call. Natives with their own behaviour are handled in the
// switch. The rest are sent to a family handler by enum range, so each family's members must stay
// contiguous in the Native enum, between the first and last names tested below.
Value Avm1Scripts::callNative(Native native, const Value& self, std::vector<Value>& args) {
    // A missing argument reads as a default (undefined) Value rather than indexing past the end,
    // so natives can take arg(n) without checking the count.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
    switch (native) {
    case Native::None:
    case Native::Ignored: return {};
    case Native::ObjectClass:
    case Native::ClipClass: return {};
    case Native::ArrayClass: {
        // A lone numeric argument is a length, not an element: new Array(5) makes an empty array
        // whose length is 5. The length is clamped to 0..1e6, so a negative count gives length 0.
        if (args.size() == 1 && args[0].type == Value::Type::Number) {
            const auto array = newArray({});
            if (array)
                setMember(Value::ofObject(*array), "length", Value::of(bounded(args[0].number, 0.0, 1e6)));
            return array ? Value::ofObject(*array) : Value{};
        }
        const auto array = newArray(args);
        return array ? Value::ofObject(*array) : Value{};
    }
    case Native::SoundClass:
        if (self.isObject())
            soundState(self.object).target = clipOf(arg(0));
        return {};
    // With no arguments the conversion functions give "", 0 and false.
    case Native::StringClass: return Value::of(args.empty() ? std::string{} : text(args[0]));
    case Native::NumberClass: return Value::of(args.empty() ? 0.0 : number(args[0]));
    case Native::BooleanClass: return Value::of(!args.empty() && truth(args[0]));
    case Native::SetInterval: return setTimer(args, true);
    case Native::SetTimeout: return setTimer(args, false);
    // Every timer with this id is removed; an unknown id removes nothing and is not an error.
    case Native::ClearTimer: {
        const double id = number(arg(0));
        std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
        return {};
    }
    case Native::ParseInt: {
        const std::string digits = text(arg(0));
        // The radix defaults to 10 and is clamped to 0..36. Radices 0 and 1 then fall back to 10
        // on the next line. strtoll skips leading whitespace, accepts a sign, and with radix 16
        // also accepts a 0x prefix. It stops at the first invalid digit, so "12px" gives 12.
        const int radix = static_cast<int>(bounded(argAt(args, 1, 10, version_), 0, 36));
        char* end = nullptr;
        const long long value = std::strtoll(digits.c_str(), &end, radix >= 2 && radix <= 36 ? radix : 10);
        // If no digit was consumed, end is left at the start of the string, which signals NaN:
        // parseInt("abc") is NaN, not 0.
        return Value::of(end == digits.c_str() ? std::nan("") : static_cast<double>(value));
    }
    case Native::ParseFloat: {
        const std::string digits = text(arg(0));
        char* end = nullptr;
        const double value = std::strtod(digits.c_str(), &end);
        // Same rule as parseInt: "3.5kg" gives 3.5, while "kg" gives NaN because strtod consumed
        // nothing.
        return Value::of(end == digits.c_str() ? std::nan("") : value);
    }
    case Native::IsNaN: return Value::of(std::isnan(number(arg(0))));
    case Native::IsFinite: return Value::of(std::isfinite(number(arg(0))));
    case Native::RegisterClass:
        // The class is stored only when the name resolves to a character and the second argument
        // is an object. The call reports true either way.
        if (const auto character = stage_->characterNamed(text(arg(0))); character && arg(1).isObject())
            registered_[*character] = arg(1).object;
        return Value::of(true);
    case Native::GetTimer: return Value::of(std::floor(static_cast<double>(stage_->now()) / 44.1));
    case Native::Escape: return Value::of(text(arg(0)));
    case Native::StringFromCharCode: {
        std::vector<double> codes;
        for (const Value& code : args)
            codes.push_back(number(code));
        return Value::of(cappedString(language::fromCharCodes(codes)));
    }
    case Native::ObjectHasOwn:
        // Looks only at the object's own property table, not its prototypes. The id is
        // bounds-checked against the heap first, so a stale id answers false.
        return Value::of(self.isObject() && self.object < heap_.size() && heap_[self.object].properties.contains(key(text(arg(0)))));
    case Native::ObjectToString:
        // A number in another base: its integer part, as Flash writes it.
        if (self.type == Value::Type::Number)
            return Value::of(language::numberInRadix(self.number, argAt(args, 0, 10, version_)));
        return Value::of(text(self));
    case Native::BroadcasterInitialize:
    case Native::BroadcasterAdd:
    case Native::BroadcasterRemove:
    case Native::BroadcasterSend: return broadcasterMethod(native, self, args);
    case Native::SharedObjectGetLocal: {
        // A new store object, with its own data object, is built on every call.
        const auto store = newObject(objectProto_);
        const auto data = newObject(objectProto_);
        if (!store || !data)
            return {};
        setMember(Value::ofObject(*store), "data", Value::ofObject(*data));
        setMember(Value::ofObject(*store), "flush", Value::ofObject(newNative(Native::Ignored)));
        setMember(Value::ofObject(*store), "clear", Value::ofObject(newNative(Native::Ignored)));
        return Value::ofObject(*store);
    }
    case Native::FunctionCall: {
        // The first argument becomes this, and the rest become the arguments. With no arguments
        // both iterators are end(), so rest is empty.
        std::vector<Value> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
        return call(self, arg(0), std::move(rest));
    }
    // The second argument is read as an array, capped at 10000 elements. A non-object second
    // argument means the call gets no arguments.
    case Native::FunctionApply: {
        std::vector<Value> rest;
        if (arg(1).isObject())
            for (std::uint32_t i = 0, n = arrayLength(arg(1).object); i < n && i < 10000; ++i)
                rest.push_back(getMember(arg(1), std::to_string(i)));
        return call(self, arg(0), std::move(rest));
    }
    default: break;
    }
    // The clip is resolved from this. Clip methods run only when it resolves to a clip the stage
    // still reports alive; otherwise the call yields undefined.
    if (native >= Native::ClipPlay && native <= Native::ClipSwfVersion) {
        const auto clip = clipOf(self);
        if (native == Native::ClipBytes)
            return Value::of(100.0);
        return clip && stage_->alive(*clip) ? clipMethod(native, *clip, args) : Value{};
    }
    if (native >= Native::SoundAttach && native <= Native::SoundPosition)
        return self.isObject() ? soundMethod(native, self.object, args) : Value{};
    // Array methods need an object as this, while string methods convert any this to text first,
    // so "abc".charAt works on a primitive.
    if (native >= Native::ArrayPush && native <= Native::ArraySort)
        return self.isObject() ? arrayMethod(native, self.object, args) : Value{};
    if (native >= Native::StringCharAt && native <= Native::StringSplit)
        return stringMethod(native, text(self), args);
    if (native >= Native::MathAbs && native <= Native::MathLog)
        return mathFunction(native, args);
    return {};
}

// AsBroadcaster.initialize(object) gives an object a list of listeners and the methods that add
// and remove them and send them a message (each listener's method of that name is called).
Value Avm1Scripts::broadcasterMethod(Native native, const Value& self, std::vector<Value>& args) {
    // initialize takes its target from the first argument; the other three act on the object they
    // were called on.
    const Value target = native == Native::BroadcasterInitialize ? (args.empty() ? Value{} : args[0]) : self;
    if (!target.isObject())
        return {};
    Value listeners = getMember(target, "_listeners");
    // initialize always installs a fresh empty list, even over an existing one. The other methods
    // create a list only if _listeners is missing or not an object.
    if (native == Native::BroadcasterInitialize || !listeners.isObject()) {
        const auto made = newArray({});
        if (!made)
            return {};
        listeners = Value::ofObject(*made);
        setMember(target, "_listeners", listeners);
    }
    // Copies the listener array into a vector, capped at 10000 entries. Because send iterates this
    // copy, listeners added or removed during a broadcast do not change who receives that message.
    const auto items = [&] {
        std::vector<Value> all;
        for (std::uint32_t i = 0, n = arrayLength(listeners.object); i < n && i < 10000; ++i)
            all.push_back(getMember(listeners, std::to_string(i)));
        return all;
    };
    switch (native) {
    case Native::BroadcasterInitialize:
        setMember(target, "addListener", Value::ofObject(newNative(Native::BroadcasterAdd)));
        setMember(target, "removeListener", Value::ofObject(newNative(Native::BroadcasterRemove)));
        setMember(target, "broadcastMessage", Value::ofObject(newNative(Native::BroadcasterSend)));
        return {};
    case Native::BroadcasterAdd:
    case Native::BroadcasterRemove: {
        if (args.empty())
            return Value::of(false);
        std::vector<Value> all = items();
        // Listeners are matched by strict equality, so the same object added twice is stored once.
        const auto found = std::find_if(all.begin(), all.end(), [&](const Value& each) { return equalsStrictly(each, args[0]); });
        if (native == Native::BroadcasterAdd && found == all.end())
            all.push_back(args[0]);
        else if (native == Native::BroadcasterRemove && found != all.end())
            all.erase(found);
        else
            return Value::of(native == Native::BroadcasterAdd);
        // The list is replaced by a new array rather than edited in place, so a broadcast already
        // iterating the old contents is unaffected.
        const auto replaced = newArray(all);
        if (replaced)
            setMember(target, "_listeners", Value::ofObject(*replaced));
        return Value::of(true);
    }
    case Native::BroadcasterSend: {
        if (args.empty())
            return {};
        const std::string message = text(args[0]);
        std::vector<Value> rest(args.begin() + 1, args.end());
        for (const Value& listener : items())
            if (const Value handler = getMember(listener, message); handler.isObject())
                call(handler, listener, rest);
        return {};
    }
    default: return {};
    }
}

Value Avm1Scripts::arrayMethod(Native native, ObjectId array, std::vector<Value>& args) {
    const Value self = Value::ofObject(array);
    // The length is read once up front. Each case computes its new contents from this value and
    // writes length back explicitly.
    const std::uint32_t length = arrayLength(array);
    const auto item = [&](std::uint32_t i) { return getMember(self, std::to_string(i)); };
    const auto setLength = [&](std::uint32_t n) { setMember(self, "length", Value::of(static_cast<double>(n))); };
    switch (native) {
    case Native::ArrayPush:
        // New elements go at indices length, length+1, and so on. Pushing 2 values onto a length-3
        // array writes "3" and "4" and returns 5.
        for (std::size_t i = 0; i < args.size(); ++i)
            setMember(self, std::to_string(length + i), args[i]);
        setLength(length + static_cast<std::uint32_t>(args.size()));
        return Value::of(static_cast<double>(length + args.size()));
    case Native::ArrayPop: {
        if (length == 0)
            return {};
        // The last element is read before the length shrinks, so its value is still returned.
        Value last = item(length - 1);
        setLength(length - 1);
        return last;
    }
    case Native::ArrayShift:
    case Native::ArrayUnshift: {
        std::vector<Value> items;
        // Shift and unshift copy up to 100000 elements, change the copy, then write every index
        // back from 0. Shift on an empty array returns undefined and leaves the length at 0.
        for (std::uint32_t i = 0; i < length && i < 100000; ++i)
            items.push_back(item(i));
        Value first;
        if (native == Native::ArrayShift && !items.empty()) {
            first = items.front();
            items.erase(items.begin());
        } else if (native == Native::ArrayUnshift) {
            items.insert(items.begin(), args.begin(), args.end());
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            setMember(self, std::to_string(i), items[i]);
        setLength(static_cast<std::uint32_t>(items.size()));
        return native == Native::ArrayShift ? first : Value::of(static_cast<double>(items.size()));
    }
    case Native::ArrayJoin: {
        // The separator is "," when none is given or it is undefined. Joining stops adding pieces
        // once the text reaches the string limit, and cappedString trims any overshoot.
        const std::string separator = args.empty() || args[0].isUndefined() ? std::string(",") : text(args[0]);
        std::string joined;
        for (std::uint32_t i = 0; i < length && joined.size() < limits_.stringLength; ++i)
            joined += (i > 0 ? separator : std::string{}) + text(item(i));
        return Value::of(cappedString(std::move(joined)));
    }
    case Native::ArraySplice:
    case Native::ArrayReverse:
    case Native::ArraySort: {
        std::vector<Value> items;
        for (std::uint32_t i = 0; i < length && i < 100000; ++i)
            items.push_back(item(i));
        Value result = self;
        if (native == Native::ArrayReverse) {
            std::reverse(items.begin(), items.end());
        } else if (native == Native::ArraySort) {
            // By a comparison function when given (bounded like every call), else as text.
            const Value compare = args.empty() ? Value{} : args[0];
            language::mergeSort(items, [&](const Value& x, const Value& y) {
                if (compare.isObject())
                    return !aborted_ && number(call(compare, Value{}, {x, y})) < 0;
                // Without a comparator, items are compared as text byte by byte, so "10" sorts
                // before "9".
                return text(x) < text(y);
            });
        } else {
            // sliceRange normalises the start. For example, with length 5, splice(1, 2, "a") gives
            // from 1; the count of 2 is clamped to 0..to-from. Items 1 and 2 are removed, "a" is
            // inserted at 1, and the result is [x0, "a", x3, x4].
            const auto [from, to] = language::sliceRange(argAt(args, 0, 0, version_), static_cast<double>(length), items.size());
            const auto count = static_cast<std::size_t>(bounded(argAt(args, 1, static_cast<double>(to - from), version_), 0,
                                                                static_cast<double>(to - from)));
            const std::vector<Value> removed(items.begin() + static_cast<std::ptrdiff_t>(from),
                                             items.begin() + static_cast<std::ptrdiff_t>(from + count));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(from + count));
            if (args.size() > 2)
                items.insert(items.begin() + static_cast<std::ptrdiff_t>(from), args.begin() + 2, args.end());
            // Splice returns a new array of the removed items, while reverse and sort return the
            // same array.
            const auto made = newArray(removed);
            result = made ? Value::ofObject(*made) : Value{};
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            setMember(self, std::to_string(i), items[i]);
        setLength(static_cast<std::uint32_t>(items.size()));
        return result;
    }
    case Native::ArraySlice:
    case Native::ArrayConcat: {
        std::vector<Value> items;
        // Slice takes its bounds from the arguments, with the end defaulting to the length. Concat
        // starts with the whole array.
        const auto [from, to] = native == Native::ArraySlice
                                    ? language::sliceRange(argAt(args, 0, 0, version_), argAt(args, 1, length, version_), length)
                                    : std::pair<std::size_t, std::size_t>{0, length};
        for (std::size_t i = from; i < to && i < 100000; ++i)
            items.push_back(item(static_cast<std::uint32_t>(i)));
        if (native == Native::ArrayConcat) {
            for (const Value& more : args) {
                // An array argument is flattened one level, element by element. Any other value,
                // including a plain object, is appended as a single item. The total is capped at
                // 100000.
                if (more.isObject() && more.object < heap_.size() && heap_[more.object].array)
                    for (std::uint32_t i = 0, n = arrayLength(more.object); i < n && items.size() < 100000; ++i)
                        items.push_back(getMember(more, std::to_string(i)));
                else
                    items.push_back(more);
            }
        }
        const auto made = newArray(items);
        return made ? Value::ofObject(*made) : Value{};
    }
    default: return {};
    }
}

// The parameter text shadows the member function text(), so argument conversions inside must call
// this->text explicitly.
Value Avm1Scripts::stringMethod(Native native, const std::string& text, std::vector<Value>& args) {
    const double n = static_cast<double>(text.size());
    const auto at = [&](std::size_t i, double fallback) { return argAt(args, i, fallback, version_); };
    switch (native) {
    case Native::StringCharAt: return Value::of(language::charAt(text, at(0, 0)));
    case Native::StringCharCodeAt: return Value::of(language::charCodeAt(text, at(0, 0)));
    case Native::StringIndexOf:
    case Native::StringLastIndexOf: {
        // With no argument, the search is for the literal "undefined", the text form of a missing
        // value.
        const std::string sought = args.empty() ? std::string("undefined") : this->text(args[0]);
        const bool last = native == Native::StringLastIndexOf;
        // lastIndexOf starts from the end by default and indexOf from 0.
        return Value::of(language::indexOf(text, sought, at(1, last ? n : 0), last));
    }
    case Native::StringSubstr: return Value::of(language::substr(text, at(0, 0), at(1, n)));
    case Native::StringSubstring: return Value::of(language::substring(text, at(0, 0), at(1, n)));
    case Native::StringSlice: {
        const auto [from, to] = language::sliceRange(at(0, 0), at(1, n), text.size());
        return Value::of(text.substr(from, to - from));
    }
    case Native::StringToLower:
    case Native::StringToUpper: return Value::of(language::changeCase(text, native == Native::StringToUpper));
    case Native::StringSplit: {
        std::vector<Value> pieces;
        // An omitted or undefined separator gives a one-element array holding the whole string.
        // Otherwise the result is at most 100000 pieces.
        if (args.empty() || args[0].isUndefined())
            pieces.push_back(Value::of(text));
        else
            for (std::string& piece : language::split(text, this->text(args[0]), 100000))
                pieces.push_back(Value::of(std::move(piece)));
        const auto array = newArray(pieces);
        return array ? Value::ofObject(*array) : Value{};
    }
    default: return {};
    }
}

Value Avm1Scripts::mathFunction(Native native, std::vector<Value>& args) {
    // Missing or undefined arguments become NaN, so Math.sqrt() is NaN.
    const double x = argAt(args, 0, std::nan(""), version_);
    const double y = argAt(args, 1, std::nan(""), version_);
    switch (native) {
    case Native::MathAbs: return Value::of(std::fabs(x));
    case Native::MathCeil: return Value::of(std::ceil(x));
    case Native::MathFloor: return Value::of(std::floor(x));
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2.
    case Native::MathRound: return Value::of(std::floor(x + 0.5));
    // With fewer than two arguments the first is returned, so Math.min() is NaN. fmin and fmax
    // return the other operand when one is NaN, so Math.min(NaN, 3) gives 3.
    case Native::MathMin: return Value::of(args.size() < 2 ? x : std::fmin(x, y));
    case Native::MathMax: return Value::of(args.size() < 2 ? x : std::fmax(x, y));
    case Native::MathRandom: return Value::of(nextRandom());
    case Native::MathSqrt: return Value::of(std::sqrt(x));
    case Native::MathSin: return Value::of(std::sin(x));
    case Native::MathCos: return Value::of(std::cos(x));
    case Native::MathTan: return Value::of(std::tan(x));
    case Native::MathAtan: return Value::of(std::atan(x));
    case Native::MathAtan2: return Value::of(std::atan2(x, y));
    case Native::MathPow: return Value::of(std::pow(x, y));
    case Native::MathExp: return Value::of(std::exp(x));
    case Native::MathLog: return Value::of(std::log(x));
    default: return {};
    }
}

} // namespace tovarel::avm1
