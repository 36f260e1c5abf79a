// Names, objects and classes of the ActionScript 3 machine: how a multiname finds what it names
// (the scope chain, then the scripts' and the player's definitions), how properties resolve
// through traits, and how classes are defined and instances constructed.
#include "script/avm2_frame.h"
#include "script/avm2_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovarel::avm2 {
namespace {

// Joins a namespace and a local name with "::", so namespace "pkg" and local "Lib" give
// "pkg::Lib". An empty namespace gives the local name alone, so names in the public namespace look
// the same whether or not a namespace was given.
std::string key(const std::string& ns, const std::string& local) { return ns.empty() ? local : ns + "::" + local; }

// An array index written as text ("3"), if it is one.
std::optional<std::size_t> arrayIndex(const std::string& name) {
    // Only non-empty runs of digits of at most nine characters count as indexes, so the value
    // stays below 1,000,000,000 and within what strtoul returns. Signs, spaces and "1.5" are
    // refused and remain ordinary property names.
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros are accepted, so "007" reads as index 7, the same element as "7".
    return static_cast<std::size_t>(std::strtoul(name.c_str(), nullptr, 10));
}

} // namespace

// Each report is noted against place_, the current position, so a report can be traced to where
// the script was running.
void Avm2Scripts::notUnderstood(const std::string& what) {
    notUnderstood_.note(place_, what);
}

std::optional<ObjectId> Avm2Scripts::newObject(Kind kind, std::optional<std::size_t> cls) {
    // Live objects are the heap's entries minus the freed ids waiting for reuse. For example, with
    // 100 entries, 10 of them free and a limit of 90, no new object is made and callers get
    // nullopt.
    if (heap_.size() - free_.size() >= limits_.objects) {
        notUnderstood("more objects than a script may make");
        return std::nullopt;
    }
    // Every object handed out is counted here, whether its id is reused or new.
    ++madeSinceCollect_;
    ObjectId id = 0;
    // Freed ids are reused last in, first out before the heap grows. Only kind and cls are set
    // afterwards, so other fields are as the previous occupant left them.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        heap_.emplace_back();
        id = static_cast<ObjectId>(heap_.size() - 1);
    }
    heap_[id].kind = kind;
    heap_[id].cls = cls;
    return id;
}

// Objects for the player are appended directly. They skip the object limit, the free list and the
// allocation count.
ObjectId Avm2Scripts::playerObject(Kind kind) {
    heap_.emplace_back();
    heap_.back().kind = kind;
    return static_cast<ObjectId>(heap_.size() - 1);
}

// Whether calls of methods an object lacks are understood and do nothing: the player's drawing,
// text and bitmap objects, and what scripts build on them.
bool Avm2Scripts::quiet(const Value& target) const {
    // Primitives and ids past the heap are never quiet, so calls on them are always reported.
    if (!target.isObject() || target.object >= heap_.size())
        return false;
    const Object& o = heap_[target.object];
    if (o.kind == Kind::Inert)
        return true;
    // A class object is judged by the class it stands for, and an instance by its own class. Any
    // quiet class up the base chain is enough.
    for (std::optional<std::size_t> cls = o.classOf ? o.classOf : o.cls; cls; cls = classes_[*cls].base)
        if (classes_[*cls].quiet)
            return true;
    return false;
}

Value Avm2Scripts::newArray(std::vector<Value> items) {
    // When the object limit stops the allocation, the caller gets undefined instead of an array.
    const auto made = newObject(Kind::Array, arrayClass_);
    if (!made)
        return {};
    heap_[*made].items = std::move(items);
    return Value::ofObject(*made);
}

Value Avm2Scripts::newFunction(Callable callable) {
    // Functions are ordinary objects of functionClass_. What makes them callable is the owned
    // Callable, which callValue and typeOf look for.
    const auto made = newObject(Kind::Object, functionClass_);
    if (!made)
        return {};
    heap_[*made].callable = std::make_unique<Callable>(std::move(callable));
    return Value::ofObject(*made);
}

// Only QName and QNameA multinames name one namespace. Other kinds, or an index past the pool,
// return the local name unqualified. A namespace whose name index is out of range counts as the
// empty namespace.
std::string Avm2Scripts::qualified(std::size_t abc, std::uint32_t multiname, const std::string& local) const {
    const abc::ConstantPool& pool = abcs_[abc].pool;
    if (multiname >= pool.multinames.size())
        return local;
    const abc::Multiname& name = pool.multinames[multiname];
    if ((name.kind != abc::MultinameKind::QName && name.kind != abc::MultinameKind::QNameA) || name.ns >= pool.namespaces.size())
        return local;
    const abc::Namespace& ns = pool.namespaces[name.ns];
    return key(ns.name < pool.strings.size() ? pool.strings[ns.name] : std::string{}, local);
}

// The qualified names a multiname may mean, most likely first.
std::vector<std::string> Avm2Scripts::candidates(std::size_t abc, std::uint32_t multiname, const std::string& local) const {
    // A multiname index past the pool has no namespaces to offer, so only the bare local name is
    // tried.
    const abc::ConstantPool& pool = abcs_[abc].pool;
    if (multiname >= pool.multinames.size())
        return {local};
    const abc::Multiname& name = pool.multinames[multiname];
    // A type name such as Vector.<T> is looked up by its base name. Its parameters play no part.
    if (name.kind == abc::MultinameKind::TypeName)
        return candidates(abc, name.base, local);
    if (name.kind == abc::MultinameKind::QName || name.kind == abc::MultinameKind::QNameA)
        return {qualified(abc, multiname, local)};
    // A multiname with a namespace set yields one key per namespace, in set order and without
    // duplicates. For example, the set {"", "pkg"} with local "Lib" gives {"Lib", "pkg::Lib"}.
    std::vector<std::string> names;
    if (name.nsSet < pool.nsSets.size()) {
        for (std::uint32_t ns : pool.nsSets[name.nsSet]) {
            if (ns >= pool.namespaces.size())
                continue;
            const std::uint32_t text = pool.namespaces[ns].name;
            std::string each = key(text < pool.strings.size() ? pool.strings[text] : std::string{}, local);
            if (std::find(names.begin(), names.end(), each) == names.end())
                names.push_back(std::move(each));
        }
    }
    // If no namespace yields a name, the local name alone is tried, so the result is never empty.
    if (names.empty())
        names.push_back(local);
    return names;
}

// Where a name defined by a script or by the player lives: the script's object (the script run
// first, if it has not run) or the global object.
std::optional<Value> Avm2Scripts::global(const std::vector<std::string>& names) {
    // A script that defines a name is run before its object is returned. Script definitions are
    // checked for every candidate before any player global, so a script can shadow a player name.
    for (const std::string& name : names) {
        const auto script = scriptNames_.find(name);
        if (script == scriptNames_.end())
            continue;
        initScript(script->second.abc, script->second.script);
        // The lookup follows initScript because that call can fail to make the object when the
        // object limit is reached. In that case there is no entry, and the next candidate is
        // tried.
        const auto made = scriptObjects_.find({script->second.abc, script->second.script});
        if (made != scriptObjects_.end())
            return Value::ofObject(made->second);
    }
    for (const std::string& name : names)
        if (playerGlobals_.contains(name))
            return Value::ofObject(global_);
    return std::nullopt;
}

void Avm2Scripts::initScript(std::size_t abc, std::uint32_t script) {
    // Each script runs at most once. A script index past the file's scripts is ignored.
    if (scriptObjects_.contains({abc, script}) || script >= abcs_[abc].scripts.size())
        return;
    const abc::Script& info = abcs_[abc].scripts[script];
    const auto object = scopeObject(abc, info.traits, slotTables_[{abc, SlotTable::Script, script, 0}]);
    if (!object)
        return;
    scriptObjects_[{abc, script}] = *object; // before it runs: what it reaches may name it again
    // The qualified names the script defines, such as "pkg::Lib", are kept so that holds() matches
    // this script's object only for names in the namespaces it declares.
    std::set<std::string>& definitions = scriptDefinitions_[{abc, script}];
    for (const abc::Trait& trait : info.traits) {
        // A trait whose multiname index is out of range uses string 0 as its local name.
        const std::uint32_t local = trait.name < abcs_[abc].pool.multinames.size() ? abcs_[abc].pool.multinames[trait.name].name : 0;
        definitions.insert(qualified(abc, trait.name, local < abcs_[abc].pool.strings.size() ? abcs_[abc].pool.strings[local] : std::string{}));
    }
    // The object keeps a pointer into scriptDefinitions_, which must therefore outlive it.
    heap_[*object].definitions = &definitions;
    // The initializer runs last, after the script's functions are installed, so it can call them
    // and other scripts can find them.
    Callable init;
    init.abc = abc;
    init.method = info.initializer;
    // Its functions close over the script's object.
    for (const abc::Trait& trait : info.traits) {
        // Slot, const and class traits keep the values scopeObject gave them. Only method and
        // function traits become closures here.
        if (trait.kind != abc::TraitKind::Method && trait.kind != abc::TraitKind::Function)
            continue;
        Callable function;
        function.abc = abc;
        function.method = trait.index;
        // The script's object is the whole scope chain of each of its functions.
        function.scopes = {*object};
        const std::string name = abcs_[abc].pool.multinames.size() > trait.name && abcs_[abc].pool.multinames[trait.name].name < abcs_[abc].pool.strings.size()
                                     ? abcs_[abc].pool.strings[abcs_[abc].pool.multinames[trait.name].name]
                                     : std::string{};
        // The function replaces the undefined entry scopeObject made under the unqualified local
        // name. When the object limit is hit, the entry stays undefined.
        heap_[*object].props[name] = newFunction(std::move(function));
    }
    // The initializer runs with the script's object as `this` and no arguments.
    invoke(init, Value::ofObject(*object), {});
}

// An object holding the values of a trait list (a script's, an activation's), with its slots named.
std::optional<ObjectId> Avm2Scripts::scopeObject(std::size_t abc, const std::vector<abc::Trait>& traits,
                                                 std::map<std::uint32_t, std::string>& slots) {
    const auto made = newObject();
    if (!made)
        return std::nullopt;
    const abc::ConstantPool& pool = abcs_[abc].pool;
    // A non-zero slot number is kept as written, and a zero one takes the next number after the
    // highest seen. For example, traits with slots 0, 5 and 0 get 1, 5 and 6.
    std::uint32_t nextSlot = 1;
    for (const abc::Trait& trait : traits) {
        const std::string name = trait.name < pool.multinames.size() && pool.multinames[trait.name].name < pool.strings.size()
                                     ? pool.strings[pool.multinames[trait.name].name]
                                     : std::string{};
        const std::uint32_t slot = trait.slot != 0 ? trait.slot : nextSlot;
        nextSlot = std::max(nextSlot, slot + 1);
        // Getters, setters and methods get no slot name, so the slot instructions cannot reach
        // them. They still get a property entry below.
        if (trait.kind == abc::TraitKind::Slot || trait.kind == abc::TraitKind::Const || trait.kind == abc::TraitKind::Class ||
            trait.kind == abc::TraitKind::Function)
            slots[slot] = name;
        // Traits other than slots and consts start as undefined.
        Value initial;
        if (trait.kind == abc::TraitKind::Slot || trait.kind == abc::TraitKind::Const)
            initial = slotDefault(abc, trait);
        heap_[*made].props[name] = std::move(initial);
    }
    // The object keeps a pointer to the caller's map, so the map must outlive the object.
    heap_[*made].slotNames = &slots;
    return made;
}

// A slot's first value: its constant, or what its type starts at (0 for int and uint, NaN for
// Number, false for Boolean, otherwise undefined or null).
Value Avm2Scripts::slotDefault(std::size_t abc, const abc::Trait& trait) const {
    // Constant index 0 means the trait has no default value of its own.
    if (trait.value.index != 0)
        return constant(abc, trait.value);
    const abc::ConstantPool& pool = abcs_[abc].pool;
    // For a slot, trait.index is its type's multiname. A zero index (an untyped slot) or a bad
    // index gives undefined.
    if (trait.index == 0 || trait.index >= pool.multinames.size() || pool.multinames[trait.index].name >= pool.strings.size())
        return {};
    const std::string& type = pool.strings[pool.multinames[trait.index].name];
    // Only the local name is compared, so a type named int, Number or Boolean in any namespace
    // gets these defaults.
    if (type == "int" || type == "uint")
        return Value::of(0.0);
    if (type == "Number")
        return Value::of(std::nan(""));
    if (type == "Boolean")
        return Value::of(false);
    // Any other named type, a class for example, starts as null.
    return Value::null();
}

Value Avm2Scripts::constant(std::size_t abc, const abc::ConstantValue& value) const {
    const abc::ConstantPool& pool = abcs_[abc].pool;
    const std::uint32_t i = value.index;
    switch (value.kind) {
    // Each kind reads its own pool. Integers are widened to double, since numbers are held as
    // doubles. An index past its pool gives undefined instead of failing.
    case 0x03: return i < pool.ints.size() ? Value::of(static_cast<double>(pool.ints[i])) : Value{};
    case 0x04: return i < pool.uints.size() ? Value::of(static_cast<double>(pool.uints[i])) : Value{};
    case 0x06: return i < pool.doubles.size() ? Value::of(pool.doubles[i]) : Value{};
    case 0x01: return i < pool.strings.size() ? Value::of(pool.strings[i]) : Value{};
    case 0x0B: return Value::of(true);
    case 0x0A: return Value::of(false);
    case 0x0C: return Value::null();
    // Kinds not listed here, namespace constants for example, give undefined.
    default: return {};
    }
}

// The scope, innermost first, that holds a name: the method's own scopes, then those it closes over.
std::optional<ObjectId> Avm2Scripts::scopeHolding(Frame& frame, const std::string& name, const std::vector<std::string>& qualifiedNames) {
    // The last scope pushed is the innermost, so the method's own scopes are searched from the
    // back.
    for (std::size_t i = frame.scopes.size(); i-- > 0;)
        if (holds(frame.scopes[i], name, qualifiedNames))
            return frame.scopes[i];
    // frame.outer must be set before this call. The closure's chain is outermost first, so it is
    // also walked from the back.
    for (std::size_t i = frame.outer->size(); i-- > 0;)
        if (holds((*frame.outer)[i], name, qualifiedNames))
            return (*frame.outer)[i];
    return std::nullopt;
}

// A script's object holds a name in the namespaces the name may mean (two packages may each
// define a Lib); other scopes go by the name.
bool Avm2Scripts::holds(ObjectId scope, const std::string& name, const std::vector<std::string>& qualifiedNames) {
    // Script objects match only by the qualified names they define. This keeps two packages that
    // each define Lib apart.
    if (scope < heap_.size() && heap_[scope].definitions)
        return std::any_of(qualifiedNames.begin(), qualifiedNames.end(),
                           [&](const std::string& each) { return heap_[scope].definitions->contains(each); });
    // Any other scope matches by the plain name, through its properties or its class's members.
    return has(scope, name);
}

bool Avm2Scripts::has(ObjectId object, const std::string& name) {
    // The global object never reports holding a name here. Player globals are found through
    // global() instead.
    if (object >= heap_.size() || object == global_)
        return false;
    const Object& o = heap_[object];
    if (o.props.contains(name))
        return true;
    // Own properties are checked first. A class object then looks at its static members, and an
    // instance at the members of its class chain.
    if (o.classOf)
        return staticMember(*o.classOf, name) != nullptr;
    return o.cls && member(*o.cls, name) != nullptr;
}

const Member* Avm2Scripts::member(std::size_t cls, const std::string& name, std::size_t* where) const {
    // The nearest class in the chain wins, so an override hides its base's member. `where`
    // receives the declaring class, whose scopes and `super` the member must run with.
    for (std::optional<std::size_t> at = cls; at; at = classes_[*at].base) {
        const auto found = classes_[*at].members.find(name);
        if (found != classes_[*at].members.end()) {
            if (where)
                *where = *at;
            return &found->second;
        }
    }
    return nullptr;
}

const Member* Avm2Scripts::staticMember(std::size_t cls, const std::string& name) const {
    // Static members are not looked up in base classes. Only the class's own statics count.
    const auto found = classes_[cls].statics.find(name);
    return found != classes_[cls].statics.end() ? &found->second : nullptr;
}

// A method of an ABC class, run with the class's scopes and the class as the home of `super`.
Callable Avm2Scripts::classMethod(std::size_t owner, std::uint32_t method) const {
    Callable callable;
    // All callers check that the owner has an ABC file before they ask for its method, so file 0
    // here is only a default.
    callable.abc = classes_[owner].abc.value_or(0);
    callable.method = method;
    callable.scopes = classes_[owner].scopes;
    callable.owner = owner;
    return callable;
}

Value Avm2Scripts::methodValue(const Value& self, const Member& found, std::size_t owner) {
    // One closure for each object and method, so that a listener added and removed is the same.
    const bool cached = self.isObject();
    // The key includes the builtin, so two builtin members with no ABC method still get separate
    // closures.
    const auto cacheKey = std::make_tuple(self.object, owner, found.method.value_or(0), found.builtin);
    if (cached) {
        const auto known = closures_.find(cacheKey);
        if (known != closures_.end())
            return Value::ofObject(known->second);
    }
    // A builtin member, or a member of a class without ABC code, gets an empty Callable that
    // carries only self, owner and builtin.
    Callable callable = found.method && classes_[owner].abc ? classMethod(owner, *found.method) : Callable{};
    callable.self = self;
    callable.owner = owner;
    callable.builtin = found.builtin;
    const Value made = newFunction(std::move(callable));
    // When the object limit stops newFunction, nothing is cached, and the next read tries again.
    if (cached && made.isObject())
        closures_[cacheKey] = made.object;
    return made;
}

Value Avm2Scripts::getMember(const Value& self, const Member& found, std::size_t owner, const std::string& name) {
    switch (found.kind) {
    // A slot's value lives in the instance's properties. If the object has none under that name,
    // the declared initial value is returned. A primitive has no slot storage and reads as
    // undefined.
    case Member::Kind::Slot: {
        if (!self.isObject())
            return {};
        const auto value = heap_[self.object].props.find(name);
        return value != heap_[self.object].props.end() ? value->second : found.initial;
    }
    case Member::Kind::Method: return methodValue(self, found, owner);
    case Member::Kind::Accessor:
        // An ABC getter is preferred over a builtin one. An accessor with only a setter reads as
        // undefined.
        if (found.getter && classes_[owner].abc) {
            const Callable getter = classMethod(owner, *found.getter);
            return invoke(getter, self, {});
        }
        if (found.getBuiltin != Builtin::None) {
            std::vector<Value> none;
            return callBuiltin(found.getBuiltin, self, none);
        }
        return {};
    }
    return {};
}

void Avm2Scripts::setMember(const Value& self, const Member& found, std::size_t owner, const std::string& name, Value value) {
    if (!self.isObject())
        return;
    switch (found.kind) {
    // Writing a method is silently ignored.
    case Member::Kind::Slot: heap_[self.object].props[name] = std::move(value); return;
    case Member::Kind::Method: return;
    case Member::Kind::Accessor:
        // An accessor with no setter of either kind ignores the write.
        if (found.setter && classes_[owner].abc) {
            const Callable setter = classMethod(owner, *found.setter);
            invoke(setter, self, {std::move(value)});
        } else if (found.setBuiltin != Builtin::None) {
            std::vector<Value> args{std::move(value)};
            callBuiltin(found.setBuiltin, self, args);
        }
        return;
    }
}

// The class a primitive's methods come from.
std::optional<std::size_t> Avm2Scripts::primitiveClass(const Value& value) const {
    // Undefined, null and objects have no primitive class, and give nullopt.
    switch (value.type) {
    case Value::Type::String: return stringClass_;
    case Value::Type::Number: return numberClass_;
    case Value::Type::Boolean: return booleanClass_;
    default: return std::nullopt;
    }
}

// What a class's prototype object holds for `name` (scripts add functions to Array.prototype
// and the like), up the class's bases.
std::optional<Value> Avm2Scripts::fromPrototypes(std::optional<std::size_t> cls, const std::string& name) const {
    // The hop limit of 256 bounds the walk in case the base chain loops. The nearest class's
    // prototype is consulted first, and classes without a prototype are skipped.
    for (std::size_t hops = 0; cls && hops < 256; cls = classes_[*cls].base, ++hops) {
        if (!classes_[*cls].prototype)
            continue;
        const Object& prototype = heap_[*classes_[*cls].prototype];
        if (const auto found = prototype.props.find(name); found != prototype.props.end())
            return found->second;
    }
    return std::nullopt;
}

// Primitives find their methods and accessors through their class, then through that class's
// prototypes. Anything else gives undefined.
Value Avm2Scripts::getProp(const Value& target, const std::string& name) {
    if (!target.isObject()) {
        const auto cls = primitiveClass(target);
        std::size_t where = 0;
        const Member* found = cls ? member(*cls, name, &where) : nullptr;
        return found ? getMember(target, *found, where, name) : fromPrototypes(cls, name).value_or(Value{});
    }
    // Ids past the heap read as undefined.
    if (target.object >= heap_.size())
        return {};
    const Object& o = heap_[target.object];
    if (o.classOf) {
        if (const Member* found = staticMember(*o.classOf, name))
            return getMember(target, *found, *o.classOf, name);
    } else if (o.kind == Kind::Array) {
        if (const auto index = arrayIndex(name))
            return *index < o.items.size() ? o.items[*index] : Value{};
    }
    if (o.cls) {
        std::size_t where = 0;
        // Slots are skipped here because their values live in props, which are read just below.
        if (const Member* found = member(*o.cls, name, &where); found && found->kind != Member::Kind::Slot)
            return getMember(target, *found, where, name);
    }
    const auto own = o.props.find(name);
    if (own != o.props.end())
        return own->second;
    if (o.classOf) {
        // A class object next offers its class constants, and then its prototype.
        if (auto made = classConstant(*o.classOf, name))
            return *made;
        if (name == "prototype") {
            const std::size_t cls = *o.classOf;
            // The prototype is made on its first read. If the object limit stops that, the read
            // gives undefined, and the next read tries again.
            if (!classes_[cls].prototype)
                classes_[cls].prototype = newObject(Kind::Object, objectClass_);
            return classes_[cls].prototype ? Value::ofObject(*classes_[cls].prototype) : Value{};
        }
    }
    // Arrays always use Array's prototypes, whatever their cls. Other objects use their own class
    // chain.
    if (const auto inherited = fromPrototypes(o.kind == Kind::Array ? std::optional<std::size_t>(arrayClass_) : o.cls, name))
        return *inherited;
    // A clip's children are the last thing tried, so a property or member with the same name hides
    // a child.
    if (o.clip && stage_) {
        // A child placed on the clip's timeline, by its instance name.
        if (const auto child = stage_->childNamed(*o.clip, name))
            return Value::ofObject(objectOfClip(*child));
    }
    return {};
}

void Avm2Scripts::setProp(const Value& target, const std::string& name, Value value) {
    // Writes to primitives, or to ids past the heap, are dropped.
    if (!target.isObject() || target.object >= heap_.size())
        return;
    Object& o = heap_[target.object];
    if (o.classOf) {
        if (const Member* found = staticMember(*o.classOf, name)) {
            setMember(target, *found, *o.classOf, name, std::move(value));
            return;
        }
    } else if (o.kind == Kind::Array) {
        if (const auto index = arrayIndex(name)) {
            // Indexes at or past the property limit are dropped. Writing past the end fills the
            // gap with undefined: setting "5" on two items grows the array to six, with items 2 to
            // 4 undefined.
            if (*index >= limits_.properties)
                return;
            if (*index >= o.items.size())
                o.items.resize(*index + 1);
            o.items[*index] = std::move(value);
            return;
        }
    }
    if (o.cls) {
        std::size_t where = 0;
        // Methods and accessors go through setMember. Slots fall through and are stored in props
        // like dynamic properties.
        if (const Member* found = member(*o.cls, name, &where); found && found->kind != Member::Kind::Slot) {
            setMember(target, *found, where, name, std::move(value));
            return;
        }
    }
    // properties_ counts dynamic properties across all objects. At the limit, new names are
    // refused but existing ones can still be changed.
    if (properties_ >= limits_.properties && !o.props.contains(name))
        return;
    // insert_or_assign reports whether the name was new, and only a new name adds to the count.
    properties_ += o.props.insert_or_assign(name, std::move(value)).second ? 1 : 0;
}

Value Avm2Scripts::callProp(const Value& target, const std::string& name, std::vector<Value> args) {
    // Instances use their class and primitives use their primitive class. Class objects are
    // treated separately just below.
    std::optional<std::size_t> cls = target.isObject() && target.object < heap_.size() ? heap_[target.object].cls : primitiveClass(target);
    if (target.isObject() && target.object < heap_.size() && heap_[target.object].classOf) {
        const std::size_t of = *heap_[target.object].classOf;
        // Math's calls are answered by name alone, before any member lookup.
        if (of == mathClass_) // Math's functions go by the name called
            return mathCall(name, args);
        if (const Member* found = staticMember(of, name); found && found->kind == Member::Kind::Method)
            return callMember(target, *found, of, std::move(args));
        // If no static method matches, the class object is looked up as an instance of Class, so
        // Class's own methods apply.
        cls = classClass_; // a class is an object too: hasOwnProperty, toString
    }
    std::size_t where = 0;
    if (const Member* found = cls ? member(*cls, name, &where) : nullptr; found && found->kind == Member::Kind::Method)
        return callMember(target, *found, where, std::move(args));
    // If no declared method matches, the property is read and called if it holds an object. This
    // covers function-valued properties, prototype functions and static accessors.
    const Value function = getProp(target, name);
    if (function.isObject())
        return callValue(function, target, std::move(args));
    // Calls on quiet targets that nothing answers return undefined without a report.
    if (!quiet(target))
        notUnderstood(name);
    return {};
}

Value Avm2Scripts::callMember(const Value& self, const Member& found, std::size_t owner, std::vector<Value> args) {
    // A slot or accessor is read first, and its value is then called with self as `this`.
    if (found.kind != Member::Kind::Method)
        return callValue(getMember(self, found, owner, {}), self, std::move(args));
    // A builtin takes precedence over an ABC method of the same member.
    if (found.builtin != Builtin::None)
        return callBuiltin(found.builtin, self, args);
    // Without an ABC method, or when the owner has no ABC file, the call returns undefined.
    if (!found.method || !classes_[owner].abc)
        return {};
    return invoke(classMethod(owner, *found.method), self, std::move(args));
}

Value Avm2Scripts::callValue(const Value& function, const Value& self, std::vector<Value> args) {
    // Calling a primitive or a bad id is reported by its typeOf name, for example "a call of
    // number".
    if (!function.isObject() || function.object >= heap_.size()) {
        notUnderstood("a call of " + typeOf(function));
        return {};
    }
    if (const Callable* callable = heap_[function.object].callable.get())
        return invoke(*callable, self, std::move(args));
    // A class object with no converter returns its first argument unchanged, so MovieClip(x) gives
    // x, and a call with no arguments gives undefined.
    if (const auto cls = heap_[function.object].classOf) {
        // A class called as a function converts its argument: int(x), String(x), MovieClip(x).
        if (classes_[*cls].convert != Builtin::None)
            return callBuiltin(classes_[*cls].convert, Value{}, args);
        return args.empty() ? Value{} : args[0];
    }
    notUnderstood("a call of an object");
    return {};
}

Value Avm2Scripts::construct(const Value& constructor, std::vector<Value> args) {
    if (constructor.isObject() && constructor.object < heap_.size()) {
        if (const auto cls = heap_[constructor.object].classOf) {
            // A builtin class with a converter builds by conversion, so new Array(3) is handled
            // the same way as Array(3).
            if (classes_[*cls].convert != Builtin::None && !classes_[*cls].abc)
                return callBuiltin(classes_[*cls].convert, Value{}, args); // new Array(3), new Object(), new String("a")
            // The instance takes the class's kind, so a subclass of an array class makes arrays.
            const auto made = newObject(classes_[*cls].kind, *cls);
            if (!made)
                return {};
            // Slots are filled before the constructor runs, so the constructor sees their declared
            // starting values.
            initSlots(*made, *cls);
            constructInto(*made, *cls, std::move(args));
            return Value::ofObject(*made);
        }
        if (heap_[constructor.object].callable) {
            // A plain function used as a constructor gets a fresh Object as `this`. If it returns
            // an object, that object replaces the fresh one.
            const auto made = newObject(Kind::Object, objectClass_);
            if (!made)
                return {};
            const Value result = callValue(constructor, Value::ofObject(*made), std::move(args));
            return result.isObject() ? result : Value::ofObject(*made);
        }
    }
    // Anything else constructs an Inert object. quiet() treats Inert objects as answering any call
    // without a report.
    const auto made = newObject(Kind::Inert);
    return made ? Value::ofObject(*made) : Value{};
}

void Avm2Scripts::constructInto(ObjectId object, std::size_t cls, std::vector<Value> args) {
    const ClassDef& def = classes_[cls];
    // An ABC class runs its instance initializer with the new object as `this`. A builtin class
    // runs its builtin constructor. A class with neither leaves the object as initSlots left it.
    if (def.abc) {
        invoke(classMethod(cls, abcs_[*def.abc].instances[def.index].initializer), Value::ofObject(object), std::move(args));
    } else if (def.constructor != Builtin::None) {
        callBuiltin(def.constructor, Value::ofObject(object), args);
    }
}

void Avm2Scripts::initSlots(ObjectId object, std::size_t cls) {
    std::vector<std::size_t> chain;
    // The chain is collected from the class up to its root, capped at 256 classes in case the base
    // chain loops.
    for (std::optional<std::size_t> at = cls; at && chain.size() < 256; at = classes_[*at].base)
        chain.push_back(*at);
    // The walk runs root first, so a derived class's slot of the same name overwrites its base's
    // initial value.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [name, each] : classes_[*it].members)
            if (each.kind == Member::Kind::Slot)
                heap_[object].props[name] = each.initial;
}

std::optional<std::size_t> Avm2Scripts::classOfValue(const Value& value) const {
    if (!value.isObject() || value.object >= heap_.size())
        return std::nullopt;
    // Only class objects give a class here. Instances and primitives give nullopt.
    return heap_[value.object].classOf;
}

bool Avm2Scripts::isA(const Value& value, std::size_t cls) const {
    // Class objects count as instances of Class, and primitives as instances of their primitive
    // class.
    std::optional<std::size_t> at = value.isObject() && value.object < heap_.size() ? heap_[value.object].cls : primitiveClass(value);
    if (value.isObject() && value.object < heap_.size() && heap_[value.object].classOf)
        at = classClass_;
    // Numbers are tested against int and uint by value. 3 is both, -2 is int but not uint, and 2.5
    // is neither. The base chain is never consulted for this test.
    if (value.type == Value::Type::Number && (cls == intClass_ || cls == uintClass_))
        return value.number == std::floor(value.number) && (cls == intClass_ || value.number >= 0);
    // Every value other than null and undefined counts as an Object, primitives included.
    if (!value.isNullish() && cls == objectClass_)
        return true;
    for (std::size_t hops = 0; at && hops < 256; at = classes_[*at].base, ++hops)
        if (*at == cls)
            return true;
    return false;
}

std::size_t Avm2Scripts::defineClass(std::size_t abc, std::uint32_t index, std::optional<std::size_t> base, std::vector<ObjectId> scopes) {
    const abc::AbcFile& file = abcs_[abc];
    const abc::Instance& instance = file.instances[index];
    const abc::ConstantPool& pool = file.pool;
    const auto localOf = [&](std::uint32_t multiname) {
        return multiname < pool.multinames.size() && pool.multinames[multiname].name < pool.strings.size()
                   ? pool.strings[pool.multinames[multiname].name]
                   : std::string{};
    };
    ClassDef def;
    // The class's own name is qualified, as in "pkg::Name", but its members are keyed by local
    // name only.
    def.name = qualified(abc, instance.name, localOf(instance.name));
    def.base = base;
    def.abc = abc;
    def.index = index;
    // The kind comes from the base class. A class with no base makes plain objects.
    def.kind = base ? classes_[*base].kind : Kind::Object;
    const auto addTraits = [&](const std::vector<abc::Trait>& traits, std::map<std::string, Member>& members,
                               std::map<std::uint32_t, std::string>& slots) {
        for (const abc::Trait& trait : traits) {
            const std::string name = localOf(trait.name);
            // Traits sharing a name share one member. A getter and a setter therefore merge into
            // one accessor.
            Member& each = members[name];
            switch (trait.kind) {
            case abc::TraitKind::Method:
                each.kind = Member::Kind::Method;
                each.method = trait.index;
                break;
            case abc::TraitKind::Getter:
                each.kind = Member::Kind::Accessor;
                each.getter = trait.index;
                break;
            case abc::TraitKind::Setter:
                each.kind = Member::Kind::Accessor;
                each.setter = trait.index;
                break;
            default:
                each.kind = Member::Kind::Slot;
                each.initial = slotDefault(abc, trait);
                // A slot with number 0 gets no slot name.
                if (trait.slot != 0)
                    slots[trait.slot] = name;
                break;
            }
        }
    };
    addTraits(instance.traits, def.members, def.slotNames);
    if (index < file.classes.size())
        addTraits(file.classes[index].traits, def.statics, def.staticSlotNames);
    // Only the first "::" is replaced, so "pkg::Name" becomes "pkg.Name", the form used by the
    // symbol table's keys. A name in the empty namespace has no "::" and is looked up as it is.
    std::string dotted = def.name;
    if (const std::size_t at = dotted.find("::"); at != std::string::npos)
        dotted.replace(at, 2, ".");
    if (const auto symbol = symbols_.find(dotted); symbol != symbols_.end())
        def.character = symbol->second;
    // The definition is appended before the class object is made, so the class's index exists when
    // the object records it in classOf.
    classes_.push_back(std::move(def));
    const std::size_t cls = classes_.size() - 1;
    ClassDef& made = classes_.back();
    const auto object = newObject();
    if (object) {
        made.object = *object;
        heap_[*object].classOf = cls;
        heap_[*object].slotNames = &made.staticSlotNames;
        for (const auto& [name, each] : made.statics)
            if (each.kind == Member::Kind::Slot)
                heap_[*object].props[name] = each.initial;
        // The class object is pushed innermost onto the scopes, so the class's methods find its
        // statics by name.
        scopes.push_back(*object);
    }
    made.scopes = std::move(scopes);
    classNames_.emplace(made.name, cls);
    // The static initializer runs only when the class object exists. It runs after the name is
    // registered, so code it reaches can already find the class.
    if (object && index < file.classes.size())
        invoke(classMethod(cls, file.classes[index].initializer), Value::ofObject(*object), {});
    return cls;
}

// A class by its qualified name ("pkg::Name"), defining it first if a script that has not run
// defines it.
std::optional<std::size_t> Avm2Scripts::classNamed(const std::string& name) {
    // A name not yet known is retried after running the script that defines it. Running that
    // script is what defines its classes.
    if (const auto known = classNames_.find(name); known != classNames_.end())
        return known->second;
    if (const auto script = scriptNames_.find(name); script != scriptNames_.end()) {
        initScript(script->second.abc, script->second.script);
        if (const auto known = classNames_.find(name); known != classNames_.end())
            return known->second;
    }
    return std::nullopt;
}

std::string Avm2Scripts::text(const Value& value) {
    // Primitives and bad ids use the AVM1 text conversion in base 10.
    if (!value.isObject() || value.object >= heap_.size())
        return avm1::toText(value, 10);
    // Arrays within arrays, and toString methods, go only so deep.
    if (textDepth_ >= kMostNesting)
        return {};
    ++textDepth_;
    std::string written = objectText(value);
    --textDepth_;
    return written;
}

std::string Avm2Scripts::objectText(const Value& value) {
    const Object& o = heap_[value.object];
    if (o.kind == Kind::Array) {
        std::string joined;
        // The items are copied so they stay readable while text() runs toString methods, which can
        // change heap_.
        const std::vector<Value> items = o.items;
        // Joining stops once the text reaches the string length limit. The last item added can
        // carry it past the limit.
        for (std::size_t i = 0; i < items.size() && joined.size() < limits_.stringLength; ++i) {
            if (i > 0)
                joined += ',';
            // Null and undefined items are written as nothing, so [1, null, 3] gives "1,,3". An
            // array directly inside itself is also written as nothing.
            if (!items[i].isNullish())
                joined += items[i].isObject() && items[i].object == value.object ? std::string{} : text(items[i]);
        }
        return joined;
    }
    if (o.classOf)
        return "[class " + classes_[*o.classOf].name.substr(classes_[*o.classOf].name.rfind(':') + 1) + "]";
    if (o.callable)
        return "function Function() {}";
    std::size_t where = 0;
    // A toString method of an ABC class anywhere up the chain is called, and its result is
    // converted to text. A builtin toString is not used here.
    if (const Member* own = o.cls ? member(*o.cls, "toString", &where) : nullptr; own && own->method && classes_[where].abc)
        return avm1::toText(callMember(value, *own, where, {}), 10);
    // An object with no class is named Object, so its text is "[object Object]".
    const std::string& name = o.cls ? classes_[*o.cls].name : std::string("Object");
    return "[object " + name.substr(name.rfind(':') + 1) + "]";
}

double Avm2Scripts::number(const Value& value) const {
    switch (value.type) {
    // Null converts to 0.
    case Value::Type::Null: return 0;
    case Value::Type::String:
        // An empty string, or one made only of spaces, tabs and line breaks, converts to 0.
        if (value.string.find_first_not_of(" \t\r\n") == std::string::npos)
            return 0;
        return avm1::toNumber(value, 10);
    default: return avm1::toNumber(value, 10);
    }
}

bool Avm2Scripts::equalsStrictly(const Value& a, const Value& b) const { return strictlyEqual(a, b); }

bool Avm2Scripts::equalsLoosely(const Value& a, const Value& b) {
    // Loose equality converts objects with this machine's text and number rules, so an object's
    // ABC toString takes part in comparisons.
    return looselyEqual(a, b, [this](const Value& v) { return text(v); }, [this](const Value& v) { return number(v); });
}

std::string Avm2Scripts::typeOf(const Value& value) const {
    switch (value.type) {
    case Value::Type::Undefined: return "undefined";
    // Null is reported as "object", as in JavaScript.
    case Value::Type::Null: return "object";
    case Value::Type::Boolean: return "boolean";
    case Value::Type::Number: return "number";
    case Value::Type::String: return "string";
    // Only objects with a Callable are functions. Class objects, even though they can be called,
    // are reported as "object".
    case Value::Type::Object: return value.object < heap_.size() && heap_[value.object].callable ? "function" : "object";
    }
    return "undefined";
}

// The names a for-in loop visits: an array's indexes, an object's own dynamic properties.
std::vector<std::string> Avm2Scripts::enumerate(const Value& value) {
    std::vector<std::string> names;
    if (!value.isObject() || value.object >= heap_.size())
        return names;
    const Object& o = heap_[value.object];
    if (o.kind == Kind::Array) {
        // An array gives only its indexes, as text, up to the property limit. Its other properties
        // are not visited.
        for (std::size_t i = 0; i < o.items.size() && i < limits_.properties; ++i)
            names.push_back(std::to_string(i));
        return names;
    }
    for (const auto& [name, each] : o.props) {
        // Slots copied into props by initSlots also match a member of the class, so they are
        // skipped.
        if (o.cls && member(*o.cls, name))
            continue; // a declared variable, not a dynamic property
        names.push_back(name);
    }
    return names;
}

} // namespace tovarel::avm2
