// Turning the sound tags of a walked SWF image into output files, and the whole conversion of a movie.
#include "audio/audio_library.h"
#include "audio/sound_file_facts.h"
#include "audio/transcode.h"
#include "audio/wav_writer.h"
#include "core/mp3_frame_header.h"
#include "core/output_claim.h"
#include "core/sound_format.h"
#include "platform/file_system.h"
#include "audio/adpcm_decoder.h"
#include "swf/output_names.h"
#include "swf/swf_extractor.h"

#include <cerrno>
#include <cstring>

namespace tovarel {
namespace {

constexpr std::uint32_t kDefineSoundHeaderSize = 7; // sound id, format byte, sample count
constexpr std::uint32_t kMp3SeekSize = 2;           // MP3 sound data starts with a seek value
constexpr std::uint32_t kMp3BlockHeaderSize = 4;    // MP3 stream block: sample count, seek value
constexpr const char* kLoadingSwf = "Loading SWF...";
constexpr const char* kDecodingSwf = "Decoding SWF...";

// MP3 frames know their rate and channels better than the tag: movies exist whose tag says
// 11025 Hz over 16000 Hz frames, and MP3 has rates no SWF rate code can express.
void takeMp3Parameters(SoundElement& element, const std::uint8_t* data, std::size_t size, bool& found) {
    if (found)
        return;
    if (const auto header = findFirstMp3Frame(data, size)) {
        element.sampleRate = header->sampleRate;
        element.channels = header->channels;
        found = true;
    }
}

std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

} // namespace

void takeMp3Length(SoundElement& element, const std::uint8_t* data, std::size_t size) {
    Mp3FrameCounter frames;
    frames.feed(data, size);
    takeMp3Length(element, frames);
}

void takeMp3Length(SoundElement& element, const Mp3FrameCounter& frames) {
    element.bitsPerSample = 16; // MP3 decodes to 16-bit samples, whatever the tag says
    if (frames.frames() > 0)
        element.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames.samples(), UINT32_MAX));
}

bool SwfExtractor::claimSound(SoundElement& element, SoundFile& sound) {
    const auto nextName = [&] { return nextFreeSwfOutputName(basePath_, nextNumber_, element.isMp3 ? ".mp3" : ".wav"); };
    const bool claimed = element.isMp3 ? output_.claim(nextName, sound)
                                       : output_.claimWav(nextName, sound, element.channels == 2, element.bitsPerSample,
                                                          element.sampleRate);
    element.path = sound.path;
    return claimed;
}

bool SwfExtractor::writeAdpcm(SoundFile& sound, BitReader& body, std::uint32_t frames, bool stereo, bool sixteenBit) {
    // Decoded a piece at a time: a short movie may hold a sound that decodes to gigabytes.
    return AdpcmDecoder(stereo, sixteenBit).decode(body, frames, [&](const std::uint8_t* data, std::size_t size) {
        return output_.write(sound, data, size);
    });
}

void SwfExtractor::handleDefineSound(std::uint32_t start, std::uint32_t end) {
    if (end - start < kDefineSoundHeaderSize)
        return; // shorter than its fixed fields: skipped, nothing read past the tag
    BitReader body(imageData_ + start, end - start);
    const std::uint16_t id = body.readU16();
    const SoundFormatByte format = SoundFormatByte::parse(body.readU8());
    const std::uint32_t declaredCount = body.readU32();
    const std::uint8_t* data = imageData_ + start + kDefineSoundHeaderSize;
    std::size_t size = end - start - kDefineSoundHeaderSize;

    SoundElement element;
    const DecodedLayout layout = decodedLayout(format);
    element.channels = static_cast<std::int16_t>(layout.channels);
    element.bitsPerSample = layout.bitsPerSample;
    element.sampleRate = layout.sampleRate;
    element.sampleCount = declaredCount;
    const SwfSoundOrigin origin{false, id, stream_.timeline, format.format, 0};

    switch (format.format) {
    case SoundFormat::Mp3: {
        if (size < kMp3SeekSize)
            return;
        data += kMp3SeekSize;
        size -= kMp3SeekSize;
        element.isMp3 = 1;
        bool found = false;
        takeMp3Parameters(element, data, size, found);
        takeMp3Length(element, data, size);
        break;
    }
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        break;
    case SoundFormat::Adpcm: {
        // Decode no more frames than the data holds, whatever the tag claims.
        const AdpcmDecoder decoder(format.stereo, format.sixteenBit);
        element.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(declaredCount, decoder.framesInPayload(data, size)));
        break;
    }
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: break;
    default: return; // formats 7 to 15: no sound, no number used
    }

    SoundFile sound;
    if (!claimSound(element, sound))
        return;
    bool ok = true;
    if (output_.keeps()) { // a listing's output keeps nothing: no decoding for it
        switch (format.format) {
        case SoundFormat::Adpcm: {
            BitReader adpcm(data, size);
            ok = writeAdpcm(sound, adpcm, element.sampleCount, format.stereo, format.sixteenBit);
            break;
        }
        case SoundFormat::Nellymoser16k:
        case SoundFormat::Nellymoser8k:
        case SoundFormat::Nellymoser: {
            NellymoserDecoder decoder(&sound.file);
            ok = decoder.feed(data, size) && decoder.flush();
            if (!ok)
                output_.noteStorage(sound.file.error());
            break;
        }
        default: ok = output_.write(sound, data, size); break; // PCM and MP3 as stored
        }
    }
    if (!ok) {
        output_.discard(sound);
        return;
    }
    if (!output_.finish(sound))
        return;
    element.written = 1;
    appendElement(element, origin);
}

void SwfExtractor::handleStreamBlock(std::uint32_t start, std::uint32_t end) {
    const std::uint8_t* data = imageData_ + start;
    std::size_t size = end - start;
    SoundElement& element = stream_.element;
    switch (stream_.format) {
    case SoundFormat::Mp3: {
        if (!stream_.headSeen || size < kMp3BlockHeaderSize)
            return;
        element.sampleCount = saturatingAdd(element.sampleCount, std::uint32_t{BitReader(data, 2).readU16()});
        data += kMp3BlockHeaderSize;
        size -= kMp3BlockHeaderSize;
        takeMp3Parameters(element, data, size, stream_.frameHeaderSeen);
        stream_.mp3Frames.feed(data, size);
        if (stream_.open)
            output_.write(stream_.sound, data, size);
        break;
    }
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian:
        if (!stream_.headSeen)
            return;
        element.sampleCount = saturatingAdd(element.sampleCount, stream_.samplesPerBlock);
        if (stream_.open)
            output_.write(stream_.sound, data, size);
        break;
    case SoundFormat::Adpcm:
        if (!stream_.headSeen)
            return;
        element.sampleCount = saturatingAdd(element.sampleCount, stream_.samplesPerBlock);
        if (stream_.open && output_.keeps()) {
            // Each block carries its own ADPCM header.
            BitReader block(data, size);
            writeAdpcm(stream_.sound, block, stream_.samplesPerBlock, element.channels == 2, element.bitsPerSample == 16);
        }
        break;
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        if (!stream_.headSeen)
            return;
        element.sampleCount = saturatingAdd(element.sampleCount, stream_.samplesPerBlock);
        if (stream_.open && stream_.decoder && !stream_.decoder->feed(data, size))
            output_.noteStorage(stream_.sound.file.error());
        break;
    default: return; // no head yet, or a format without output: the block is not counted
    }
    ++stream_.blocks;
}

bool SwfExtractor::abandon(Failure failure) {
    for (const SoundElement& element : elements_) {
        if (element.written)
            platform::removeFile(element.path);
    }
    elements_.clear();
    origins_.clear();
    failure_ = std::move(failure);
    return false;
}

namespace {

// Each element tells what its file really holds: a sound whose rate changes on the way to MP3
// (5512 Hz PCM becomes 11025 Hz MP3) has another sample count than its tag, and an MP3 tag may
// count fewer samples than its frames hold.
void takeFileFacts(SoundElement& element, const std::optional<SoundFileFacts>& facts) {
    if (!facts)
        return;
    element.sampleRate = facts->sampleRate;
    element.bitsPerSample = facts->bitsPerSample;
    element.channels = facts->channels;
    element.sampleCount = facts->sampleCount;
}

} // namespace

bool SwfExtractor::transcodeElements(bool toMp3, Progress& progress) {
    nextNumber_ = 1;
    for (SoundElement& element : elements_) {
        if (!element.written || (element.isMp3 != 0) == toMp3)
            continue;
        std::string target;
        int rate = 0;
        const TranscodeOutcome outcome = transcodeToFreeName(
            element.path, toMp3, [&] { return nextFreeSwfOutputName(basePath_, nextNumber_, toMp3 ? ".mp3" : ".wav"); },
            target, &rate, progress);
        if (outcome == TranscodeOutcome::Done) {
            platform::removeFile(element.path);
            element.path = target;
            element.isMp3 = toMp3 ? 1 : 0;
            if (toMp3)
                element.sampleRate = static_cast<std::uint32_t>(rate);
            else
                element.bitsPerSample = 16;
            takeFileFacts(element, decodeSoundFileFacts(target));
        } else if (outcome == TranscodeOutcome::Cancelled || progress.cancelled()) {
            return false;
        } else if (outcome == TranscodeOutcome::WriteFailed) {
            output_.noteStorage(ENOSPC);
            return false;
        } else if (outcome == TranscodeOutcome::LibraryUnavailable) {
            failure_ = failureOf(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText));
            return false;
        }
        // Any other failure keeps the extracted file: the sound stays in the type it was stored in.
    }
    return true;
}

void SwfExtractor::renameSingleSound() {
    if (elements_.size() != 1 || !elements_.front().written)
        return;
    std::string& path = elements_.front().path;
    constexpr std::string_view kFirstNumber = "_001";
    constexpr std::size_t kExtensionLength = 4; // ".mp3", ".wav"
    if (path.size() < kFirstNumber.size() + kExtensionLength ||
        path.compare(path.size() - kExtensionLength - kFirstNumber.size(), kFirstNumber.size(), kFirstNumber) != 0)
        return;
    std::string bare = path;
    bare.erase(path.size() - kExtensionLength - kFirstNumber.size(), kFirstNumber.size());
    // Never replaces a file of that name, even one created a moment ago by someone else.
    if (!platform::fileExists(bare) && platform::renameNoReplace(path, bare))
        path = bare;
}

bool SwfExtractor::extract(const std::string& path, bool toMp3, Progress& progress) {
    reset();
    progress.resetPhase();
    progress.setStatus(kLoadingSwf);
    progress.pump();
    if (!load(path, false)) {
        if (!failure_)
            failure_ = swfLoadFailure(error_, systemError_);
        return false;
    }
    nextNumber_ = 1;
    progress.beginPhase(imageLength_, kDecodingSwf);
    progress.pump();

    walk(false, imageLength_, progress);
    closeStream();
    if (mapping_.changed())
        return abandon(swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    const bool transcoded = !progress.cancelled() && !output_.storage().failed && transcodeElements(toMp3, progress);
    if (progress.cancelled())
        return abandon(failureOf(FailureKind::Cancelled, "cancelled"));
    if (output_.storage().failed)
        return abandon(failureOf(FailureKind::WriteFailed, "cannot write the sounds", output_.storage().error));
    if (!transcoded)
        return abandon(failure_); // the decoding library could not be started
    renameSingleSound();
    return true;
}

bool SwfExtractor::catalogue(const std::string& path, Progress& progress) {
    reset();
    if (!loadImage(path)) {
        failure_ = swfLoadFailure(error_, systemError_);
        return false;
    }
    output_ = SoundOutput::listing();
    nextNumber_ = 1;
    walk(false, imageLength_, progress);
    closeStream();
    output_ = SoundOutput();
    if (mapping_.changed())
        return abandon(swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    if (progress.cancelled())
        return abandon(failureOf(FailureKind::Cancelled, "cancelled"));
    return true;
}

} // namespace tovarel
