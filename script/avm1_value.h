// An ActionScript 1/2 value and the conversions between kinds, which differ by SWF version
// (before 7, undefined is 0 and "" and text count as numbers).
#pragma once

#include <cstdint>
#include <string>

namespace tovarel::avm1 {

using ObjectId = std::uint32_t;

struct Value {
    enum class Type : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    std::string string;
    ObjectId object = 0;

    static Value null() { return made(Type::Null); }
    static Value of(bool value) {
        Value v = made(Type::Boolean);
        v.boolean = value;
        return v;
    }
    static Value of(double value) {
        Value v = made(Type::Number);
        v.number = value;
        return v;
    }
    static Value of(std::string value) {
        Value v = made(Type::String);
        v.string = std::move(value);
        return v;
    }
    static Value ofObject(ObjectId id) {
        Value v = made(Type::Object);
        v.object = id;
        return v;
    }

    bool isUndefined() const { return type == Type::Undefined; }
    bool isObject() const { return type == Type::Object; }
    bool isNullish() const { return type == Type::Undefined || type == Type::Null; }

private:
    static Value made(Type type) {
        Value v;
        v.type = type;
        return v;
    }
};

// Numbers print as Flash prints them: integers without a point, others to 15 digits.
std::string numberText(double number);

double toNumber(const Value& value, int version);
// The same kind and the same value (the same object); NaN is not equal to itself.
bool strictlyEqual(const Value& a, const Value& b);
// Equal once converted: undefined and null to each other only; an object compared by its text;
// other kinds as numbers. Each machine writes values as text and numbers its own way.
template <typename Text, typename Number>
bool looselyEqual(const Value& a, const Value& b, const Text& text, const Number& number) {
    if (a.type == b.type)
        return strictlyEqual(a, b);
    if (a.isNullish() || b.isNullish())
        return a.isNullish() && b.isNullish();
    if (a.isObject() || b.isObject())
        return text(a) == text(b);
    return number(a) == number(b);
}
bool toBoolean(const Value& value, int version);
// Objects print as "[object Object]" (clips by their path, which the machine knows; not here).
std::string toText(const Value& value, int version);
std::int32_t toInt32(double number);
// A number held within [low, high], NaN taken as `low`: safe to turn into an integer.
double bounded(double number, double low, double high);

} // namespace tovarel::avm1
