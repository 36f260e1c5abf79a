// Objects, properties, scopes and target paths of the ActionScript 1/2 machine. Every object
// lives in one bounded heap; names fold case in movies before SWF 7, as Flash does.
#include "script/avm1_activation.h"
#include "script/avm1_natives.h"

#include <algorithm>

namespace tovarel::avm1 {
namespace {

// Bounds every prototype walk. setMember lets __proto__ point at any object, so a chain can loop
// back on itself.
constexpr int kMaxProtoChain = 64;

// Any slash, colon or dot makes the name a target path, as in "a.b" or "/clip:x", rather than a
// plain variable.
bool isPath(const std::string& name) {
    return name.find_first_of("/:.") != std::string::npos;
}

// "a/b", "../c", "_root.a.b": slashes first, then dots within each piece ("..": the parent).
std::vector<std::string> pathSegments(const std::string& path) {
    // Example: "../c" gives {"..", "c"} and "_root.a.b" gives {"_root", "a", "b"}. A leading or
    // trailing slash adds an empty segment: "/a" gives {"", "a"}. An empty path gives {""}.
    // resolveTarget skips empty segments.
    std::vector<std::string> segments;
    std::size_t from = 0;
    // The <= lets an empty last piece through. When no slash is left, slash becomes size, and from
    // then passes size and ends the loop.
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string piece = path.substr(from, slash - from);
        if (piece == "..") {
            segments.push_back(piece);
        } else {
            std::size_t at = 0;
            while (at <= piece.size()) {
                const std::size_t dot = std::min(piece.find('.', at), piece.size());
                segments.push_back(piece.substr(at, dot - at));
                at = dot + 1;
            }
        }
        from = slash + 1;
    }
    return segments;
}

} // namespace

// Before SWF 7 only the ASCII letters A to Z are lowercased, so "Foo" and "foo" reach the same
// property. From SWF 7 on, names are kept exactly as written. Every property lookup and store here
// goes through this folding.
std::string Avm1Scripts::key(std::string_view name) const {
    std::string folded(name);
    if (version_ < 7)
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// Ids are indices into heap_. At the objects limit the shortfall is noted and nullopt is returned,
// so every caller must handle having no object.
std::optional<ObjectId> Avm1Scripts::newObject(std::optional<ObjectId> proto) {
    if (heap_.size() >= limits_.objects) {
        notUnderstood("more objects than a script may make");
        return std::nullopt;
    }
    heap_.emplace_back();
    heap_.back().proto = proto;
    return static_cast<ObjectId>(heap_.size() - 1);
}

// The function body is boxed on a fresh object whose prototype is functionProto_.
ObjectId Avm1Scripts::newFunction(Function function) {
    const auto id = newObject(functionProto_);
    if (!id)
        return global_; // out of room: calling it does nothing useful, but nothing breaks
    heap_[*id].function = std::make_unique<Function>(std::move(function));
    return *id;
}

ObjectId Avm1Scripts::newNative(Native native) {
    Function function;
    function.native = native;
    return newFunction(std::move(function));
}

// Items are stored as properties "0", "1", and so on. length is set after them so that an empty
// list still gets length 0, because setMember only raises length when an index is stored. Example:
// {a, b} gives "0", "1" and length 2.
std::optional<ObjectId> Avm1Scripts::newArray(const std::vector<Value>& items) {
    const auto array = newObject(arrayProto_);
    if (!array)
        return std::nullopt;
    heap_[*array].array = true;
    for (std::size_t i = 0; i < items.size(); ++i)
        setMember(Value::ofObject(*array), std::to_string(i), items[i]);
    setMember(Value::ofObject(*array), "length", Value::of(static_cast<double>(items.size())));
    return array;
}

// Returns the first match along the prototype chain, so own properties shadow inherited ones. The
// walk stops at a missing or out-of-range id, or after 64 links.
std::optional<Value> Avm1Scripts::ownOrInherited(ObjectId object, const std::string& name) {
    const std::string k = key(name);
    std::optional<ObjectId> at = object;
    for (int i = 0; at && *at < heap_.size() && i < kMaxProtoChain; ++i) {
        const auto found = heap_[*at].properties.find(k);
        if (found != heap_[*at].properties.end())
            return found->second;
        at = heap_[*at].proto;
    }
    return std::nullopt;
}

// Makes the same walk as ownOrInherited but returns which object holds the name. A value that is
// not an object has no holder.
std::optional<ObjectId> Avm1Scripts::holderOf(const Value& object, const std::string& name) {
    if (!object.isObject())
        return std::nullopt;
    const std::string k = key(name);
    std::optional<ObjectId> at = object.object;
    for (int i = 0; at && *at < heap_.size() && i < kMaxProtoChain; ++i) {
        if (heap_[*at].properties.contains(k))
            return at;
        at = heap_[*at].proto;
    }
    return std::nullopt;
}

// Names the stage answers (frames, name, target, parent, root) are checked before any stored or
// inherited property. Stored defaults come after them.
Value Avm1Scripts::propertyOfClip(InstanceId clip, const std::string& name) {
    const std::string k = key(name);
    if (k == "_currentframe")
        return Value::of(static_cast<double>(stage_->currentFrame(clip)) + 1);
    if (k == "_totalframes" || k == "_framesloaded")
        return Value::of(static_cast<double>(stage_->frameCount(clip)));
    if (k == "_name")
        return Value::of(stage_->nameOf(clip));
    if (k == "_target")
        return Value::of(clip == kMainTimeline ? std::string("/") : "/" + targetPath(clip).substr(targetPath(kMainTimeline).size() + 1));
    if (k == "_parent")
        return clipValue(stage_->parentOf(clip));
    if (k == "_root" || k == "_level0")
        return clipValue(kMainTimeline);
    if (k == "$version" && clip == kMainTimeline)
        return Value::of(std::string(kPlayerVersion)); // the player a movie that asks is shown in
    if (const auto own = ownOrInherited(clipObject(clip), name))
        return *own;
    // Only reached when nothing is stored. Scales and alpha read 100, visibility reads true, any
    // other name starting with an underscore reads 0, and every other name is undefined.
    if (k == "_xscale" || k == "_yscale" || k == "_alpha")
        return Value::of(100.0);
    if (k == "_visible")
        return Value::of(true);
    if (k.size() > 1 && k[0] == '_')
        return Value::of(0.0);
    return {};
}

// Primitives read from their matching prototype, and a string's length is its byte count. For a
// live clip, an own stored property wins first, then a child clip of that name, then
// propertyOfClip. An object whose clip is dead falls through to the plain prototype lookup.
Value Avm1Scripts::getMember(const Value& target, const std::string& name) {
    switch (target.type) {
    case Value::Type::String:
        if (key(name) == "length")
            return Value::of(static_cast<double>(target.string.size()));
        return ownOrInherited(stringProto_, name).value_or(Value{});
    case Value::Type::Number: return ownOrInherited(numberProto_, name).value_or(Value{});
    case Value::Type::Boolean: return ownOrInherited(booleanProto_, name).value_or(Value{});
    case Value::Type::Object: break;
    default: return {};
    }
    if (target.object >= heap_.size())
        return {};
    // __proto__ is read from the link itself, not from the property table.
    if (key(name) == "__proto__")
        return heap_[target.object].proto ? Value::ofObject(*heap_[target.object].proto) : Value{};
    const std::optional<InstanceId> clip = heap_[target.object].clip;
    if (clip && stage_->alive(*clip)) {
        const auto own = heap_[target.object].properties.find(key(name));
        if (own != heap_[target.object].properties.end())
            return own->second;
        if (const auto child = stage_->childNamed(*clip, name))
            return clipValue(*child);
        return propertyOfClip(*clip, name);
    }
    if (auto inherited = ownOrInherited(target.object, name))
        return *inherited;
    // Only script functions (native None) get a prototype on demand. It is made with objectProto_,
    // points back through "constructor", and is stored on the function so that later reads find it
    // on the path above.
    if (key(name) == "prototype" && heap_[target.object].function && heap_[target.object].function->native == Native::None) {
        // A function's prototype, made when first asked for: most functions never need one.
        if (const auto proto = newObject(objectProto_)) {
            setMember(Value::ofObject(*proto), "constructor", target);
            setMember(target, "prototype", Value::ofObject(*proto));
            return Value::ofObject(*proto);
        }
    }
    return {};
}

// Child clips of a live clip count as members, so with-blocks and timeline lookups can see named
// children. Names that only the stage answers, such as _x, do not count.
bool Avm1Scripts::hasMember(ObjectId object, const std::string& name) {
    if (object >= heap_.size())
        return false;
    const std::optional<InstanceId> clip = heap_[object].clip;
    if (clip && stage_->alive(*clip) && stage_->childNamed(*clip, name))
        return true;
    return ownOrInherited(object, name).has_value();
}

// Writes to non-objects or out-of-range ids are dropped silently. __proto__ rewires the prototype
// link, and a non-object value clears it; no property is stored.
void Avm1Scripts::setMember(const Value& target, const std::string& name, Value value) {
    if (!target.isObject() || target.object >= heap_.size())
        return;
    Object& object = heap_[target.object];
    const std::string k = key(name);
    if (k == "__proto__") {
        object.proto = value.isObject() ? std::optional<ObjectId>(value.object) : std::nullopt;
        return;
    }
    if (value.type == Value::Type::String)
        value.string = cappedString(std::move(value.string));
    // Giving a clip an onEnterFrame registers that clip in handlerClips_, which frameDone visits
    // every frame.
    if (object.clip && k == key("onEnterFrame"))
        handlerClips_.insert(*object.clip);
    const auto found = object.properties.find(k);
    if (found != object.properties.end()) {
        found->second = std::move(value);
    } else {
        // Only new names count against the script-wide property limit. Overwriting an existing
        // name is always allowed.
        if (properties_ >= limits_.properties) {
            notUnderstood("more properties than a script may make");
            return;
        }
        ++properties_;
        object.properties.emplace(k, std::move(value));
    }
    // An array's length follows its highest index.
    if (object.array && !k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }) && k.size() < 10) {
        const double index = std::stod(k);
        Value& length = heap_[target.object].properties["length"];
        if (length.type != Value::Type::Number || length.number <= index)
            length = Value::of(index + 1);
    }
}

// Each clip gets one script object, made on first request with clipProto_ and remembered in
// clips_, so the same clip always gives the same object. When the heap is full the result is
// global_.
ObjectId Avm1Scripts::clipObject(InstanceId clip) {
    const auto found = clips_.find(clip);
    if (found != clips_.end())
        return found->second;
    const auto object = newObject(clipProto_);
    if (!object)
        return global_;
    heap_[*object].clip = clip;
    clips_[clip] = *object;
    return *object;
}

// A missing or dead clip reads as undefined.
Value Avm1Scripts::clipValue(std::optional<InstanceId> clip) {
    if (!clip || !stage_->alive(*clip))
        return {};
    return Value::ofObject(clipObject(*clip));
}

std::optional<InstanceId> Avm1Scripts::clipOf(const Value& value) const {
    if (!value.isObject() || value.object >= heap_.size())
        return std::nullopt;
    return heap_[value.object].clip;
}

// Collects names from the clip up toward the main timeline, at most 64, then joins them from the
// root down. Example: clip "b" inside "a" gives "_level0.a.b", and the main timeline gives
// "_level0".
std::string Avm1Scripts::targetPath(InstanceId clip) const {
    std::vector<std::string> names;
    for (std::optional<InstanceId> at = clip; at && *at != kMainTimeline && names.size() < 64; at = stage_->parentOf(*at))
        names.push_back(stage_->nameOf(*at));
    std::string path = "_level0";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += "." + *name;
    return path;
}

// The walk starts at the activation's target if that is alive, otherwise at its clip. A leading
// slash starts it at the main timeline instead. The walk stops as soon as a step finds no clip,
// and a dead result becomes nullopt.
std::optional<InstanceId> Avm1Scripts::resolveTarget(Activation& activation, const std::string& path) {
    std::optional<InstanceId> at = stage_->alive(activation.target) ? activation.target : activation.clip;
    std::vector<std::string> segments = pathSegments(path);
    if (!path.empty() && path[0] == '/')
        at = kMainTimeline;
    for (std::size_t i = 0; i < segments.size() && at; ++i) {
        const std::string segment = key(segments[i]);
        // Empty segments and "this" leave the position where it is, so "/a" and "this.a" both
        // reach child a.
        if (segment.empty() || segment == "this")
            continue;
        if (segment == "..")
            at = stage_->parentOf(*at);
        else if (segment == "_parent")
            at = stage_->parentOf(*at);
        else if (segment == "_root" || segment == "_level0")
            at = kMainTimeline;
        else if (const auto child = stage_->childNamed(*at, segments[i]))
            at = child;
        else if (i == 0)
            at = clipOf(getVariable(activation, segments[i])); // a variable holding a clip
        else
            at = clipOf(ownOrInherited(clipObject(*at), segments[i]).value_or(Value{}));
    }
    if (at && !stage_->alive(*at))
        return std::nullopt;
    return at;
}

// The lookup order is fixed names first, then paths, then with-objects from the innermost out,
// then locals, then the scope chain from the innermost out, then the timeline clip, then globals,
// including their inherited properties.
Value Avm1Scripts::getVariable(Activation& activation, const std::string& name) {
    const std::string k = key(name);
    if (k == "this")
        return activation.self;
    if (k == "_root" || k == "_level0")
        return clipValue(kMainTimeline);
    if (k == "_global")
        return Value::ofObject(global_);
    if (k == "super")
        return activation.super;
    if (k == "_parent")
        return clipValue(stage_->parentOf(activation.target));
    // Only inside a function. Each read builds a fresh array from the call's arguments.
    if (k == "arguments" && activation.function) {
        if (const auto array = newArray(activation.arguments))
            return Value::ofObject(*array);
    }
    // "/a/b:x" resolves clip /a/b and reads x. A path with slashes and no colon yields the clip
    // itself. A dotted name splits at its last dot and resolves the owner recursively: "a.b.c"
    // reads member c of getVariable("a.b").
    if (isPath(name)) {
        const std::size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            const auto clip = resolveTarget(activation, name.substr(0, colon));
            return clip ? getMember(clipValue(*clip), name.substr(colon + 1)) : Value{};
        }
        if (name.find('/') != std::string::npos)
            return clipValue(resolveTarget(activation, name));
        const std::size_t dot = name.rfind('.');
        const Value owner = getVariable(activation, name.substr(0, dot));
        return getMember(owner, name.substr(dot + 1));
    }
    for (auto with = activation.with.rbegin(); with != activation.with.rend(); ++with)
        if (hasMember(*with, name))
            return getMember(Value::ofObject(*with), name);
    if (const auto* locals = localsOf(activation)) {
        const auto found = locals->find(k);
        if (found != locals->end())
            return found->second;
    }
    // Scope objects are searched for own properties only, not their prototypes.
    for (auto scope = activation.scopes.rbegin(); scope != activation.scopes.rend(); ++scope) {
        const auto found = heap_[*scope].properties.find(k);
        if (found != heap_[*scope].properties.end())
            return found->second;
    }
    const InstanceId timeline = stage_->alive(activation.target) ? activation.target : activation.clip;
    const ObjectId clip = clipObject(timeline);
    if (stage_->alive(timeline) && hasMember(clip, name))
        return getMember(Value::ofObject(clip), name);
    // Reached when the timeline is dead, or when it lacks the name. A dead timeline's object still
    // answers from its own stored properties.
    if (const auto own = heap_[clip].properties.find(k); own != heap_[clip].properties.end())
        return own->second;
    return ownOrInherited(global_, name).value_or(Value{});
}

// Paths split at the last colon or dot. The owner is resolved as a clip before a colon, or as a
// variable before a dot. A path with no colon or dot, such as "/a", and a leading separator, such
// as ".x", assign nothing.
void Avm1Scripts::setVariable(Activation& activation, const std::string& name, Value value) {
    if (isPath(name)) {
        const std::size_t split = name.find_last_of(":.");
        if (split == std::string::npos || split == 0)
            return;
        const std::string owner = name.substr(0, split);
        const Value target = name[split] == ':' ? clipValue(resolveTarget(activation, owner)) : getVariable(activation, owner);
        setMember(target, name.substr(split + 1), std::move(value));
        return;
    }
    // Plain names update an existing with-member, local or scope entry if one holds the name.
    // Otherwise they are created on the timeline, never as locals; defineLocal makes locals.
    const std::string k = key(name);
    for (auto with = activation.with.rbegin(); with != activation.with.rend(); ++with) {
        if (hasMember(*with, name)) {
            setMember(Value::ofObject(*with), name, std::move(value));
            return;
        }
    }
    if (auto* locals = localsOf(activation); locals && locals->contains(k)) {
        (*locals)[k] = std::move(value);
        return;
    }
    for (auto scope = activation.scopes.rbegin(); scope != activation.scopes.rend(); ++scope) {
        if (heap_[*scope].properties.contains(k)) {
            heap_[*scope].properties[k] = std::move(value);
            return;
        }
    }
    const InstanceId timeline = stage_->alive(activation.target) ? activation.target : activation.clip;
    setMember(Value::ofObject(clipObject(timeline)), name, std::move(value));
}

// Locals go to the activation's locals object if it has one. Otherwise, inside a function, they go
// to ownLocals, with the same string cap setMember applies. Outside a function they become
// properties of the target clip.
void Avm1Scripts::defineLocal(Activation& activation, const std::string& name, Value value) {
    if (activation.locals) {
        setMember(Value::ofObject(*activation.locals), name, std::move(value));
    } else if (activation.function) {
        if (value.type == Value::Type::String)
            value.string = cappedString(std::move(value.string));
        activation.ownLocals[key(name)] = std::move(value);
    } else
        setMember(Value::ofObject(clipObject(activation.target)), name, std::move(value));
}

// Cuts the text to stringLength bytes. Shorter text is returned unchanged.
std::string Avm1Scripts::cappedString(std::string text) const {
    if (text.size() > limits_.stringLength)
        text.resize(limits_.stringLength);
    return text;
}

// Primitives use toText for the movie's version, and clips read as their target path. Arrays join
// their items with commas, and object items add nothing: ["a", {}] gives "a,". Joining stops once
// the text reaches the cap.
std::string Avm1Scripts::text(const Value& value) {
    if (!value.isObject() || value.object >= heap_.size())
        return toText(value, version_);
    const Object& object = heap_[value.object];
    if (object.clip)
        return targetPath(*object.clip);
    if (object.function)
        return "[type Function]";
    if (object.array) {
        std::string joined;
        const std::uint32_t length = arrayLength(value.object);
        for (std::uint32_t i = 0; i < length && joined.size() < limits_.stringLength; ++i) {
            if (i > 0)
                joined += ",";
            const Value item = getMember(value, std::to_string(i));
            if (!item.isObject())
                joined += toText(item, version_);
        }
        return cappedString(std::move(joined));
    }
    return "[object Object]";
}

// Reads length through getMember, so an inherited length counts. NaN and values at or below zero
// give 0, and larger values are capped at 1e6 to bound loops over the array.
std::uint32_t Avm1Scripts::arrayLength(ObjectId array) {
    const Value length = getMember(Value::ofObject(array), "length");
    const double n = number(length);
    return n > 0 ? static_cast<std::uint32_t>(std::min(n, 1e6)) : 0;
}

bool Avm1Scripts::equalsStrictly(const Value& a, const Value& b) const { return strictlyEqual(a, b); }

// Objects are compared through this machine's own text and number conversions.
bool Avm1Scripts::equalsLoosely(const Value& a, const Value& b) {
    return looselyEqual(a, b, [this](const Value& v) { return text(v); }, [this](const Value& v) { return number(v); });
}

// A clip reports "movieclip" even if it also carries a function.
std::string Avm1Scripts::typeOf(const Value& value) const {
    switch (value.type) {
    case Value::Type::Undefined: return "undefined";
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return "boolean";
    case Value::Type::Number: return "number";
    case Value::Type::String: return "string";
    case Value::Type::Object:
        if (value.object < heap_.size() && heap_[value.object].clip)
            return "movieclip";
        if (value.object < heap_.size() && heap_[value.object].function)
            return "function";
        return "object";
    }
    return "undefined";
}

// The walk starts at the value's prototype, not the value itself, and compares each link with the
// constructor's prototype. For a script function, reading prototype may create it first.
bool Avm1Scripts::instanceOf(const Value& value, const Value& constructor) {
    if (!value.isObject() || !constructor.isObject())
        return false;
    const Value proto = getMember(constructor, "prototype");
    if (!proto.isObject())
        return false;
    std::optional<ObjectId> at = heap_[value.object].proto;
    for (int i = 0; at && *at < heap_.size() && i < kMaxProtoChain; ++i) {
        if (*at == proto.object)
            return true;
        at = heap_[*at].proto;
    }
    return false;
}

// Returns own names only, in their stored folded form, skipping "__constructor__" and stopping at
// 10000.
std::vector<std::string> Avm1Scripts::enumerate(const Value& value) {
    std::vector<std::string> names;
    if (!value.isObject() || value.object >= heap_.size())
        return names;
    for (const auto& [name, property] : heap_[value.object].properties)
        if (name != "__constructor__" && names.size() < 10000)
            names.push_back(name);
    return names;
}

} // namespace tovarel::avm1
