// Starting and stopping the decoding library.
#include "audio/audio_library.h"

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace tovarel {
namespace {

std::atomic<bool> gAacAvailable{false};

bool sameMajor(unsigned runtimeVersion, unsigned builtMajor) { return (runtimeVersion >> 16) == builtMajor; }

} // namespace

AudioLibraryStart startAudioLibrary() {
    if (!sameMajor(avformat_version(), LIBAVFORMAT_VERSION_MAJOR) || !sameMajor(avcodec_version(), LIBAVCODEC_VERSION_MAJOR) ||
        !sameMajor(avutil_version(), LIBAVUTIL_VERSION_MAJOR) || !sameMajor(swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR))
        return AudioLibraryStart::WrongVersion;
    // The library's own messages about damaged input would mix with ours; we report failures ourselves.
    av_log_set_level(AV_LOG_QUIET);
    gAacAvailable = avcodec_find_decoder(AV_CODEC_ID_AAC) != nullptr;
    const bool essentials = avcodec_find_decoder(AV_CODEC_ID_MP3) != nullptr &&
                            avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE) != nullptr &&
                            avcodec_find_decoder(AV_CODEC_ID_PCM_U8) != nullptr &&
                            av_find_input_format("wav") != nullptr && av_find_input_format("mp3") != nullptr;
    return essentials ? AudioLibraryStart::Ready : AudioLibraryStart::Failed;
}

void stopAudioLibrary() {
    // FFmpeg keeps no global state that needs releasing; streams are freed by their sources.
}

bool aacDecoderAvailable() { return gAacAvailable; }

} // namespace tovarel
