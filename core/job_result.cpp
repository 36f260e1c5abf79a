// What a job on a source gives.
#include "core/job_result.h"

#include "platform/path.h"

namespace tovarel {

namespace {

// Only a length of 1 takes "byte": offset 1024 with length 4096 gives "4096 bytes at offset 1024".
std::string stretchText(const DamagedStretch& stretch) {
    return std::to_string(stretch.length) + (stretch.length == 1 ? " byte" : " bytes") + " at offset " + std::to_string(stretch.offset);
}

} // namespace

std::string damagedSummary(const std::vector<DamagedStretch>& stretches) {
    if (stretches.empty())
        return {};
    if (stretches.size() == 1)
        return "a damaged stretch of " + stretchText(stretches.front()) + " was passed over";
    // Two stretches give "2 damaged stretches were passed over: 10 bytes at offset 0; 1 byte at
    // offset 50", joined by "; ".
    std::string text = std::to_string(stretches.size()) + " damaged stretches were passed over: ";
    for (std::size_t i = 0; i < stretches.size(); ++i)
        text += (i == 0 ? "" : "; ") + stretchText(stretches[i]);
    return text;
}

std::vector<SoundElement> JobResult::elements() const {
    std::vector<SoundElement> elements;
    elements.reserve(sounds.size());
    for (const ProducedSound& sound : sounds)
        elements.push_back(sound.element);
    return elements;
}

// Sounds with an empty note add nothing, so the list can be shorter than sounds, or empty. Only
// the file name part of each path is shown.
std::vector<std::string> JobResult::soundNotes() const {
    std::vector<std::string> notes;
    for (const ProducedSound& sound : sounds) {
        if (!sound.note.empty())
            notes.push_back(std::string(platform::fileNamePart(sound.element.path)) + ": " + sound.note);
    }
    return notes;
}

} // namespace tovarel
