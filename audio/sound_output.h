// Where the extractors' sound files go: one way to claim a name, write, finish and remove, for
// SWF and FLV alike, and a listing's output that cannot write at all.
#pragma once

#include "core/storage_failure.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovarel {

// One sound file being written: the name claimed for it and the open file. A listing's sounds
// have neither.
struct SoundFile {
    std::string path;
    platform::File file;
    bool wav = false; // finished by filling in the sizes of its header
};

// A conversion's output writes real files: each claimed by exclusive creation under the first
// free name (never replacing a file), written, finished, and removed when anything failed; the
// first refusal of the disk (full, I/O error) is remembered and fails the conversion. A listing's
// output (listing()) claims no name and keeps nothing, so that listing a source cannot write.
class SoundOutput {
public:
    SoundOutput() = default;
    static SoundOutput listing();

    // False for a listing: decoding whose result nobody keeps may be skipped.
    bool keeps() const { return !listing_; }
    const StorageFailure& storage() const { return storage_; }
    // Remembers a refusal of the disk found elsewhere (a decoder's own write).
    void noteStorage(int error) { storage_.note(error); }

    // Claims the first free name `nextName` offers and creates the file; a WAV file gets its
    // header, whose sizes `finish` fills in. False when no file could be made.
    bool claim(const std::function<std::string()>& nextName, SoundFile& sound);
    bool claimWav(const std::function<std::string()>& nextName, SoundFile& sound, bool stereo,
                  std::uint16_t bitsPerSample, std::uint32_t sampleRate);
    // A name used up without a file (an event sound of a format we cannot write); empty for a listing.
    std::string nameOnly(const std::function<std::string()>& nextName) const;

    bool write(SoundFile& sound, const std::uint8_t* data, std::size_t size);
    // Writes decoded 16-bit samples as a WAV file holds them.
    bool writeSamples(SoundFile& sound, const std::vector<std::int16_t>& samples) {
        return write(sound, reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(std::int16_t));
    }
    // Completes and closes the file; on failure it is removed. True for a listing.
    bool finish(SoundFile& sound);
    // Closes and removes a file that will not be kept.
    void discard(SoundFile& sound);

private:
    bool listing_ = false;
    StorageFailure storage_;
};

} // namespace tovarel
