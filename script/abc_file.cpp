// Reading ABC data through a bounded reader. Variable-length integers take 7 bits a byte, low
// groups first, at most five bytes.
#include "script/abc_file.h"

#include "core/bit_reader.h"

#include <cstring>

namespace tovarel::abc {
namespace {

// Method flags.
constexpr std::uint8_t kHasOptional = 0x08;
constexpr std::uint8_t kHasParamNames = 0x80;
// Instance flags.
constexpr std::uint8_t kProtectedNamespace = 0x08;
// The upper four bits of a trait's kind byte.
constexpr std::uint8_t kTraitHasMetadata = 0x40;

// Adds a failure flag that nothing clears to the BitReader's overrun state; failed() reports
// either, and count() then returns 0, so the loops that read counted entries stop.
class AbcReader {
public:
    explicit AbcReader(std::span<const std::uint8_t> data) : bytes_(data.data(), data.size()) {}

    bool failed() const { return failed_ || bytes_.overrun(); }

    std::uint32_t u30() { return readU30(bytes_); }
    // Sign-extends from the last bit actually read: one byte 0x7F gives 127 in 7 bits with bit 6
    // set, so the result is -1; a five-byte value (35 bits) is taken as it stands.
    std::int32_t s32() {
        const std::size_t before = bytes_.position();
        const std::uint32_t value = u30();
        const std::size_t used = bytes_.position() - before;
        const unsigned bits = static_cast<unsigned>(used * 7);
        if (bits > 0 && bits < 32 && (value >> (bits - 1) & 1)) // the top bit read is the sign
            return static_cast<std::int32_t>(value | ~0u << bits);
        return static_cast<std::int32_t>(value);
    }
    std::uint8_t u8() { return bytes_.readU8(); }
    std::uint16_t u16() { return bytes_.readU16(); }
    // The low 32-bit word comes first, then the high one; the 64 bits are copied into the double
    // unchanged.
    double d64() {
        const std::uint64_t low = bytes_.readU32();
        const std::uint64_t high = bytes_.readU32();
        const std::uint64_t bits = high << 32 | low;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string string() {
        const std::uint32_t size = u30();
        const std::uint8_t* at = bytes_.takeBytes(size);
        // When takeBytes yields no pointer the result is empty, as for a zero-length string.
        return at ? std::string(reinterpret_cast<const char*>(at), size) : std::string{};
    }
    std::vector<std::uint8_t> bytes(std::uint32_t size) {
        const std::uint8_t* at = bytes_.takeBytes(size);
        return at ? std::vector<std::uint8_t>(at, at + size) : std::vector<std::uint8_t>{};
    }
    // A count of entries each taking at least one byte: more than the bytes left cannot be.
    std::uint32_t count() {
        const std::uint32_t n = u30();
        // A count of 1000 with 10 bytes left sets the failure at once, so no loop or vector grows
        // on a size the data cannot back.
        if (n > bytes_.remaining())
            failed_ = true;
        return failed() ? 0 : n;
    }
    // A table whose entry 0 is implicit: the count includes it.
    std::uint32_t tableCount() {
        const std::uint32_t n = count();
        // A stored count of 0 or 1 means no explicit entries; 5 means four are read, appended
        // after the default entry each ConstantPool table starts with.
        return n > 0 ? n - 1 : 0;
    }
    void fail() { failed_ = true; }

private:
    BitReader bytes_;
    bool failed_ = false;
};

// Checked before the byte is trusted as a MultinameKind, since a byte matching no enumerator
// reaches none of the cases.
bool knownMultiname(std::uint8_t kind) {
    switch (static_cast<MultinameKind>(kind)) {
    case MultinameKind::QName:
    case MultinameKind::QNameA:
    case MultinameKind::RTQName:
    case MultinameKind::RTQNameA:
    case MultinameKind::RTQNameL:
    case MultinameKind::RTQNameLA:
    case MultinameKind::Multiname:
    case MultinameKind::MultinameA:
    case MultinameKind::MultinameL:
    case MultinameKind::MultinameLA:
    case MultinameKind::TypeName: return true;
    }
    return false;
}

void readPool(AbcReader& in, ConstantPool& pool) {
    // The seven tables follow in the format's fixed order; each loop also stops on failure, and
    // the entries already added are dropped with the whole file by readAbcFile.
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i)
        pool.ints.push_back(in.s32());
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i)
        pool.uints.push_back(in.u30());
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i)
        pool.doubles.push_back(in.d64());
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i)
        pool.strings.push_back(in.string());
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i) {
        Namespace ns;
        ns.kind = in.u8();
        ns.name = in.u30();
        pool.namespaces.push_back(ns);
    }
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i) {
        std::vector<std::uint32_t> set;
        // A namespace set's own count has no implicit entry.
        for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j)
            set.push_back(in.u30());
        pool.nsSets.push_back(std::move(set));
    }
    for (std::uint32_t i = 0, n = in.tableCount(); i < n && !in.failed(); ++i) {
        Multiname name;
        const std::uint8_t kind = in.u8();
        // An unknown kind leaves no way to tell how many fields follow, so reading stops here.
        if (!knownMultiname(kind)) {
            in.fail();
            return;
        }
        name.kind = static_cast<MultinameKind>(kind);
        switch (name.kind) {
        case MultinameKind::QName:
        case MultinameKind::QNameA:
            name.ns = in.u30();
            name.name = in.u30();
            break;
        case MultinameKind::RTQName:
        case MultinameKind::RTQNameA: name.name = in.u30(); break;
        case MultinameKind::RTQNameL:
        // These kinds take their name and namespace at run time, so no fields follow.
        case MultinameKind::RTQNameLA: break;
        case MultinameKind::Multiname:
        case MultinameKind::MultinameA:
            name.name = in.u30();
            name.nsSet = in.u30();
            break;
        case MultinameKind::MultinameL:
        case MultinameKind::MultinameLA: name.nsSet = in.u30(); break;
        case MultinameKind::TypeName:
            name.base = in.u30();
            for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j)
                name.params.push_back(in.u30());
            break;
        }
        pool.multinames.push_back(std::move(name));
    }
}

std::vector<Trait> readTraits(AbcReader& in) {
    std::vector<Trait> traits;
    for (std::uint32_t i = 0, n = in.count(); i < n && !in.failed(); ++i) {
        Trait trait;
        trait.name = in.u30();
        const std::uint8_t kind = in.u8();
        // The low four bits give the kind and must be at most Const (6); the upper four are flags,
        // of which only the metadata bit is used.
        if ((kind & 0x0F) > static_cast<std::uint8_t>(TraitKind::Const)) {
            in.fail();
            break;
        }
        trait.kind = static_cast<TraitKind>(kind & 0x0F);
        trait.slot = in.u30();
        trait.index = in.u30();
        if (trait.kind == TraitKind::Slot || trait.kind == TraitKind::Const) {
            trait.value.index = in.u30();
            // The value's kind byte is present only when its index is nonzero.
            if (trait.value.index != 0)
                trait.value.kind = in.u8();
        }
        // The metadata indexes this bit announces are read and dropped.
        if (kind & kTraitHasMetadata)
            for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j)
                in.u30();
        traits.push_back(trait);
    }
    // On failure the traits read so far are returned; the caller sees the failure through
    // in.failed().
    return traits;
}

} // namespace

std::uint32_t readU30(BitReader& bytes) {
    std::uint32_t value = 0;
    // Shifts 0, 7, 14, 21 and 28 allow five bytes; bytes 0x81 0x01 give 1 + (1 << 7) = 129, and
    // bits of the fifth byte above bit 31 fall off the 32-bit value.
    for (unsigned shift = 0; shift < 35; shift += 7) {
        const std::uint8_t byte = bytes.readU8();
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        // A reader past its end ends the loop at once.
        if ((byte & 0x80) == 0 || bytes.overrun())
            return value;
    }
    return value;
}

std::optional<AbcFile> readAbcFile(std::span<const std::uint8_t> data) {
    AbcReader in(data);
    AbcFile file;
    file.minorVersion = in.u16();
    file.majorVersion = in.u16();
    readPool(in, file.pool);

    for (std::uint32_t i = 0, n = in.count(); i < n && !in.failed(); ++i) {
        Method method;
        // The parameter count comes before the return type in the data.
        const std::uint32_t params = in.count();
        method.returnType = in.u30();
        for (std::uint32_t j = 0; j < params && !in.failed(); ++j)
            method.paramTypes.push_back(in.u30());
        method.name = in.u30();
        method.flags = in.u8();
        if (method.flags & kHasOptional) {
            for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j) {
                ConstantValue value;
                value.index = in.u30();
                value.kind = in.u8();
                method.optionals.push_back(value);
            }
        }
        // Parameter names, one string index per parameter, are skipped.
        if (method.flags & kHasParamNames)
            for (std::uint32_t j = 0; j < params && !in.failed(); ++j)
                in.u30();
        file.methods.push_back(std::move(method));
    }
    for (std::uint32_t i = 0, n = in.count(); i < n && !in.failed(); ++i) { // metadata: not needed
        in.u30();
        const std::uint32_t items = in.count();
        // Each item is a key and a value index.
        for (std::uint32_t j = 0; j < items && !in.failed(); ++j) {
            in.u30();
            in.u30();
        }
    }
    // One count serves both the instance table and the class table that follows it, which has no
    // count of its own.
    const std::uint32_t classes = in.count();
    for (std::uint32_t i = 0; i < classes && !in.failed(); ++i) {
        Instance instance;
        instance.name = in.u30();
        instance.superName = in.u30();
        instance.flags = in.u8();
        if (instance.flags & kProtectedNamespace)
            in.u30();
        for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j)
            instance.interfaces.push_back(in.u30());
        instance.initializer = in.u30();
        instance.traits = readTraits(in);
        file.instances.push_back(std::move(instance));
    }
    for (std::uint32_t i = 0; i < classes && !in.failed(); ++i) {
        Class made;
        made.initializer = in.u30();
        made.traits = readTraits(in);
        file.classes.push_back(std::move(made));
    }
    for (std::uint32_t i = 0, n = in.count(); i < n && !in.failed(); ++i) {
        Script script;
        script.initializer = in.u30();
        script.traits = readTraits(in);
        file.scripts.push_back(std::move(script));
    }
    for (std::uint32_t i = 0, n = in.count(); i < n && !in.failed(); ++i) {
        MethodBody body;
        body.method = in.u30();
        body.maxStack = in.u30();
        body.localCount = in.u30();
        body.initScopeDepth = in.u30();
        body.maxScopeDepth = in.u30();
        // Taken through count() so the code's length cannot exceed the bytes left.
        const std::uint32_t size = in.count();
        body.code = in.bytes(size);
        for (std::uint32_t j = 0, m = in.count(); j < m && !in.failed(); ++j) {
            ExceptionHandler handler;
            handler.from = in.u30();
            handler.to = in.u30();
            handler.target = in.u30();
            handler.type = in.u30();
            handler.variable = in.u30();
            body.exceptions.push_back(handler);
        }
        body.traits = readTraits(in);
        // Only the first body naming a method is linked to it; later ones and bodies naming no
        // existing method stay in bodies unlinked.
        if (body.method < file.methods.size() && !file.methods[body.method].body)
            file.methods[body.method].body = static_cast<std::uint32_t>(file.bodies.size());
        file.bodies.push_back(std::move(body));
    }
    // Any failure anywhere discards the whole file.
    if (in.failed())
        return std::nullopt;
    return file;
}

std::span<const std::uint8_t> abcDataOfTag(std::span<const std::uint8_t> tag, bool withFlagsAndName) {
    if (!withFlagsAndName)
        return tag;
    if (tag.size() < 4)
        return {};
    // The first four bytes are the flags; the name that follows ends at a zero byte.
    std::size_t at = 4; // flags
    while (at < tag.size() && tag[at] != 0)
        ++at;
    // For bytes 01 00 00 00 'a' 00 followed by the data, the data is returned; a name without a
    // terminating zero gives an empty span.
    return at < tag.size() ? tag.subspan(at + 1) : std::span<const std::uint8_t>{};
}

} // namespace tovarel::abc
