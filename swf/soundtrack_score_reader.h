// Reading a movie's soundtrack score from its tags: on each timeline, frame by frame, the sounds
// StartSound and StartSound2 start (with their SOUNDINFO), the objects placed (with their names
// and event scripts) and removed, the frame scripts and labels.
#pragma once

#include "core/soundtrack_score.h"
#include "swf/swf_tag_walker.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovarel {

class SoundtrackScoreReader final : public SwfSoundTagHandler {
public:
    SoundtrackScoreReader(std::uint16_t frameRateFixed, std::uint16_t version);

    void defineSound(std::span<const std::uint8_t> tag) override;
    void streamHead(std::span<const std::uint8_t>) override {}
    void streamBlock(std::span<const std::uint8_t>) override {}
    void enterSprite(std::uint16_t id) override;
    void leaveSprite() override;
    void showFrame() override;
    void otherTag(SwfTag type, std::span<const std::uint8_t> tag) override;
    bool stopped() const override { return false; }

    // The score once the walk is done, StartSound2's class names resolved (a name no SymbolClass
    // or ExportAssets tag gives starts nothing). Its streams are left for the caller.
    SoundtrackScore takeScore();
    // The samples an MP3 event sound's player skips at its start (its SeekSamples), by sound id.
    const std::map<std::uint16_t, std::uint32_t>& mp3Skips() const { return mp3Skips_; }

private:
    struct Open {
        ScoreTimeline* timeline = nullptr;
        std::vector<FrameEvent> frame; // the events of the frame not yet shown
    };
    struct NamedStart {
        ScoreTimeline* timeline = nullptr;
        std::size_t frame = 0, event = 0;
        std::string name;
    };

    void startSound(std::span<const std::uint8_t> tag, bool byName);
    void placeObject(SwfTag type, std::span<const std::uint8_t> tag);
    void removeObject(SwfTag type, std::span<const std::uint8_t> tag);
    void nameSymbols(std::span<const std::uint8_t> tag);
    void addActions(FrameEvent::Kind kind, std::optional<std::uint16_t> sprite, std::span<const std::uint8_t> actions);
    void initActions(std::span<const std::uint8_t> tag);
    void labelFrame(std::span<const std::uint8_t> tag);

    SoundtrackScore score_;
    std::vector<Open> open_; // the timelines being read, innermost last
    std::map<std::uint16_t, std::uint32_t> mp3Skips_;
    std::map<std::string, std::uint16_t> symbols_; // class and export names of characters
    std::vector<NamedStart> namedStarts_;
    ScoreTimeline ignored_; // a second DefineSprite of an id: Flash keeps the first
};

} // namespace tovarel
