// Objects no script can reach any more are taken back between turns (no method runs then), so
// that a game making events and points every frame runs for the whole soundtrack within the
// bound on objects.
#include "script/avm2_frame.h"

#include <algorithm>

namespace tovarel::avm2 {
namespace {

// A collection starts once this many objects have been made, or half the object bound if that is
// smaller.
constexpr std::size_t kCollectEvery = 20000; // objects made since the last collection

} // namespace

// With a bound of 10000 objects, a collection runs after every 5000 new objects. Otherwise it
// waits until 20000. A collection is a mark from the roots through a work list, then a sweep over
// the whole heap.
void Avm2Scripts::collectIfDue() {
    if (madeSinceCollect_ < std::min(kCollectEvery, limits_.objects / 2))
        return;
    madeSinceCollect_ = 0;
    // `reached` is indexed by object id. An id past the end of the heap is ignored by `reach`, not
    // marked.
    std::vector<bool> reached(heap_.size(), false);
    std::vector<ObjectId> pending;
    const auto reach = [&](ObjectId object) {
        if (object < heap_.size() && !reached[object]) {
            reached[object] = true;
            pending.push_back(object);
        }
    };
    const auto reachValue = [&](const Value& value) {
        if (value.isObject())
            reach(value.object);
    };
    // The roots are the global and inert objects, the root, the stage and loader-info objects
    // where present, the classes, the player globals, the script and clip objects, frame scripts,
    // sound channels, listeners and timeouts.
    for (const std::optional<ObjectId>& each : {std::optional<ObjectId>(global_), std::optional<ObjectId>(inert_), root_, stageObject_, loaderInfo_})
        if (each)
            reach(*each);
    for (const ClassDef& cls : classes_) {
        reach(cls.object);
        if (cls.prototype)
            reach(*cls.prototype);
        for (ObjectId scope : cls.scopes)
            reach(scope);
    }
    for (const auto& [name, value] : playerGlobals_)
        reachValue(value);
    for (const auto& [script, object] : scriptObjects_)
        reach(object);
    for (const auto& [clip, object] : clips_)
        reach(object);
    for (const auto& [key, function] : frameScripts_) {
        reach(key.first);
        reachValue(function);
    }
    for (const auto& [cue, channel] : cueChannels_)
        reach(channel);
    for (const auto& [target, own] : listeners_) {
        reach(target);
        for (const Listener& each : own)
            reachValue(each.function);
    }
    for (const Timeout& each : timeouts_) {
        reachValue(each.function);
        for (const Value& arg : each.args)
            reachValue(arg);
    }
    // Only a timer with a nonzero `due` is a root. A stopped timer survives only if something
    // reachable still refers to it.
    for (ObjectId timer : timers_)
        if (heap_[timer].due) // a running timer fires whoever holds it
            reach(timer);
    // `reach` marks an object before queuing it, so each object is walked once and cycles end.
    while (!pending.empty()) {
        const ObjectId at = pending.back();
        pending.pop_back();
        const Object& object = heap_[at];
        for (const auto& [name, value] : object.props)
            reachValue(value);
        for (const Value& item : object.items)
            reachValue(item);
        if (object.callable) {
            for (ObjectId scope : object.callable->scopes)
                reach(scope);
            if (object.callable->self)
                reachValue(*object.callable->self);
        }
        if (object.parent)
            reach(*object.parent);
        for (ObjectId child : object.children)
            reach(child);
    }
    // A closure entry is dropped when either the first part of its key or the object it maps to
    // was not reached.
    std::erase_if(closures_, [&](const auto& entry) { return !reached[std::get<0>(entry.first)] || !reached[entry.second]; });
    std::erase_if(timers_, [&](ObjectId timer) { return !reached[timer]; });
    // The free list is rebuilt from nothing. Every unreached slot is reset and listed, including
    // slots that were already free. The property count is recounted from the survivors alone.
    free_.clear();
    properties_ = 0;
    for (ObjectId id = 0; id < heap_.size(); ++id) {
        if (reached[id]) {
            properties_ += heap_[id].props.size();
            continue;
        }
        heap_[id] = Object{};
        free_.push_back(id);
    }
}

} // namespace tovarel::avm2
