// Playing the score frame by frame.
#include "core/soundtrack_schedule.h"

#include <algorithm>

namespace tovarel {
namespace {

// Bounds against movies that place sprites or start sounds without end.
constexpr std::size_t kMaxInstances = 10000;
constexpr std::size_t kMaxCues = 200000;
constexpr int kMaxNesting = 32;
constexpr std::uint16_t kDefaultFrameRate = 12 << 8;

struct Instance {
    Instance(const ScoreTimeline* of, std::uint16_t spriteId, int depthOfNesting)
        : timeline(of), sprite(spriteId), nesting(depthOfNesting) {}

    const ScoreTimeline* timeline = nullptr;
    std::uint16_t sprite = 0; // 0 for the main timeline
    int nesting = 0;
    std::uint32_t local = 0;  // the frame of its own timeline it plays now
    std::map<std::uint16_t, std::size_t> children;   // by depth
    std::map<std::uint16_t, std::uint32_t> placedIn; // the own frame each child was placed in
    std::vector<std::size_t> streamCues;             // its streams, stopped when it ends
};

class Player {
public:
    Player(const SoundtrackScore& score, const SoundLengths& lengths) : score_(score), lengths_(lengths) {}

    SoundtrackSchedule play() {
        const auto frames = static_cast<std::uint32_t>(score_.main.frames.size());
        schedule_.mainEnd = frameStart(score_.frameRateFixed, frames);
        instances_.emplace_back(&score_.main, 0, 0);
        for (std::uint32_t frame = 0; frame < frames; ++frame) {
            run(0, frame);
            advance(0, frameStart(score_.frameRateFixed, frame + 1));
        }
        for (std::size_t child : childrenOf(0))
            end(child, schedule_.mainEnd);
        std::stable_sort(schedule_.cues.begin(), schedule_.cues.end(),
                         [](const SoundCue& a, const SoundCue& b) { return a.start < b.start; });
        // What a viewer hears lined up with the picture: at least one pass of the main timeline,
        // its trailing silence included, and longer while a sound plays on past it.
        for (const SoundCue& cue : schedule_.cues)
            schedule_.length = std::max({schedule_.length, cue.end, schedule_.mainEnd});
        return std::move(schedule_);
    }

private:
    std::vector<std::size_t> childrenOf(std::size_t index) const {
        std::vector<std::size_t> children;
        for (const auto& [depth, child] : instances_[index].children)
            children.push_back(child);
        return children;
    }

    // Plays the current frame of an instance and then of its children (a sprite placed in this
    // frame plays its first frame in it too, as Flash does).
    void run(std::size_t index, std::uint32_t mainFrame) {
        const ScoreTimeline& timeline = *instances_[index].timeline;
        const std::uint32_t local = instances_[index].local;
        if (local < timeline.frames.size()) {
            for (const FrameEvent& event : timeline.frames[local]) {
                switch (event.kind) {
                case FrameEvent::Kind::StartSound: startSound(event, instances_[index].sprite, mainFrame); break;
                case FrameEvent::Kind::Place: place(index, event, mainFrame); break;
                case FrameEvent::Kind::Remove: removeAt(index, event.depth, mainFrame); break;
                }
            }
        }
        for (const ScoreTimeline::Stream& stream : timeline.streams) {
            if (stream.firstFrame == local)
                startStream(index, stream.index, mainFrame);
        }
        for (std::size_t child : childrenOf(index))
            run(child, mainFrame);
    }

    void place(std::size_t parent, const FrameEvent& event, std::uint32_t mainFrame) {
        if (!event.character)
            return; // an object moved: nothing new plays
        removeAt(parent, event.depth, mainFrame);
        const auto sprite = score_.sprites.find(*event.character);
        if (sprite == score_.sprites.end())
            return; // a shape, text or button: no timeline of its own
        if (instances_.size() >= kMaxInstances || instances_[parent].nesting >= kMaxNesting) {
            schedule_.truncated = true;
            return;
        }
        instances_.emplace_back(&sprite->second, sprite->first, instances_[parent].nesting + 1);
        instances_[parent].children[event.depth] = instances_.size() - 1;
        instances_[parent].placedIn[event.depth] = instances_[parent].local;
    }

    void removeAt(std::size_t parent, std::uint16_t depth, std::uint32_t mainFrame) {
        const auto found = instances_[parent].children.find(depth);
        if (found == instances_[parent].children.end())
            return;
        end(found->second, frameStart(score_.frameRateFixed, mainFrame));
        instances_[parent].children.erase(found);
        instances_[parent].placedIn.erase(depth);
    }

    // A sprite instance ends: its streams stop, its children end with it.
    void end(std::size_t index, std::uint64_t at) {
        if (index == 0)
            return; // the main timeline's streams play out
        for (std::size_t cue : instances_[index].streamCues)
            schedule_.cues[cue].end = std::clamp(at, schedule_.cues[cue].start, schedule_.cues[cue].end);
        for (std::size_t child : childrenOf(index))
            end(child, at);
        instances_[index].children.clear();
    }

    // Moves every instance on a frame; a sprite at its last frame goes back to its first, and the
    // children it placed after its first frame go, as they do in Flash when a clip loops.
    void advance(std::size_t index, std::uint64_t nextFrameStart) {
        for (std::size_t child : childrenOf(index))
            advance(child, nextFrameStart);
        Instance& instance = instances_[index];
        ++instance.local;
        if (index == 0 || instance.local < std::max<std::size_t>(instance.timeline->frames.size(), 1))
            return;
        instance.local = 0;
        std::vector<std::uint16_t> gone;
        for (const auto& [depth, frame] : instance.placedIn)
            if (frame > 0)
                gone.push_back(depth);
        for (std::uint16_t depth : gone) {
            end(instances_[index].children[depth], nextFrameStart);
            instances_[index].children.erase(depth);
            instances_[index].placedIn.erase(depth);
        }
    }

    bool addCue(SoundCue cue) {
        if (schedule_.cues.size() >= kMaxCues) {
            schedule_.truncated = true;
            return false;
        }
        schedule_.cues.push_back(std::move(cue));
        return true;
    }

    void startStream(std::size_t index, std::size_t stream, std::uint32_t mainFrame) {
        if (stream >= lengths_.streams.size())
            return;
        SoundCue cue;
        cue.stream = true;
        cue.id = static_cast<std::uint16_t>(stream);
        cue.timeline = instances_[index].sprite;
        cue.frame = mainFrame;
        cue.start = frameStart(score_.frameRateFixed, mainFrame);
        cue.segment = lengths_.streams[stream];
        cue.end = cue.start + cue.segment;
        // A timeline has one stream playing: a loop back to its start restarts it.
        for (std::size_t earlier : instances_[index].streamCues)
            schedule_.cues[earlier].end = std::clamp(cue.start, schedule_.cues[earlier].start, schedule_.cues[earlier].end);
        if (addCue(std::move(cue)))
            instances_[index].streamCues.push_back(schedule_.cues.size() - 1);
    }

    void startSound(const FrameEvent& event, std::uint16_t timeline, std::uint32_t mainFrame) {
        const auto length = lengths_.events.find(event.soundId);
        if (length == lengths_.events.end())
            return; // a sound that was not produced (skipped, or no DefineSound)
        const std::uint64_t at = frameStart(score_.frameRateFixed, mainFrame);
        std::vector<std::size_t>& started = cuesOfSound_[event.soundId];
        const auto playing = [&](std::size_t cue) { return schedule_.cues[cue].start <= at && at < schedule_.cues[cue].end; };
        if (event.style.syncStop) {
            for (std::size_t cue : started)
                if (playing(cue))
                    schedule_.cues[cue].end = at;
            return;
        }
        if (event.style.syncNoMultiple && std::any_of(started.begin(), started.end(), playing))
            return;
        SoundCue cue;
        cue.id = event.soundId;
        cue.timeline = timeline;
        cue.frame = mainFrame;
        cue.start = at;
        cue.style = event.style;
        // In and out points count 44.1 kHz samples whatever the sound's own rate, as in Flash.
        cue.from = std::min<std::uint64_t>(event.style.inPoint.value_or(0), length->second);
        const std::uint64_t to =
            event.style.outPoint ? std::min<std::uint64_t>(*event.style.outPoint, length->second) : length->second;
        cue.segment = to > cue.from ? to - cue.from : 0;
        const std::uint64_t loops = std::max<std::uint16_t>(event.style.loops, 1);
        cue.end = at + cue.segment * loops;
        if (loops > 1) // looping sounds stop with the main timeline
            cue.end = std::min(cue.end, std::max(at, schedule_.mainEnd));
        if (addCue(std::move(cue)))
            started.push_back(schedule_.cues.size() - 1);
    }

    const SoundtrackScore& score_;
    const SoundLengths& lengths_;
    std::vector<Instance> instances_;
    std::map<std::uint16_t, std::vector<std::size_t>> cuesOfSound_;
    SoundtrackSchedule schedule_;
};

} // namespace

std::uint64_t frameStart(std::uint16_t frameRateFixed, std::uint64_t frame) {
    const std::uint64_t rate = frameRateFixed == 0 ? kDefaultFrameRate : frameRateFixed;
    return frame * kSoundtrackRate * 256 / rate;
}

SoundtrackSchedule scheduleSoundtrack(const SoundtrackScore& score, const SoundLengths& lengths) {
    return Player(score, lengths).play();
}

} // namespace tovarel
