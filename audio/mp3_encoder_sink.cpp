// One LAME encoder and its output file.
#include "audio/mp3_encoder_sink.h"

#include "platform/file_system.h"

#include <algorithm>
#include <lame/lame.h>
#include <mutex>

namespace tovarel {
namespace {

// The bounds, in kbps, that setBitrate clamps to.
constexpr int kMinBitrate = 8;

// LAME fills tables shared by all encoders when one is created and set up; jobs running at once
// take turns there.
std::mutex& lameSetupMutex() {
    // A function-local static is created once, on first use, even when jobs start at once.
    static std::mutex mutex;
    return mutex;
}
constexpr int kMaxBitrate = 320;

} // namespace

// The buffer is left uninitialised because put only reads the bytes LAME reports it wrote.
Mp3EncoderSink::Mp3EncoderSink() : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

// Closing flushes the last frames and writes the Info frame, so destroying an open sink still
// completes its output.
Mp3EncoderSink::~Mp3EncoderSink() { close(); }

bool Mp3EncoderSink::open(platform::File& output) {
    // An encoder still open from an earlier call is flushed and released first.
    close();
    {
        std::lock_guard lock(lameSetupMutex());
        encoder_ = lame_init();
    }
    // file_ stays null when LAME gives no encoder, so writeFailed() then reports false.
    file_ = encoder_ ? &output : nullptr;
    vbrTag_ = true;
    return encoder_ != nullptr;
}

void Mp3EncoderSink::setChannels(int channels) { lame_set_num_channels(encoder_, std::clamp(channels, 1, 2)); }

void Mp3EncoderSink::setInputSampleRate(int hertz) { lame_set_in_samplerate(encoder_, hertz); }

void Mp3EncoderSink::setVbrTag(bool on) {
    vbrTag_ = on;
    lame_set_bWriteVbrTag(encoder_, on ? 1 : 0);
}

void Mp3EncoderSink::setBitrate(int kbps) {
    lame_set_brate(encoder_, std::clamp(kbps, kMinBitrate, kMaxBitrate));
    // The minimum is read back from LAME rather than taken from `kbps`, so it matches the bitrate
    // LAME kept.
    lame_set_VBR_min_bitrate_kbps(encoder_, lame_get_brate(encoder_));
}

void Mp3EncoderSink::setOutputSampleRate(int hertz) { lame_set_out_samplerate(encoder_, hertz); }

void Mp3EncoderSink::setMode(int mode) {
    const bool known = mode == STEREO || mode == JOINT_STEREO || mode == MONO;
    lame_set_mode(encoder_, known ? static_cast<MPEG_mode>(mode) : STEREO);
}

bool Mp3EncoderSink::initParams() {
    // Setting the parameters fills LAME's shared tables, so it takes the same lock as lame_init.
    std::lock_guard lock(lameSetupMutex());
    return encoder_ != nullptr && lame_init_params(encoder_) != -1;
}

bool Mp3EncoderSink::put(int written) {
    // A negative count is LAME's error; zero means the samples were buffered without completing a
    // frame.
    if (written < 0)
        return false;
    if (written == 0)
        return true;
    const auto size = static_cast<std::size_t>(written);
    // The watcher sees each piece before it reaches the file, even when that write then fails.
    if (watch_)
        watch_(buffer_.get(), size);
    return file_->write(buffer_.get(), size);
}

bool Mp3EncoderSink::encode(const std::int16_t* left, const std::int16_t* right, std::size_t count) {
    if (!encoder_)
        return false;
    // For mono, left is passed as both channels, so LAME is never given a null pointer.
    return put(lame_encode_buffer(encoder_, left, right ? right : left, static_cast<int>(count), buffer_.get(),
                                  static_cast<int>(kBufferSize)));
}

bool Mp3EncoderSink::encodeInterleaved(const std::int16_t* samples, std::size_t count) {
    if (!encoder_)
        return false;
    // LAME takes its input as non-const, but only reads it.
    return put(lame_encode_buffer_interleaved(encoder_, const_cast<std::int16_t*>(samples), static_cast<int>(count),
                                              buffer_.get(), static_cast<int>(kBufferSize)));
}

bool Mp3EncoderSink::close() {
    if (!encoder_)
        return true;
    // A negative flush result counts as no bytes, and writeFailed catches any earlier failed
    // write, so `ok` covers the whole file.
    bool ok = put(std::max(lame_encode_flush(encoder_, buffer_.get(), static_cast<int>(kBufferSize)), 0)) &&
              !file_->writeFailed();
    tagFrame_.clear();
    if (ok && vbrTag_) {
        // The Info frame replaces the empty one LAME put first.
        const std::size_t size = lame_get_lametag_frame(encoder_, buffer_.get(), kBufferSize);
        // A size of zero, or one larger than the buffer, leaves the placeholder frame as it is.
        if (size > 0 && size <= kBufferSize) {
            tagFrame_.assign(buffer_.get(), buffer_.get() + size);
            const auto end = file_->size();
            // The frame overwrites the placeholder at offset 0, and the position then goes back to
            // the old end.
            ok = end && file_->seek(0) && file_->write(tagFrame_.data(), size) && file_->seek(*end);
        }
    }
    // The encoder is released even when writes failed, so a closed sink never holds one.
    lame_close(encoder_);
    encoder_ = nullptr;
    file_ = nullptr;
    return ok;
}

// Each getter returns 0 for a closed sink instead of calling LAME without an encoder.
int Mp3EncoderSink::outputSampleRate() const { return encoder_ ? lame_get_out_samplerate(encoder_) : 0; }
int Mp3EncoderSink::channels() const { return encoder_ ? lame_get_num_channels(encoder_) : 0; }
int Mp3EncoderSink::bitrate() const { return encoder_ ? lame_get_brate(encoder_) : 0; }
int Mp3EncoderSink::mode() const { return encoder_ ? static_cast<int>(lame_get_mode(encoder_)) : 0; }

} // namespace tovarel
