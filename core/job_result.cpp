// What a job on a source gives.
#include "core/job_result.h"

namespace tovarel {

std::vector<SoundElement> JobResult::elements() const {
    std::vector<SoundElement> elements;
    elements.reserve(sounds.size());
    for (const ProducedSound& sound : sounds)
        elements.push_back(sound.element);
    return elements;
}

} // namespace tovarel
