// An ActionScript 3 bytecode file (the ABC data of a DoABC tag) as read: the constant pool, the
// methods and their bodies, the classes with their instance and static traits, the scripts.
// Indexes stay as the file gives them (0 is "none" or "*" where the format says so); a reader
// of the structures checks them against the tables before use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovarel {
class BitReader;
}

namespace tovarel::abc {

// Multiname kinds, as the format numbers them.
enum class MultinameKind : std::uint8_t {
    QName = 0x07,
    QNameA = 0x0D,
    RTQName = 0x0F,
    RTQNameA = 0x10,
    RTQNameL = 0x11,
    RTQNameLA = 0x12,
    Multiname = 0x09,
    MultinameA = 0x0E,
    MultinameL = 0x1B,
    MultinameLA = 0x1C,
    TypeName = 0x1D,
};

struct Namespace {
    std::uint8_t kind = 0;
    std::uint32_t name = 0; // string index
};

struct Multiname {
    MultinameKind kind = MultinameKind::QName;
    std::uint32_t ns = 0;     // QName: namespace index
    std::uint32_t name = 0;   // string index (0: any name)
    std::uint32_t nsSet = 0;  // Multiname, MultinameL
    std::uint32_t base = 0;   // TypeName: the generic type's multiname
    std::vector<std::uint32_t> params; // TypeName
};

struct ConstantPool {
    std::vector<std::int32_t> ints{0};
    std::vector<std::uint32_t> uints{0};
    std::vector<double> doubles{0};
    std::vector<std::string> strings{std::string{}};
    std::vector<Namespace> namespaces{Namespace{}};
    std::vector<std::vector<std::uint32_t>> nsSets{{}};
    std::vector<Multiname> multinames{Multiname{}};
};

// A constant value: a kind byte and an index into the pool table the kind names.
struct ConstantValue {
    std::uint32_t index = 0;
    std::uint8_t kind = 0;
};

struct Method {
    std::vector<std::uint32_t> paramTypes;
    std::uint32_t returnType = 0;
    std::uint32_t name = 0;
    std::uint8_t flags = 0;
    std::vector<ConstantValue> optionals; // defaults of the last parameters
    std::optional<std::uint32_t> body;    // index into the bodies, when one was read
};

// Trait kinds (the low four bits of the kind byte).
enum class TraitKind : std::uint8_t { Slot = 0, Method = 1, Getter = 2, Setter = 3, Class = 4, Function = 5, Const = 6 };

struct Trait {
    std::uint32_t name = 0; // multiname index
    TraitKind kind = TraitKind::Slot;
    std::uint32_t slot = 0;  // slot or dispatch id
    std::uint32_t index = 0; // Slot/Const: type name; Class: class; Function/Method/Getter/Setter: method
    ConstantValue value;     // Slot/Const: the initial value (index 0: none)
};

struct Instance {
    std::uint32_t name = 0;      // multiname
    std::uint32_t superName = 0; // multiname (0: none)
    std::uint8_t flags = 0;
    std::vector<std::uint32_t> interfaces;
    std::uint32_t initializer = 0; // method
    std::vector<Trait> traits;
};

struct Class {
    std::uint32_t initializer = 0; // method (the static initializer)
    std::vector<Trait> traits;
};

struct Script {
    std::uint32_t initializer = 0; // method
    std::vector<Trait> traits;
};

struct ExceptionHandler {
    std::uint32_t from = 0, to = 0, target = 0, type = 0, variable = 0;
};

struct MethodBody {
    std::uint32_t method = 0;
    std::uint32_t maxStack = 0, localCount = 0, initScopeDepth = 0, maxScopeDepth = 0;
    std::vector<std::uint8_t> code;
    std::vector<ExceptionHandler> exceptions;
    std::vector<Trait> traits;
};

struct AbcFile {
    std::uint16_t minorVersion = 0, majorVersion = 0;
    ConstantPool pool;
    std::vector<Method> methods;
    std::vector<Instance> instances; // instances[i] and classes[i] describe class i
    std::vector<Class> classes;
    std::vector<Script> scripts;
    std::vector<MethodBody> bodies;
};

// A variable-length integer (u30, u32): 7 bits a byte, low groups first, at most five bytes.
std::uint32_t readU30(BitReader& bytes);

// Reads ABC data. None when it is cut short, or a count or kind cannot be right; nothing is
// allocated on a count's word beyond what the bytes left could hold.
std::optional<AbcFile> readAbcFile(std::span<const std::uint8_t> data);

// The ABC data of a DoABC tag (flags, a name, the data) or of the older form without them.
std::span<const std::uint8_t> abcDataOfTag(std::span<const std::uint8_t> tag, bool withFlagsAndName);

} // namespace tovarel::abc
