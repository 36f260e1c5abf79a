// One sound taken out of a source file, together with the output file made from it.
#pragma once

#include "core/file_type.h"
#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovarel {

// A value: lists hold copies. A default element is all zeros with an empty path.
struct SoundElement {
    std::int16_t channels = 0;       // 1 = mono, 2 = stereo
    std::uint16_t bitsPerSample = 0; // 8 or 16: the PCM the sound declares or decodes to
    std::uint32_t sampleRate = 0;    // sample frames per second (Hz)
    std::uint32_t sampleCount = 0;   // sample frames per channel; lasts sampleCount / sampleRate s
    std::int32_t isMp3 = 0;          // 1 = the output file is MP3, 0 = another type
    std::string path;                // full path of the output file
    std::int32_t written = 0;        // 1 = the output file was written and exists
    FileType fileType = FileType::Wav; // the output file's type (MP3 exactly when isMp3)
    // The written file as it was when this program finished it: only that file is ever deleted
    // again, not another that took its name later. Set by the program that keeps the record.
    std::optional<platform::FileIdentity> identity;

    void setFileType(FileType type) {
        fileType = type;
        isMp3 = type == FileType::Mp3 ? 1 : 0;
    }

    bool operator==(const SoundElement&) const = default;
};

} // namespace tovarel
