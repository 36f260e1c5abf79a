// The tags of the soundtrack score, read through bounded readers.
#include "swf/soundtrack_score_reader.h"

#include "core/bit_reader.h"
#include "core/sound_format.h"
#include "script/abc_file.h"
#include "swf/sound_style_reader.h"
#include "swf/symbol_names.h"

namespace tovarel {
namespace {

// PlaceObject2 and 3: the first flags byte; PlaceObject3: the second.
constexpr std::uint8_t kPlaceHasClipActions = 0x80;
constexpr std::uint8_t kPlaceHasClipDepth = 0x40;
constexpr std::uint8_t kPlaceHasName = 0x20;
constexpr std::uint8_t kPlaceHasRatio = 0x10;
constexpr std::uint8_t kPlaceHasColorTransform = 0x08;
constexpr std::uint8_t kPlaceHasMatrix = 0x04;
constexpr std::uint8_t kPlaceHasCharacter = 0x02;
// These two are tested against the second flags byte, which is 0 for PlaceObject2, so they never
// fire there.
constexpr std::uint8_t kPlace3HasImage = 0x10;
constexpr std::uint8_t kPlace3HasClassName = 0x08;

// Clip event flags (32 bits from SWF 6, 16 before), as read little-endian.
constexpr std::uint32_t kClipEventLoad = 0x0001;
constexpr std::uint32_t kClipEventEnterFrame = 0x0002;
constexpr std::uint32_t kClipEventInitialize = 0x0200;
// Key-press records carry an extra key-code byte; it is read only from SWF 6 on.
constexpr std::uint32_t kClipEventKeyPress = 0x020000;
constexpr std::uint32_t kClipEventConstruct = 0x040000;

// MATRIX: optional scale and rotation pairs, then the translation, each field as wide as its
// 5-bit count says.
void skipMatrix(BitReader& body) {
    // Each optional pair is present only when its 1-bit flag is set, and both fields of a pair
    // share the 5-bit width read after that flag.
    for (int pair = 0; pair < 2; ++pair) {
        if (body.readBits(1)) {
            const unsigned bits = body.readBits(5);
            body.readBits(bits);
            body.readBits(bits);
        }
    }
    // The translation has no flag: its width and both fields are always read.
    const unsigned bits = body.readBits(5);
    body.readBits(bits);
    body.readBits(bits);
    // The next field of the record starts on a byte boundary, so the unused bits of the last byte
    // are dropped.
    body.alignToByte();
}

// CXFORMWITHALPHA: flags for add and multiply terms, a 4-bit width, four fields per term set.
void skipColorTransform(BitReader& body) {
    const bool add = body.readBits(1) != 0;
    const bool multiply = body.readBits(1) != 0;
    const unsigned bits = body.readBits(4);
    // Example: add and multiply both set with width 9 skip 8 fields of 9 bits, so 2 + 4 + 72 = 78
    // bits, aligned to 80, 10 bytes.
    for (int field = 0; field < (add ? 4 : 0) + (multiply ? 4 : 0); ++field)
        body.readBits(bits);
    body.alignToByte();
}

// CLIPACTIONS: the event scripts a placed clip carries; those a viewer who touches nothing sets
// off (load, enter frame) are kept.
std::vector<ClipScript> readClipScripts(BitReader& body, std::uint16_t version) {
    std::vector<ClipScript> scripts;
    // Every event-flags field is this wide, so the lambda is used for the summary field and for
    // each record's field.
    const auto flags = [&] { return version >= 6 ? body.readU32() : std::uint32_t{body.readU16()}; };
    body.readU16(); // reserved
    flags();        // every event used
    while (!body.overrun()) {
        const std::uint32_t events = flags();
        // A zero flags field ends the list of records.
        if (events == 0 || body.overrun())
            break;
        std::uint32_t size = body.readU32();
        // The key code is counted in the record size, so it is taken off before the action bytes
        // are copied; a size of 0 stays 0.
        if (version >= 6 && (events & kClipEventKeyPress)) {
            body.readU8();
            size = size > 0 ? size - 1 : 0;
        }
        const std::uint8_t* actions = body.takeBytes(size);
        // A null from takeBytes stops reading; the scripts gathered so far are still returned.
        if (!actions)
            break;
        const std::vector<std::uint8_t> bytes(actions, actions + size);
        // Initialize and Construct are kept as Load; a record with both a load-like and the
        // enter-frame flag gives two scripts with the same bytes.
        if (events & (kClipEventLoad | kClipEventInitialize | kClipEventConstruct))
            scripts.push_back({ClipScript::Event::Load, bytes});
        if (events & kClipEventEnterFrame)
            scripts.push_back({ClipScript::Event::EnterFrame, bytes});
    }
    return scripts;
}

} // namespace

SoundtrackScoreReader::SoundtrackScoreReader(std::uint16_t frameRateFixed, std::uint16_t version) {
    score_.frameRateFixed = frameRateFixed;
    score_.version = version;
    // The main timeline is open_'s first entry and leaveSprite never pops it, so open_.back()
    // always exists.
    open_.push_back(Open{&score_.main, {}});
}

void SoundtrackScoreReader::defineSound(std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    const std::uint16_t id = body.readU16();
    const SoundFormatByte format = SoundFormatByte::parse(body.readU8());
    body.readU32(); // the sample count
    const std::uint16_t seek = body.readU16();
    // Only the first DefineSound of an id records its seek; a tag cut short records nothing.
    if (!body.overrun() && format.format == SoundFormat::Mp3 && !mp3Skips_.contains(id))
        mp3Skips_[id] = seek;
}

void SoundtrackScoreReader::enterSprite(std::uint16_t id) {
    // A repeated id gathers its events into ignored_, leaving the first definition's timeline as
    // it was; operator[] creates the entry on first sight.
    const bool again = score_.sprites.contains(id);
    open_.push_back(Open{again ? &ignored_ : &score_.sprites[id], {}});
}

void SoundtrackScoreReader::leaveSprite() {
    if (open_.size() > 1)
        open_.pop_back(); // events after the last ShowFrame are never shown
}

void SoundtrackScoreReader::showFrame() {
    Open& current = open_.back();
    // The pending events become one frame even when empty, so frame indices match ShowFrame
    // counts; clear() makes the moved-from vector usable again.
    current.timeline->frames.push_back(std::move(current.frame));
    current.frame.clear();
}

void SoundtrackScoreReader::otherTag(SwfTag type, std::span<const std::uint8_t> tag) {
    switch (type) {
    // StartSound names its sound by id, StartSound2 by class name, resolved later in takeScore.
    case SwfTag::StartSound: startSound(tag, false); break;
    case SwfTag::StartSound2: startSound(tag, true); break;
    case SwfTag::PlaceObject:
    case SwfTag::PlaceObject2:
    case SwfTag::PlaceObject3: placeObject(type, tag); break;
    case SwfTag::RemoveObject:
    case SwfTag::RemoveObject2: removeObject(type, tag); break;
    case SwfTag::SymbolClass:
    case SwfTag::ExportAssets: nameSymbols(tag); break;
    // DoAction bytes are kept whole as the frame's actions, with no character.
    case SwfTag::DoAction: addActions(FrameEvent::Kind::Actions, std::nullopt, tag); break;
    case SwfTag::DoInitAction: initActions(tag); break;
    case SwfTag::FrameLabel: labelFrame(tag); break;
    case SwfTag::DoAbc:
    case SwfTag::DoAbcPlain: {
        const auto data = abc::abcDataOfTag(tag, type == SwfTag::DoAbc);
        // Each ABC block is kept in tag order, whichever timeline is open.
        score_.abcBlocks.emplace_back(data.begin(), data.end());
        break;
    }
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
    // A SOUNDINFO cut short drops the whole start, named or not.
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
        if (body.overrun())
            return;
    } else {
        const std::uint8_t flags = body.readU8();
        const std::uint8_t moreFlags = type == SwfTag::PlaceObject3 ? body.readU8() : 0;
        event.depth = body.readU16();
        const bool hasCharacter = (flags & kPlaceHasCharacter) != 0;
        // The class name is read only to move past it; a name cut short drops the placement.
        if ((moreFlags & kPlace3HasClassName) || ((moreFlags & kPlace3HasImage) && hasCharacter)) {
            if (!readNullTerminated(body))
                return;
        }
        if (hasCharacter)
            event.character = body.readU16();
        // A record too short for its depth or character is dropped.
        if (body.overrun())
            return;
        // What follows only names the instance and gives it scripts: a record cut short in it
        // still places the character.
        if (flags & kPlaceHasMatrix)
            skipMatrix(body);
        if (flags & kPlaceHasColorTransform)
            skipColorTransform(body);
        if (flags & kPlaceHasRatio)
            body.readU16();
        if (flags & kPlaceHasName)
            event.name = readNullTerminated(body).value_or(std::string{});
        if (flags & kPlaceHasClipDepth)
            body.readU16();
        // The filters, blend mode and bitmap caching of PlaceObject3 come before the clip
        // actions; a clip with both keeps its name but loses its scripts.
        if ((flags & kPlaceHasClipActions) && type == SwfTag::PlaceObject2 && !body.overrun())
            event.clipScripts = readClipScripts(body, score_.version);
    }
    open_.back().frame.push_back(std::move(event));
}

void SoundtrackScoreReader::addActions(FrameEvent::Kind kind, std::optional<std::uint16_t> sprite,
                                       std::span<const std::uint8_t> actions) {
    FrameEvent event;
    event.kind = kind;
    // For InitActions this holds the sprite id the actions belong to; frame actions have none.
    event.character = sprite;
    event.actions.assign(actions.begin(), actions.end());
    open_.back().frame.push_back(std::move(event));
}

void SoundtrackScoreReader::initActions(std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    const std::uint16_t sprite = body.readU16();
    // The action bytes are the tag past its 2-byte sprite id; a tag shorter than that adds
    // nothing.
    if (!body.overrun())
        addActions(FrameEvent::Kind::InitActions, sprite, tag.subspan(2));
}

void SoundtrackScoreReader::labelFrame(std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    if (const auto name = readNullTerminated(body)) {
        ScoreTimeline& timeline = *open_.back().timeline;
        // The label names the frame not yet shown, whose index is the count of frames shown;
        // emplace keeps the first frame for a repeated label.
        timeline.labels.emplace(*name, static_cast<std::uint32_t>(timeline.frames.size()));
    }
}

void SoundtrackScoreReader::removeObject(SwfTag type, std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    FrameEvent event;
    event.kind = FrameEvent::Kind::Remove;
    // RemoveObject has a character id before the depth; RemoveObject2 has only the depth.
    if (type == SwfTag::RemoveObject)
        body.readU16(); // the character
    event.depth = body.readU16();
    if (!body.overrun())
        open_.back().frame.push_back(std::move(event));
}

void SoundtrackScoreReader::nameSymbols(std::span<const std::uint8_t> tag) {
    // emplace keeps the first id given to a name; a later tag naming it again changes nothing.
    readSymbolNames(tag, [this](std::uint16_t id, const std::string& name) { symbols_.emplace(name, id); });
}

SoundtrackScore SoundtrackScoreReader::takeScore() {
    // From the last: a start that names nothing is taken out without moving the ones before it.
    for (auto start = namedStarts_.rbegin(); start != namedStarts_.rend(); ++start) {
        std::vector<std::vector<FrameEvent>>& frames = start->timeline->frames;
        if (start->frame >= frames.size() || start->event >= frames[start->frame].size())
            continue; // after the timeline's last ShowFrame: never shown
        std::vector<FrameEvent>& events = frames[start->frame];
        // Example: starts at events 1 and 3 of a frame, neither name known: 3 is erased first,
        // then 1, which still sits at index 1.
        const auto found = symbols_.find(start->name);
        if (found != symbols_.end())
            events[start->event].soundId = found->second;
        else
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(start->event));
    }
    // The score gets a copy of the name-to-id map; symbols_ itself is left as it was.
    score_.symbols = symbols_;
    // score_ is moved out, so the reader's own score is left moved-from afterwards.
    return std::move(score_);
}

} // namespace tovarel
