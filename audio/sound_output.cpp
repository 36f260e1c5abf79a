// Where the extractors' sound files go.
#include "audio/sound_output.h"

#include "audio/wav_writer.h"
#include "core/output_claim.h"
#include "platform/file_system.h"

namespace tovarel {

// A listing output claims nothing, and each write and finish on it returns true.
SoundOutput SoundOutput::listing() {
    SoundOutput output;
    output.listing_ = true;
    return output;
}

bool SoundOutput::claim(const std::function<std::string()>& nextName, SoundFile& sound) {
    // The sound is reset first so that a failed claim leaves no stale path or open file.
    sound = SoundFile{};
    if (listing_)
        return true;
    if (claimNewFile(nextName, sound.path, sound.file))
        return true;
    // Only storage errors are remembered as a disk refusal. Other failures just return false.
    if (platform::isStorageError(sound.file.error()))
        storage_.note(sound.file.error());
    sound.path.clear();
    return false;
}

bool SoundOutput::claimWav(const std::function<std::string()>& nextName, SoundFile& sound, bool stereo,
                           std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    if (!claim(nextName, sound))
        return false;
    sound.wav = true;
    // The WAV header is written right after creation. If it fails, the new file is removed.
    if (listing_ || writeWavHeaderInto(sound.file, stereo, bitsPerSample, sampleRate))
        return true;
    storage_.note(sound.file.error());
    discard(sound);
    return false;
}

std::string SoundOutput::nameOnly(const std::function<std::string()>& nextName) const {
    // A listing returns without calling nextName, so no name is used up.
    return listing_ ? std::string() : nextName();
}

bool SoundOutput::write(SoundFile& sound, const std::uint8_t* data, std::size_t size) {
    if (listing_ || sound.file.write(data, size))
        return true;
    storage_.note(sound.file.error());
    return false;
}

bool SoundOutput::finish(SoundFile& sound) {
    if (listing_)
        return true;
    // A WAV file is completed by filling in its header sizes, any other file by closing it. Either
    // failure removes the file.
    const bool ok = sound.wav ? finishWavFile(sound.file) : sound.file.close();
    if (!ok) {
        storage_.note(sound.file.error());
        discard(sound);
    }
    return ok;
}

void SoundOutput::discard(SoundFile& sound) {
    if (sound.file.isOpen())
        sound.file.close();
    // The path is cleared, so a second discard neither closes nor removes anything.
    if (!sound.path.empty())
        platform::removeFile(sound.path);
    sound.path.clear();
}

} // namespace tovarel
