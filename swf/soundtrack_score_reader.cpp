// The tags of the soundtrack score, read through bounded readers.
#include "swf/soundtrack_score_reader.h"

#include "core/bit_reader.h"
#include "core/sound_format.h"
#include "swf/sound_style_reader.h"
#include "swf/symbol_names.h"

namespace tovarel {
namespace {

// PlaceObject2 and 3: the first flags byte; PlaceObject3: the second.
constexpr std::uint8_t kPlaceHasCharacter = 0x02;
constexpr std::uint8_t kPlace3HasImage = 0x10;
constexpr std::uint8_t kPlace3HasClassName = 0x08;

} // namespace

SoundtrackScoreReader::SoundtrackScoreReader(std::uint16_t frameRateFixed) {
    score_.frameRateFixed = frameRateFixed;
    open_.push_back(Open{&score_.main, {}});
}

void SoundtrackScoreReader::defineSound(std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    const std::uint16_t id = body.readU16();
    const SoundFormatByte format = SoundFormatByte::parse(body.readU8());
    body.readU32(); // the sample count
    const std::uint16_t seek = body.readU16();
    if (!body.overrun() && format.format == SoundFormat::Mp3 && !mp3Skips_.contains(id))
        mp3Skips_[id] = seek;
}

void SoundtrackScoreReader::enterSprite(std::uint16_t id) {
    const bool again = score_.sprites.contains(id);
    open_.push_back(Open{again ? &ignored_ : &score_.sprites[id], {}});
}

void SoundtrackScoreReader::leaveSprite() {
    if (open_.size() > 1)
        open_.pop_back(); // events after the last ShowFrame are never shown
}

void SoundtrackScoreReader::showFrame() {
    Open& current = open_.back();
    current.timeline->frames.push_back(std::move(current.frame));
    current.frame.clear();
}

void SoundtrackScoreReader::otherTag(SwfTag type, std::span<const std::uint8_t> tag) {
    switch (type) {
    case SwfTag::StartSound: startSound(tag, false); break;
    case SwfTag::StartSound2: startSound(tag, true); break;
    case SwfTag::PlaceObject:
    case SwfTag::PlaceObject2:
    case SwfTag::PlaceObject3: placeObject(type, tag); break;
    case SwfTag::RemoveObject:
    case SwfTag::RemoveObject2: removeObject(type, tag); break;
    case SwfTag::SymbolClass:
    case SwfTag::ExportAssets: nameSymbols(tag); break;
    default: break;
    }
}

void SoundtrackScoreReader::startSound(std::span<const std::uint8_t> tag, bool byName) {
    BitReader body(tag.data(), tag.size());
    FrameEvent event;
    std::optional<std::string> name;
    if (byName) {
        name = readNullTerminated(body);
        if (!name)
            return;
    } else {
        event.soundId = body.readU16();
    }
    const auto style = readSoundStyle(body);
    if (!style)
        return;
    event.style = *style;
    Open& current = open_.back();
    if (name)
        namedStarts_.push_back({current.timeline, current.timeline->frames.size(), current.frame.size(), *name});
    current.frame.push_back(std::move(event));
}

void SoundtrackScoreReader::placeObject(SwfTag type, std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    FrameEvent event;
    event.kind = FrameEvent::Kind::Place;
    if (type == SwfTag::PlaceObject) {
        event.character = body.readU16();
        event.depth = body.readU16();
    } else {
        const std::uint8_t flags = body.readU8();
        const std::uint8_t moreFlags = type == SwfTag::PlaceObject3 ? body.readU8() : 0;
        event.depth = body.readU16();
        const bool hasCharacter = (flags & kPlaceHasCharacter) != 0;
        if ((moreFlags & kPlace3HasClassName) || ((moreFlags & kPlace3HasImage) && hasCharacter)) {
            if (!readNullTerminated(body))
                return;
        }
        if (hasCharacter)
            event.character = body.readU16();
    }
    if (!body.overrun())
        open_.back().frame.push_back(std::move(event));
}

void SoundtrackScoreReader::removeObject(SwfTag type, std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    FrameEvent event;
    event.kind = FrameEvent::Kind::Remove;
    if (type == SwfTag::RemoveObject)
        body.readU16(); // the character
    event.depth = body.readU16();
    if (!body.overrun())
        open_.back().frame.push_back(std::move(event));
}

void SoundtrackScoreReader::nameSymbols(std::span<const std::uint8_t> tag) {
    readSymbolNames(tag, [this](std::uint16_t id, const std::string& name) { symbols_.emplace(name, id); });
}

SoundtrackScore SoundtrackScoreReader::takeScore() {
    // From the last: a start that names nothing is taken out without moving the ones before it.
    for (auto start = namedStarts_.rbegin(); start != namedStarts_.rend(); ++start) {
        std::vector<std::vector<FrameEvent>>& frames = start->timeline->frames;
        if (start->frame >= frames.size() || start->event >= frames[start->frame].size())
            continue; // after the timeline's last ShowFrame: never shown
        std::vector<FrameEvent>& events = frames[start->frame];
        const auto found = symbols_.find(start->name);
        if (found != symbols_.end())
            events[start->event].soundId = found->second;
        else
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(start->event));
    }
    return std::move(score_);
}

} // namespace tovarel
