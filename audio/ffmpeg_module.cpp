// The FFmpeg module's entry: the library check and the FFmpeg-backed audio source.
#include "audio/ffmpeg_module.h"

#include "audio/ffmpeg_audio_source.h"
#include "audio/ffmpeg_flac_encoder.h"
#include "audio/ffmpeg_packet_decoder.h"
#include "audio/ffmpeg_packet_muxer.h"
#include "audio/ffmpeg_rate_converter.h"
#include "audio/ffmpeg_stream_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace tovarel {
namespace {

// FFmpeg packs a library version as major << 16 | minor << 8 | micro, so shifting right by 16
// leaves only the major. For example, 61.3.100 packs as (61 << 16) | (3 << 8) | 100, and the shift
// gives back 61.
bool sameMajor(unsigned runtimeVersion, unsigned builtMajor) { return (runtimeVersion >> 16) == builtMajor; }

// The FFmpeg libraries loaded at run time must have the major versions the module was built
// against; the MP3 and PCM decoders and the WAV and MP3 demuxers must exist.
AudioLibraryStart start() {
    // All four libraries are checked before any other FFmpeg call here. A mismatch in any one
    // returns WrongVersion without changing the log level or looking up codecs.
    if (!sameMajor(avformat_version(), LIBAVFORMAT_VERSION_MAJOR) || !sameMajor(avcodec_version(), LIBAVCODEC_VERSION_MAJOR) ||
        !sameMajor(avutil_version(), LIBAVUTIL_VERSION_MAJOR) || !sameMajor(swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR))
        return AudioLibraryStart::WrongVersion;
    // FFmpeg's own messages about damaged input would mix with ours; we report failures ourselves.
    av_log_set_level(AV_LOG_QUIET);
    const bool essentials = avcodec_find_decoder(AV_CODEC_ID_MP3) != nullptr &&
                            avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE) != nullptr &&
                            avcodec_find_decoder(AV_CODEC_ID_PCM_U8) != nullptr &&
                            av_find_input_format("wav") != nullptr && av_find_input_format("mp3") != nullptr;
    // Failed, unlike WrongVersion, means the libraries match but at least one required decoder or
    // demuxer is absent.
    return essentials ? AudioLibraryStart::Ready : AudioLibraryStart::Failed;
}

// This check is kept out of start(), so a build without an AAC decoder still starts and callers
// ask for AAC separately.
bool aacDecoderAvailable() { return avcodec_find_decoder(AV_CODEC_ID_AAC) != nullptr; }

// A null file table gives a null source rather than a source with nothing to read through.
AudioSource* createSource(const ModuleFiles* files) { return files ? new FfmpegAudioSource(*files) : nullptr; }

// Maps the SWF/FLV sound format codes to FFmpeg codec ids. Any code not listed has no packet
// decoder here and gives null.
PacketDecoder* createPacketDecoder(int formatCode, int sampleRate, int channels) {
    AVCodecID codec = AV_CODEC_ID_NONE;
    switch (formatCode) {
    case 7: codec = AV_CODEC_ID_PCM_ALAW; break;
    case 8: codec = AV_CODEC_ID_PCM_MULAW; break;
    case 10: codec = AV_CODEC_ID_AAC; break;
    case 11: codec = AV_CODEC_ID_SPEEX; break;
    default: return nullptr;
    }
    // release() hands the decoder to the caller, who must delete it. A null from open stays null.
    return FfmpegPacketDecoder::open(codec, sampleRate, channels).release();
}

// readFailed is optional. With a null input the flag is set to false and null is returned without
// calling FFmpeg.
StreamDecoder* createStreamDecoder(ByteInput* input, bool* readFailed) {
    bool failed = false;
    StreamDecoder* decoder = input ? FfmpegStreamDecoder::open(*input, failed).release() : nullptr;
    if (readFailed)
        *readFailed = failed;
    return decoder;
}

RateConverter* createRateConverter(int inRate, int inChannels, int inBits, int outRate, int outChannels) {
    return FfmpegRateConverter::open(inRate, inChannels, inBits, outRate, outChannels).release();
}

SampleEncoder* createFlacEncoder(ByteOutput* output, int sampleRate, int channels) {
    return output ? FfmpegFlacEncoder::open(*output, sampleRate, channels).release() : nullptr;
}

PacketMuxer* createPacketMuxer(ByteOutput* output, const MuxedStream* stream) {
    return output && stream ? FfmpegPacketMuxer::open(*output, *stream).release() : nullptr;
}

// Aggregate initialisation fills fields in declaration order, so this list must follow
// FfmpegModule's field order exactly. The version field carries kFfmpegModuleVersion for a caller
// to compare with its own.
constexpr FfmpegModule kModule = {kFfmpegModuleVersion, start,          aacDecoderAvailable, createSource,
                                  createPacketDecoder,  createStreamDecoder, createRateConverter,
                                  createFlacEncoder,    createPacketMuxer};

} // namespace
} // namespace tovarel

// C linkage and default visibility make this findable by the unmangled name kFfmpegModuleEntry
// once the shared library is loaded. The pointer is to a static table that lives while the library
// stays loaded.
extern "C" __attribute__((visibility("default"))) const tovarel::FfmpegModule* tovarel_ffmpeg_module() {
    return &tovarel::kModule;
}
