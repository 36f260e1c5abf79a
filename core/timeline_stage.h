// What a movie's scripts may do while its soundtrack is played, and how the player hands them
// their turns. The player owns the timelines and the sounds (the stage); a script host runs the
// bytecode the score carries and acts through the stage.
#pragma once

#include "core/soundtrack_score.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {

// A timeline playing in the movie: the main timeline is 0, every clip placed later gets the next
// number (never reused, so a script's handle to a removed clip stays harmless).
using InstanceId = std::size_t;
inline constexpr InstanceId kMainTimeline = 0;

class Stage {
public:
    virtual ~Stage() = default;

    // The moment the script runs at, in 44.1 kHz samples from the start of the movie.
    virtual std::uint64_t now() const = 0;

    // The timelines.
    virtual bool alive(InstanceId clip) const = 0;
    virtual std::optional<InstanceId> parentOf(InstanceId clip) const = 0;
    virtual std::optional<InstanceId> childNamed(InstanceId clip, std::string_view name) const = 0;
    virtual std::string nameOf(InstanceId clip) const = 0;
    virtual std::int32_t depthOf(InstanceId clip) const = 0;
    virtual std::uint16_t characterOf(InstanceId clip) const = 0; // the sprite it plays; 0: none
    virtual std::uint32_t currentFrame(InstanceId clip) const = 0; // from 0
    virtual std::uint32_t frameCount(InstanceId clip) const = 0;
    // What a clip holds now: the clips on it, and the names of the named objects that play no
    // timeline (buttons, text fields).
    virtual std::vector<InstanceId> clipsIn(InstanceId clip) const = 0;
    virtual std::vector<std::string> objectsNamedIn(InstanceId clip) const = 0;
    virtual bool playing(InstanceId clip) const = 0;
    virtual void setPlaying(InstanceId clip, bool play) = 0;
    // Goes to a frame (from 0, clamped to the last), runs it, and plays on or holds there.
    virtual void gotoFrame(InstanceId clip, std::uint32_t frame, bool play) = 0;
    virtual bool gotoLabel(InstanceId clip, std::string_view label, bool play) = 0;
    // The frame a label names (from 0), and the scripts of a frame, for a script that calls a
    // frame's scripts as a subroutine without going there.
    virtual std::optional<std::uint32_t> frameLabelled(InstanceId clip, std::string_view label) const = 0;
    virtual std::vector<std::span<const std::uint8_t>> frameScripts(InstanceId clip, std::uint32_t frame) const = 0;

    // Clips made by scripts. A character of none makes an empty clip; a character that is not a
    // sprite makes nothing.
    virtual std::optional<std::uint16_t> characterNamed(std::string_view exportName) const = 0;
    virtual std::optional<InstanceId> attach(InstanceId parent, std::optional<std::uint16_t> character, std::string name,
                                             std::int32_t depth) = 0;
    virtual std::optional<InstanceId> duplicate(InstanceId clip, std::string name, std::int32_t depth) = 0;
    virtual void remove(InstanceId clip) = 0;

    // Sounds. A started sound belongs to a clip (the target of the script's Sound object) and
    // returns its cue, whose natural end the host hears of (soundEnded).
    virtual std::optional<std::size_t> startSound(std::uint16_t sound, InstanceId owner, std::uint64_t offset44,
                                                  std::uint32_t loops) = 0;
    // Stops what plays now: of one sound or all, of one owner or all.
    virtual void stopSounds(std::optional<std::uint16_t> sound, std::optional<InstanceId> owner) = 0;
    // Sets the level of each side (0 to 100 % as 0 to 32768) of the sounds of an owner and of the
    // clips within it, those playing and those started later.
    virtual void setLevels(InstanceId owner, std::uint32_t left, std::uint32_t right) = 0;
    // One started sound: stopped now, or its levels set from now (as setLevels).
    virtual void stopCue(std::size_t cue) = 0;
    virtual void setCueLevels(std::size_t cue, std::uint32_t left, std::uint32_t right) = 0;
    // The samples a sound plays once (44.1 kHz); none for a sound not produced.
    virtual std::optional<std::uint64_t> soundLength(std::uint16_t sound) const = 0;
};

// The script host's turns.
class TimelineScripts {
public:
    virtual ~TimelineScripts() = default;

    // A frame script or a sprite's set-up script of `clip`.
    virtual void runActions(Stage& stage, InstanceId clip, std::span<const std::uint8_t> actions) = 0;
    // A clip was placed by a timeline (or duplicated): its class, if one is registered for its
    // sprite, and its load scripts run now; its enter-frame scripts each frame.
    virtual void clipPlaced(Stage& stage, InstanceId clip, std::span<const ClipScript> scripts) = 0;
    // A timeline placed a named object that plays no timeline (a button, a text field).
    virtual void objectPlaced(Stage& /*stage*/, InstanceId /*parent*/, const std::string& /*name*/) {}
    // Whether clipPlaced is wanted for a clip of `sprite` (placed with event scripts or not).
    virtual bool placementMatters(std::uint16_t /*sprite*/, bool /*hasScripts*/) const { return true; }
    // A timeline entered a frame (from 0), once its tags are done, for hosts that keep frame
    // scripts of their own (ActionScript 3 registers them at run time): asked of the host
    // only when it hears frames.
    virtual bool hearsFrames() const { return false; }
    virtual void frameEntered(Stage& /*stage*/, InstanceId /*clip*/, std::uint32_t /*frame*/) {}
    // Once a frame, after the frames' scripts: enter-frame handlers, timers due by now.
    virtual void frameDone(Stage& stage) = 0;
    // A cue started through startSound has played to its end.
    virtual void soundEnded(Stage& stage, std::size_t cue) = 0;
    // Handlers or timers that may still start sounds while the timelines stand still.
    virtual bool busy() const = 0;
    // Whether the scripts run the movie as a program that goes on past one pass of its main
    // timeline (ActionScript 3 listeners and timers), rather than decorate an animation.
    virtual bool outlivesPass() const { return false; }
};

} // namespace tovarel
