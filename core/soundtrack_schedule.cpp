// Playing the score frame by frame, the scripts taking their turns.
#include "core/soundtrack_schedule.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <set>

namespace tovarel {
namespace {

// Bounds against movies that place sprites or start sounds without end.
constexpr std::size_t kMaxInstances = 10000;
constexpr std::size_t kMaxCues = 200000;
constexpr int kMaxNesting = 32;
constexpr std::size_t kMaxScriptRunsPerFrame = 10000; // frame scripts queued by gotos in one frame
constexpr std::uint32_t kMaxLoops = 1u << 20;
constexpr std::uint16_t kDefaultFrameRate = 12 << 8;
constexpr std::uint32_t kFullLevel = 32768;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// A movie holding in silence this long, while clips play on, is taken to wait for a click.
constexpr std::uint64_t kWaitForClick = 5 * kSoundtrackRate;

const ScoreTimeline kEmptyTimeline{};

// Flash keeps what timelines place below the depths scripts use (0 and up).
std::int32_t timelineDepth(std::uint16_t depth) { return static_cast<std::int32_t>(depth) - 16384; }

struct Instance {
    Instance(const ScoreTimeline* of, std::uint16_t spriteId, int depthOfNesting)
        : timeline(of), sprite(spriteId), nesting(depthOfNesting) {}

    std::size_t frames() const { return std::max<std::size_t>(timeline->frames.size(), 1); }

    const ScoreTimeline* timeline = nullptr;
    std::uint16_t sprite = 0; // 0 for the main timeline
    int nesting = 0;
    std::optional<InstanceId> parent;
    std::string name;
    std::int32_t depth = 0;
    const std::vector<ClipScript>* clipScripts = nullptr;
    std::uint32_t local = 0; // the frame of its own timeline it shows now
    bool playing = true;
    bool alive = true;
    std::uint64_t enteredTick = kNever; // the tick its current frame was entered in
    std::map<std::int32_t, InstanceId> children;     // by depth
    std::map<std::int32_t, std::uint32_t> placedIn;  // the own frame each child the timeline placed was placed in
    std::vector<std::size_t> streamCues;             // its streams, stopped when it ends
    std::map<std::int32_t, std::string> namedObjects; // named shapes, texts and buttons on it, by depth
};

struct CueState {
    InstanceId owner = kMainTimeline;
    std::uint32_t left = kFullLevel, right = kFullLevel; // the levels it plays at now
    std::uint64_t naturalEnd = 0; // where it ends unless stopped
    bool loops = false;           // plays more than once: cut where one pass of the movie ends
};

class Player final : public Stage {
public:
    Player(const SoundtrackScore& score, const SoundLengths& lengths, TimelineScripts* scripts, const SoundtrackLimits& limits)
        : score_(score), lengths_(lengths), scripts_(scripts), limits_(limits) {}

    SoundtrackSchedule play() {
        const auto frames = static_cast<std::uint32_t>(score_.main.frames.size());
        if (frames == 0)
            return std::move(schedule_);
        const std::uint64_t onePass = frameStart(score_.frameRateFixed, frames);
        // One pass always plays whole: its end (a tick past the pass) comes before the limit.
        const std::uint64_t limit = std::max(limits_.length, onePass + 1);
        instances_.emplace_back(&score_.main, 0, 0);
        if (livelyTimeline(&score_.main, 0))
            livelyInstances_.push_back(kMainTimeline);
        std::uint64_t endAt = limit;
        bool passEnded = false, limited = true;
        for (tick_ = 0;; ++tick_) {
            const std::uint64_t t = frameStart(score_.frameRateFixed, tick_);
            if (t >= limit)
                break;
            hearEndings(t);
            now_ = t;
            if (tick_ == 0) {
                enter(kMainTimeline);
            } else if (!step(kMainTimeline)) {
                if (!scripts_ || !scripts_->outlivesPass()) {
                    endAt = t;
                    passEnded = true;
                    limited = false;
                    break;
                }
                // A program that runs on (a game's frame listeners and timers) while its
                // timeline would go round again: the timeline stays on its last frame, and the
                // movie goes on as a held one does.
                instances_[kMainTimeline].playing = false;
            }
            // Enter-frame handlers and timers come before the frames' scripts, as in Flash.
            if (scripts_)
                scripts_->frameDone(*this);
            runQueue();
            const Instance& main = instances_[kMainTimeline];
            // Stopped waiting for a click, with sound in the frames ahead: when nothing is left
            // that could sound, or nothing has sounded for a while (a button's animation plays
            // on), the soundtrack plays on from the next frame, as a viewer pressing Play hears.
            const bool sounding = soundingAfter(t);
            silentSince_ = main.playing || sounding ? std::nullopt : std::optional<std::uint64_t>(silentSince_.value_or(t));
            if (!main.playing && main.frames() > 1 && (!lively(t) || (silentSince_ && t - *silentSince_ >= kWaitForClick)) &&
                livelyAfter(main.local)) {
                ++schedule_.waitsPlayedOn;
                instances_[kMainTimeline].playing = true;
                silentSince_.reset();
                continue;
            }
            if ((!main.playing || main.frames() == 1) && !lively(t)) {
                // Held since the frame it last entered: that frame is shown whole.
                endAt = std::min(limit, frameStart(score_.frameRateFixed, main.enteredTick + 1));
                limited = false;
                break;
            }
        }
        finish(endAt, passEnded, limited);
        return std::move(schedule_);
    }

    // Stage
    std::uint64_t now() const override { return now_; }
    bool alive(InstanceId clip) const override { return clip < instances_.size() && instances_[clip].alive; }
    std::optional<InstanceId> parentOf(InstanceId clip) const override {
        return alive(clip) ? instances_[clip].parent : std::nullopt;
    }
    std::optional<InstanceId> childNamed(InstanceId clip, std::string_view name) const override {
        if (!alive(clip))
            return std::nullopt;
        for (const auto& [depth, child] : instances_[clip].children)
            if (equalNoCase(instances_[child].name, name))
                return child;
        return std::nullopt;
    }
    std::string nameOf(InstanceId clip) const override { return alive(clip) ? instances_[clip].name : std::string{}; }
    std::int32_t depthOf(InstanceId clip) const override { return alive(clip) ? instances_[clip].depth : 0; }
    std::uint16_t characterOf(InstanceId clip) const override { return clip < instances_.size() ? instances_[clip].sprite : 0; }
    std::uint32_t currentFrame(InstanceId clip) const override { return alive(clip) ? instances_[clip].local : 0; }
    std::uint32_t frameCount(InstanceId clip) const override {
        return alive(clip) ? static_cast<std::uint32_t>(instances_[clip].frames()) : 0;
    }
    bool playing(InstanceId clip) const override { return alive(clip) && instances_[clip].playing; }
    void setPlaying(InstanceId clip, bool play) override {
        if (!alive(clip))
            return;
        instances_[clip].playing = play;
        if (!play) // a timeline's stream sound is tied to its frames
            endStreams(clip, now_);
    }
    void gotoFrame(InstanceId clip, std::uint32_t frame, bool play) override {
        if (!alive(clip))
            return;
        // (Placing clips below adds instances: no reference into them is held across it.)
        const ScoreTimeline& timeline = *instances_[clip].timeline;
        const std::uint32_t from = instances_[clip].local;
        frame = std::min<std::uint32_t>(frame, static_cast<std::uint32_t>(instances_[clip].frames() - 1));
        instances_[clip].playing = play;
        if (!play)
            endStreams(clip, now_);
        if (frame == from && instances_[clip].enteredTick != kNever)
            return; // already there: Flash does not run the frame again
        if (frame < from) {
            dropPlacedAfter(clip, frame, now_);
        } else {
            // The frames passed over place and remove their objects, but start no sound or script.
            for (std::uint32_t passed = from + 1; passed < frame && alive(clip); ++passed)
                for (const FrameEvent& event : timeline.frames[passed])
                    if (event.kind == FrameEvent::Kind::Place || event.kind == FrameEvent::Kind::Remove)
                        placeOrRemove(clip, event, passed, false);
        }
        if (!alive(clip))
            return;
        instances_[clip].local = frame;
        enter(clip);
    }
    bool gotoLabel(InstanceId clip, std::string_view label, bool play) override {
        const auto frame = frameLabelled(clip, label);
        if (frame)
            gotoFrame(clip, *frame, play);
        return frame.has_value();
    }
    std::optional<std::uint32_t> frameLabelled(InstanceId clip, std::string_view label) const override {
        if (!alive(clip))
            return std::nullopt;
        for (const auto& [name, frame] : instances_[clip].timeline->labels)
            if (equalNoCase(name, label))
                return frame;
        return std::nullopt;
    }
    std::vector<std::span<const std::uint8_t>> frameScripts(InstanceId clip, std::uint32_t frame) const override {
        std::vector<std::span<const std::uint8_t>> scripts;
        if (!alive(clip) || frame >= instances_[clip].timeline->frames.size())
            return scripts;
        for (const FrameEvent& event : instances_[clip].timeline->frames[frame])
            if (event.kind == FrameEvent::Kind::Actions)
                scripts.emplace_back(event.actions);
        return scripts;
    }
    std::optional<std::uint16_t> characterNamed(std::string_view exportName) const override {
        const auto exact = score_.symbols.find(std::string(exportName));
        if (exact != score_.symbols.end())
            return exact->second;
        for (const auto& [name, id] : score_.symbols)
            if (equalNoCase(name, exportName))
                return id;
        return std::nullopt;
    }
    std::optional<InstanceId> attach(InstanceId parent, std::optional<std::uint16_t> character, std::string name,
                                     std::int32_t depth) override {
        if (!alive(parent))
            return std::nullopt;
        const ScoreTimeline* timeline = &kEmptyTimeline;
        if (character) {
            const auto sprite = score_.sprites.find(*character);
            if (sprite == score_.sprites.end())
                return std::nullopt;
            timeline = &sprite->second;
        }
        const auto child = addChild(parent, timeline, character.value_or(0), depth, std::move(name), nullptr);
        if (child)
            enter(*child);
        return child;
    }
    std::optional<InstanceId> duplicate(InstanceId clip, std::string name, std::int32_t depth) override {
        if (!alive(clip) || clip == kMainTimeline || !instances_[clip].parent)
            return std::nullopt;
        const Instance& original = instances_[clip];
        const auto child = addChild(*original.parent, original.timeline, original.sprite, depth, std::move(name),
                                    original.clipScripts);
        if (child)
            startClip(*child);
        return child;
    }
    void remove(InstanceId clip) override {
        if (!alive(clip) || clip == kMainTimeline)
            return;
        if (const auto parent = instances_[clip].parent) {
            const std::int32_t depth = instances_[clip].depth;
            instances_[*parent].children.erase(depth);
            instances_[*parent].placedIn.erase(depth);
        }
        end(clip, now_);
    }
    std::optional<std::size_t> startSound(std::uint16_t sound, InstanceId owner, std::uint64_t offset44,
                                          std::uint32_t loops) override {
        const auto length = lengths_.events.find(sound);
        if (length == lengths_.events.end())
            return std::nullopt;
        if (owner >= instances_.size())
            owner = kMainTimeline;
        SoundCue cue = newCue(sound, owner);
        cue.script = true;
        cue.from = std::min(offset44, length->second);
        cue.segment = length->second - cue.from;
        loops = std::clamp<std::uint32_t>(loops, 1, kMaxLoops);
        cue.style.loops = static_cast<std::uint16_t>(std::min<std::uint32_t>(loops, 0xFFFF));
        cue.end = cue.start + cue.segment * loops;
        const auto index = addCue(std::move(cue), owner, loops > 1);
        if (index)
            endings_.emplace(schedule_.cues[*index].end, *index);
        return index;
    }
    void stopSounds(std::optional<std::uint16_t> sound, std::optional<InstanceId> owner) override {
        for (std::size_t cue : cuesPlayingNow()) {
            const SoundCue& each = schedule_.cues[cue];
            if ((!sound || (!each.stream && each.id == *sound)) && (!owner || states_[cue].owner == *owner))
                stopCue(cue);
        }
    }
    void setLevels(InstanceId owner, std::uint32_t left, std::uint32_t right) override {
        levels_[owner] = {std::min<std::uint32_t>(left, 0xFFFF), std::min<std::uint32_t>(right, 0xFFFF)};
        for (std::size_t cue : cuesPlayingNow()) {
            const SoundCue& each = schedule_.cues[cue];
            if (each.stream || (!each.script && !each.style.envelope.empty()) || !within(states_[cue].owner, owner))
                continue;
            const auto [newLeft, newRight] = levelsOf(states_[cue].owner);
            stepLevels(cue, newLeft, newRight);
        }
    }
    void stopCue(std::size_t cue) override {
        if (cue >= schedule_.cues.size() || !playingNow(schedule_.cues[cue]))
            return;
        schedule_.cues[cue].end = now_;
        latestEndStale_ = true;
    }
    void setCueLevels(std::size_t cue, std::uint32_t left, std::uint32_t right) override {
        if (cue < schedule_.cues.size() && playingNow(schedule_.cues[cue]) && !schedule_.cues[cue].stream)
            stepLevels(cue, std::min<std::uint32_t>(left, 0xFFFF), std::min<std::uint32_t>(right, 0xFFFF));
    }
    std::optional<std::uint64_t> soundLength(std::uint16_t sound) const override {
        const auto found = lengths_.events.find(sound);
        return found != lengths_.events.end() ? std::optional<std::uint64_t>(found->second) : std::nullopt;
    }

private:
    static bool equalNoCase(std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                   return lower(x) == lower(y);
               });
    }

    bool playingNow(const SoundCue& cue) const { return cue.start <= now_ && now_ < cue.end; }

    // The cues playing now; those ended drop out of the list kept as cues start.
    const std::vector<std::size_t>& cuesPlayingNow() {
        std::erase_if(playing_, [&](std::size_t cue) { return !playingNow(schedule_.cues[cue]); });
        return playing_;
    }

    // A step in a cue's envelope now, in samples from its start.
    void stepLevels(std::size_t cue, std::uint32_t left, std::uint32_t right) {
        SoundCue& each = schedule_.cues[cue];
        CueState& state = states_[cue];
        const auto at = static_cast<std::uint32_t>(std::min<std::uint64_t>(now_ - each.start, 0xFFFFFFFFu));
        std::vector<SoundEnvelopePoint>& envelope = each.style.envelope;
        if (at > 0)
            envelope.push_back({at - 1, static_cast<std::uint16_t>(state.left), static_cast<std::uint16_t>(state.right)});
        envelope.push_back({at, static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right)});
        state.left = left;
        state.right = right;
    }

    // Whether `clip` is `owner` or lies within it.
    bool within(InstanceId clip, InstanceId owner) const {
        for (std::optional<InstanceId> at = clip; at; at = instances_[*at].parent)
            if (*at == owner)
                return true;
        return false;
    }

    // The levels a clip's sounds play at: its own times those of the clips it lies within (a
    // Sound of the main timeline sets every sound's level), at most twice full.
    std::pair<std::uint32_t, std::uint32_t> levelsOf(InstanceId clip) const {
        std::uint64_t left = kFullLevel, right = kFullLevel;
        for (std::optional<InstanceId> at = clip; at; at = instances_[*at].parent) {
            const auto found = levels_.find(*at);
            if (found == levels_.end())
                continue;
            left = std::min<std::uint64_t>(left * found->second.first / kFullLevel, 0xFFFF);
            right = std::min<std::uint64_t>(right * found->second.second / kFullLevel, 0xFFFF);
        }
        return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right)};
    }

    std::vector<InstanceId> clipsIn(InstanceId clip) const override { return alive(clip) ? childrenOf(clip) : std::vector<InstanceId>{}; }
    std::vector<std::string> objectsNamedIn(InstanceId clip) const override {
        std::vector<std::string> names;
        if (alive(clip))
            for (const auto& [depth, name] : instances_[clip].namedObjects)
                names.push_back(name);
        return names;
    }

    std::vector<InstanceId> childrenOf(InstanceId index) const {
        std::vector<InstanceId> children;
        for (const auto& [depth, child] : instances_[index].children)
            children.push_back(child);
        return children;
    }

    // The sounds that ended by now, in the order they end, each heard by the scripts at its end.
    void hearEndings(std::uint64_t upTo) {
        if (!scripts_)
            return;
        std::size_t heard = 0; // a sound of no length restarting itself on its end
        while (!endings_.empty() && endings_.begin()->first <= upTo && ++heard <= kMaxScriptRunsPerFrame) {
            const auto [at, cue] = *endings_.begin();
            endings_.erase(endings_.begin());
            if (schedule_.cues[cue].end != at)
                continue; // stopped before its end
            now_ = at;
            scripts_->soundEnded(*this, cue);
            runQueue();
        }
    }

    // Moves a playing instance on a frame and then its children. False when the main timeline
    // would go back to its first frame: one pass is done.
    bool step(InstanceId index) {
        if (!instances_[index].alive)
            return true;
        if (instances_[index].enteredTick != tick_ && instances_[index].playing && instances_[index].frames() > 1) {
            Instance& instance = instances_[index];
            if (instance.local + 1 < instance.frames()) {
                ++instance.local;
            } else {
                if (index == kMainTimeline)
                    return false;
                // A sprite at its last frame goes back to its first; the children its timeline
                // placed after its first frame go, as they do in Flash when a clip loops.
                instance.local = 0;
                dropPlacedAfter(index, 0, now_);
            }
            enter(index);
        }
        for (InstanceId child : childrenOf(index))
            step(child);
        return true;
    }

    // Runs the current frame of an instance: its tags in order (a sprite placed in it plays its
    // first frame at once), its streams; its scripts are queued to run after the frame's tags.
    void enter(InstanceId index) {
        instances_[index].enteredTick = tick_;
        const std::uint32_t local = instances_[index].local;
        const ScoreTimeline& timeline = *instances_[index].timeline;
        if (local < timeline.frames.size()) {
            for (const FrameEvent& event : timeline.frames[local]) {
                switch (event.kind) {
                case FrameEvent::Kind::StartSound: startTagSound(event, index); break;
                case FrameEvent::Kind::Place:
                case FrameEvent::Kind::Remove: placeOrRemove(index, event, local, true); break;
                case FrameEvent::Kind::Actions: queue_.push_back({index, &event.actions, nullptr}); break;
                case FrameEvent::Kind::InitActions:
                    // Before the frame scripts, once for each sprite.
                    if (event.character && initialized_.insert(*event.character).second)
                        initQueue_.push_back({index, &event.actions, nullptr});
                    break;
                }
                if (!instances_[index].alive)
                    return;
            }
        }
        for (const ScoreTimeline::Stream& stream : timeline.streams) {
            if (stream.firstFrame == local)
                startStream(index, stream.index);
        }
        if (scripts_ && scripts_->hearsFrames())
            queue_.push_back({index, nullptr, nullptr, local});
    }

    // Scripts run from here only, never inside a frame being entered: a script's goto enters
    // frames that queue more scripts, run after it.
    void runQueue() {
        std::size_t runs = 0;
        while (!initQueue_.empty() || !queue_.empty()) {
            std::deque<Queued>& from = initQueue_.empty() ? queue_ : initQueue_;
            const Queued next = from.front();
            from.pop_front();
            if (!scripts_ || !alive(next.clip) || ++runs > kMaxScriptRunsPerFrame)
                continue;
            // (Asked when the turn comes: a set-up script run before it may register a class.)
            if (next.clipScripts && scripts_->placementMatters(instances_[next.clip].sprite, !next.clipScripts->empty()))
                scripts_->clipPlaced(*this, next.clip, *next.clipScripts);
            else if (next.clipScripts)
                continue;
            else if (next.objectName)
                scripts_->objectPlaced(*this, next.clip, *next.objectName);
            else if (next.actions)
                scripts_->runActions(*this, next.clip, *next.actions);
            else
                scripts_->frameEntered(*this, next.clip, next.frame);
        }
    }

    void placeOrRemove(InstanceId parent, const FrameEvent& event, std::uint32_t frame, bool enterNew) {
        if (event.kind == FrameEvent::Kind::Remove) {
            removeAt(parent, timelineDepth(event.depth));
            return;
        }
        if (!event.character)
            return; // an object moved: nothing new plays
        removeAt(parent, timelineDepth(event.depth));
        const auto sprite = score_.sprites.find(*event.character);
        if (sprite == score_.sprites.end()) {
            // A shape, text or button: no timeline of its own; one with a name is still
            // something scripts refer to.
            if (!event.name.empty()) {
                instances_[parent].namedObjects[timelineDepth(event.depth)] = event.name;
                queue_.push_back({parent, nullptr, nullptr, 0, &event.name});
            }
            return;
        }
        const auto child = addChild(parent, &sprite->second, sprite->first, timelineDepth(event.depth), event.name, &event.clipScripts);
        if (!child)
            return;
        instances_[parent].placedIn[timelineDepth(event.depth)] = frame;
        if (enterNew)
            startClip(*child);
    }

    void startClip(InstanceId child) {
        static const std::vector<ClipScript> kNone;
        const std::vector<ClipScript>* scripts = instances_[child].clipScripts;
        queue_.push_back({child, nullptr, scripts ? scripts : &kNone});
        enter(child);
    }

    std::optional<InstanceId> addChild(InstanceId parent, const ScoreTimeline* timeline, std::uint16_t sprite,
                                       std::int32_t depth, std::string name, const std::vector<ClipScript>* clipScripts) {
        removeAt(parent, depth);
        if (instances_.size() >= kMaxInstances || instances_[parent].nesting >= kMaxNesting) {
            schedule_.truncated = true;
            return std::nullopt;
        }
        Instance child(timeline, sprite, instances_[parent].nesting + 1);
        child.parent = parent;
        child.depth = depth;
        // Flash names a clip placed without a name "instance1", "instance2", ...
        child.name = name.empty() ? "instance" + std::to_string(++unnamed_) : std::move(name);
        child.clipScripts = clipScripts;
        instances_.push_back(std::move(child));
        const InstanceId added = instances_.size() - 1;
        instances_[parent].children[depth] = added;
        if (livelyTimeline(timeline, 0))
            livelyInstances_.push_back(added);
        return added;
    }

    void removeAt(InstanceId parent, std::int32_t depth) {
        instances_[parent].namedObjects.erase(depth);
        const auto found = instances_[parent].children.find(depth);
        if (found == instances_[parent].children.end())
            return;
        const InstanceId child = found->second;
        instances_[parent].children.erase(found);
        instances_[parent].placedIn.erase(depth);
        end(child, now_);
    }

    // The children an instance's timeline placed after `frame` go (its timeline went back).
    void dropPlacedAfter(InstanceId index, std::uint32_t frame, std::uint64_t at) {
        std::vector<std::int32_t> gone;
        for (const auto& [depth, placed] : instances_[index].placedIn)
            if (placed > frame)
                gone.push_back(depth);
        for (std::int32_t depth : gone) {
            const InstanceId child = instances_[index].children[depth];
            instances_[index].children.erase(depth);
            instances_[index].placedIn.erase(depth);
            end(child, at);
        }
    }

    void endStreams(InstanceId index, std::uint64_t at) {
        for (std::size_t cue : instances_[index].streamCues)
            schedule_.cues[cue].end = std::clamp(at, schedule_.cues[cue].start, schedule_.cues[cue].end);
        latestEndStale_ = true;
    }

    // An instance ends: its streams stop, its children end with it.
    void end(InstanceId index, std::uint64_t at) {
        if (index == kMainTimeline)
            return; // the main timeline's streams play out
        endStreams(index, at);
        for (InstanceId child : childrenOf(index))
            end(child, at);
        instances_[index].children.clear();
        instances_[index].placedIn.clear();
        instances_[index].alive = false;
    }

    SoundCue newCue(std::uint16_t id, InstanceId owner) const {
        SoundCue cue;
        cue.id = id;
        cue.timeline = instances_[owner].sprite;
        cue.frame = static_cast<std::uint32_t>(std::min<std::uint64_t>(tick_, 0xFFFFFFFFu));
        cue.start = now_;
        return cue;
    }

    std::optional<std::size_t> addCue(SoundCue cue, InstanceId owner, bool loops) {
        if (schedule_.cues.size() >= kMaxCues) {
            schedule_.truncated = true;
            return std::nullopt;
        }
        CueState state;
        state.owner = owner;
        state.loops = loops;
        state.naturalEnd = cue.end;
        const auto [left, right] = levelsOf(owner);
        if (!cue.stream && cue.style.envelope.empty() && (left != kFullLevel || right != kFullLevel)) {
            state.left = left;
            state.right = right;
            cue.style.envelope.push_back({0, static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right)});
        }
        latestEnd_ = std::max(latestEnd_, cue.end);
        schedule_.cues.push_back(std::move(cue));
        states_.push_back(state);
        playing_.push_back(schedule_.cues.size() - 1);
        return schedule_.cues.size() - 1;
    }

    void startStream(InstanceId index, std::size_t stream) {
        if (stream >= lengths_.streams.size())
            return;
        SoundCue cue = newCue(static_cast<std::uint16_t>(stream), index);
        cue.stream = true;
        cue.segment = lengths_.streams[stream];
        cue.end = cue.start + cue.segment;
        // A timeline has one stream playing: a loop back to its start restarts it.
        endStreams(index, cue.start);
        if (const auto added = addCue(std::move(cue), index, false))
            instances_[index].streamCues.push_back(*added);
    }

    void startTagSound(const FrameEvent& event, InstanceId index) {
        const auto length = lengths_.events.find(event.soundId);
        if (length == lengths_.events.end())
            return; // a sound that was not produced (skipped, or no DefineSound)
        std::vector<std::size_t>& started = cuesOfSound_[event.soundId];
        const auto playing = [&](std::size_t cue) { return playingNow(schedule_.cues[cue]); };
        if (event.style.syncStop) {
            for (std::size_t cue : started)
                if (playing(cue))
                    schedule_.cues[cue].end = now_;
            latestEndStale_ = true;
            return;
        }
        if (event.style.syncNoMultiple && std::any_of(started.begin(), started.end(), playing))
            return;
        SoundCue cue = newCue(event.soundId, index);
        cue.style = event.style;
        // In and out points count 44.1 kHz samples whatever the sound's own rate, as in Flash.
        cue.from = std::min<std::uint64_t>(event.style.inPoint.value_or(0), length->second);
        const std::uint64_t to =
            event.style.outPoint ? std::min<std::uint64_t>(*event.style.outPoint, length->second) : length->second;
        cue.segment = to > cue.from ? to - cue.from : 0;
        const std::uint64_t loops = std::max<std::uint16_t>(event.style.loops, 1);
        cue.end = cue.start + cue.segment * loops;
        if (const auto added = addCue(std::move(cue), index, loops > 1))
            started.push_back(*added);
    }

    // Whether anything may still sound while the main timeline holds: a sound playing on, a
    // script handler or timer, a playing clip whose frames start sounds or run scripts.
    bool lively(std::uint64_t t) {
        if (soundingAfter(t) || (scripts_ && scripts_->busy()))
            return true;
        std::erase_if(livelyInstances_, [&](InstanceId index) { return !instances_[index].alive; });
        return std::any_of(livelyInstances_.begin(), livelyInstances_.end(), [&](InstanceId index) {
            return instances_[index].playing && instances_[index].frames() > 1;
        });
    }

    // Whether a sound plays on past `t`.
    bool soundingAfter(std::uint64_t t) {
        if (latestEndStale_) {
            latestEnd_ = 0;
            for (const SoundCue& cue : schedule_.cues)
                latestEnd_ = std::max(latestEnd_, cue.end);
            latestEndStale_ = false;
        }
        return latestEnd_ > t;
    }

    // Whether the main timeline's frames after `frame` start sounds or run scripts.
    bool livelyAfter(std::uint32_t frame) {
        for (std::size_t later = frame + 1; later < score_.main.frames.size(); ++later)
            if (livelyFrame(score_.main.frames[later], 0))
                return true;
        return std::any_of(score_.main.streams.begin(), score_.main.streams.end(),
                           [frame](const ScoreTimeline::Stream& stream) { return stream.firstFrame > frame; });
    }

    bool livelyFrame(const std::vector<FrameEvent>& frame, int nesting) {
        for (const FrameEvent& event : frame) {
            if (event.kind != FrameEvent::Kind::Place) {
                if (event.kind != FrameEvent::Kind::Remove)
                    return true;
            } else if (event.character) {
                const auto sprite = score_.sprites.find(*event.character);
                if (!event.clipScripts.empty() || (sprite != score_.sprites.end() && livelyTimeline(&sprite->second, nesting + 1)))
                    return true;
            }
        }
        return false;
    }

    bool livelyTimeline(const ScoreTimeline* timeline, int nesting) {
        const auto known = livelyTimelines_.find(timeline);
        if (known != livelyTimelines_.end())
            return known->second;
        if (nesting > kMaxNesting)
            return false;
        livelyTimelines_[timeline] = false; // while it is looked at: a sprite placing itself
        bool lively = !timeline->streams.empty();
        for (const std::vector<FrameEvent>& frame : timeline->frames)
            lively = lively || livelyFrame(frame, nesting);
        livelyTimelines_[timeline] = lively;
        return lively;
    }

    // The timelines stop at `at`: a pass of the movie ended cuts looping sounds there, the limit
    // cuts every sound and fades it; streams of clips stop with them.
    void finish(std::uint64_t at, bool passEnded, bool limited) {
        now_ = at;
        for (InstanceId child : childrenOf(kMainTimeline))
            end(child, at);
        schedule_.mainEnd = at;
        for (std::size_t cue = 0; cue < schedule_.cues.size(); ++cue) {
            SoundCue& each = schedule_.cues[cue];
            if ((passEnded && states_[cue].loops) || limited)
                each.end = std::clamp(at, each.start, each.end);
        }
        std::stable_sort(schedule_.cues.begin(), schedule_.cues.end(),
                         [](const SoundCue& a, const SoundCue& b) { return a.start < b.start; });
        // What a viewer hears lined up with the picture: the timelines' time, its trailing
        // silence included, and longer while a sound plays on past it.
        schedule_.length = 0;
        bool sounding = false;
        for (const SoundCue& cue : schedule_.cues) {
            schedule_.length = std::max({schedule_.length, cue.end, at});
            sounding = sounding || (limited && cue.end == at && cue.start < at);
        }
        if (sounding)
            schedule_.fadeStart = at - std::min(at, limits_.fade);
    }

    const SoundtrackScore& score_;
    const SoundLengths& lengths_;
    TimelineScripts* scripts_ = nullptr;
    const SoundtrackLimits& limits_;
    std::vector<Instance> instances_;
    std::vector<CueState> states_; // by cue, until the cues are sorted
    std::map<std::uint16_t, std::vector<std::size_t>> cuesOfSound_;
    std::map<InstanceId, std::pair<std::uint32_t, std::uint32_t>> levels_;
    std::multimap<std::uint64_t, std::size_t> endings_; // natural ends of script-started sounds
    struct Queued {
        InstanceId clip = kMainTimeline;
        const std::vector<std::uint8_t>* actions = nullptr;
        const std::vector<ClipScript>* clipScripts = nullptr; // a clip placed with event scripts
        std::uint32_t frame = 0;                              // none of these: the frame the clip entered
        const std::string* objectName = nullptr;              // a named shape, text or button placed in the clip
    };
    std::deque<Queued> queue_;
    std::deque<Queued> initQueue_; // sprites' set-up scripts, in their order, before frame scripts
    std::set<std::uint16_t> initialized_; // sprites whose set-up script ran
    std::map<const ScoreTimeline*, bool> livelyTimelines_;
    std::vector<InstanceId> livelyInstances_; // those playing a lively timeline, while they live
    std::vector<std::size_t> playing_;        // cues that may play now (see cuesPlayingNow)
    std::uint64_t unnamed_ = 0;
    std::optional<std::uint64_t> silentSince_; // the main timeline holds in silence since then
    std::uint64_t tick_ = 0;
    std::uint64_t now_ = 0;
    std::uint64_t latestEnd_ = 0;
    bool latestEndStale_ = false;
    SoundtrackSchedule schedule_;
};

} // namespace

std::uint64_t frameStart(std::uint16_t frameRateFixed, std::uint64_t frame) {
    const std::uint64_t rate = frameRateFixed == 0 ? kDefaultFrameRate : frameRateFixed;
    return frame * kSoundtrackRate * 256 / rate;
}

SoundtrackSchedule scheduleSoundtrack(const SoundtrackScore& score, const SoundLengths& lengths, TimelineScripts* scripts,
                                      const SoundtrackLimits& limits) {
    return Player(score, lengths, scripts, limits).play();
}

} // namespace tovarel
