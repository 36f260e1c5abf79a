// Loading the FFmpeg module and starting the decoding library.
#include "audio/audio_library.h"

#include "audio/ffmpeg_module.h"
#include "platform/file.h"
#include "platform/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tovarel {
namespace {

// Shared state of the one module load: the once flag lets loadModule run a single time even across
// threads, and state starts as Failed so that a load finding no module answers Failed.
struct LoadedLibrary {
    std::once_flag once;
    const FfmpegModule* module = nullptr;
    AudioLibraryStart state = AudioLibraryStart::Failed;
};

LoadedLibrary& library() {
    static LoadedLibrary loaded;
    return loaded;
}

// Paths in the order they are tried; the environment variable comes first and only when it is set
// and not empty.
std::vector<std::string> moduleCandidates() {
    std::vector<std::string> candidates;
    if (const char* explicitPath = std::getenv("TOVAREL_FFMPEG_MODULE"); explicitPath && *explicitPath)
        candidates.emplace_back(explicitPath);
    // When the program folder is unknown, only the variable's path is tried; the suffixes are
    // joined straight onto the folder string.
    if (const auto folder = platform::programFolder()) {
        candidates.push_back(*folder + "../lib/" + kFfmpegModuleFile);             // the build tree
        candidates.push_back(*folder + TOVAREL_MODULE_FROM_BINDIR "/" + kFfmpegModuleFile); // installed
        candidates.push_back(*folder + kFfmpegModuleFile);
    }
    return candidates;
}

// The module's way to the files it decodes: platform::File, opened for reading.
platform::File& fileOf(void* file) { return *static_cast<platform::File*>(file); }

// Always negative: the file's own error number, or EIO when it records none, so a failure can
// never be read as a count of 0.
std::int64_t failureOf(const platform::File& file) { return -std::int64_t{file.error() != 0 ? file.error() : EIO}; }

// The module holds the File through the void pointer until closeModuleFile deletes it; null when
// opening fails or the allocation does, thanks to nothrow.
void* openModuleFile(const char* path) {
    platform::File file = platform::File::openRead(path);
    if (!file)
        return nullptr;
    file.adviseSequential(); // decoding reads the whole file front to back, twice
    return new (std::nothrow) platform::File(std::move(file));
}

// A count of bytes, or a negative errno.
std::int64_t readModuleFile(void* file, void* data, std::size_t size) {
    const auto count = fileOf(file).read(data, size);
    return count ? static_cast<std::int64_t>(*count) : failureOf(fileOf(file));
}

// 0 on success, otherwise a negative errno.
int seekModuleFile(void* file, std::uint64_t offset) {
    return fileOf(file).seek(offset) ? 0 : static_cast<int>(failureOf(fileOf(file)));
}

std::int64_t moduleFileSize(void* file) {
    const auto size = fileOf(file).size();
    return size ? static_cast<std::int64_t>(*size) : failureOf(fileOf(file));
}

void closeModuleFile(void* file) { delete static_cast<platform::File*>(file); }

// Aggregate initialisation by position, so the functions must stay in the order of ModuleFiles'
// fields; every source the module creates gets this one table.
constexpr ModuleFiles kModuleFiles = {openModuleFile, readModuleFile, seekModuleFile, moduleFileSize, closeModuleFile};

// The module stays loaded until the process ends: the sources it made may live that long.
const FfmpegModule* loadModule() {
    for (const std::string& candidate : moduleCandidates()) {
        // RTLD_NOW resolves every symbol at load time, so a library missing one fails here;
        // RTLD_LOCAL keeps the module's symbols from other libraries.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        using Entry = const FfmpegModule* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kFfmpegModuleEntry));
        const FfmpegModule* module = entry ? entry() : nullptr;
        // The first candidate with the expected version wins; any other is closed and the search
        // goes on.
        if (module && module->version == kFfmpegModuleVersion)
            return module;
        ::dlclose(handle);
    }
    return nullptr;
}

} // namespace

// Concurrent first calls wait for the one load; later calls return the stored answer without
// retrying, even after Failed.
AudioLibraryStart startAudioLibrary() {
    LoadedLibrary& loaded = library();
    std::call_once(loaded.once, [&loaded] {
        loaded.module = loadModule();
        loaded.state = loaded.module ? loaded.module->start() : AudioLibraryStart::Failed;
    });
    return loaded.state;
}

void stopAudioLibrary() {
    // FFmpeg keeps no global state that needs releasing; every source frees its own stream.
}

// Never starts the library itself: false until startAudioLibrary has succeeded.
bool aacDecoderAvailable() {
    const LoadedLibrary& loaded = library();
    return loaded.module && loaded.state == AudioLibraryStart::Ready && loaded.module->aacDecoderAvailable();
}

// Every create function starts the library first, so whichever is called first loads the module.
std::unique_ptr<AudioSource> createAudioSource() {
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return nullptr;
    return std::unique_ptr<AudioSource>(library().module->createSource(&kModuleFiles));
}

std::unique_ptr<PacketDecoder> createPacketDecoder(SoundFormat format, int sampleRate, int channels) {
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return nullptr;
    return std::unique_ptr<PacketDecoder>(library().module->createPacketDecoder(codeOf(format), sampleRate, channels));
}

std::unique_ptr<StreamDecoder> createStreamDecoder(ByteInput& input, bool& libraryStarted, bool& readFailed) {
    // Cleared first so that no stale value is left when starting fails; the module reports read
    // failures through the pointer.
    readFailed = false;
    libraryStarted = startAudioLibrary() == AudioLibraryStart::Ready;
    if (!libraryStarted)
        return nullptr;
    return std::unique_ptr<StreamDecoder>(library().module->createStreamDecoder(&input, &readFailed));
}

std::unique_ptr<RateConverter> createRateConverter(int inRate, int inChannels, int inBits, int outRate, int outChannels) {
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return nullptr;
    return std::unique_ptr<RateConverter>(
        library().module->createRateConverter(inRate, inChannels, inBits, outRate, outChannels));
}

std::unique_ptr<SampleEncoder> createFlacEncoder(ByteOutput& output, int sampleRate, int channels) {
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return nullptr;
    return std::unique_ptr<SampleEncoder>(library().module->createFlacEncoder(&output, sampleRate, channels));
}

std::unique_ptr<PacketMuxer> createPacketMuxer(ByteOutput& output, const MuxedStream& stream) {
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return nullptr;
    return std::unique_ptr<PacketMuxer>(library().module->createPacketMuxer(&output, &stream));
}

} // namespace tovarel
