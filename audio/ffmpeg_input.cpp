// FFmpeg's demuxer over the engine's bytes.
#include "audio/ffmpeg_input.h"

#include "audio/ffmpeg_seek.h"

#include <cerrno>
#include <cstdio>

namespace tovarel {
namespace {

// FFmpeg reads its input in pieces of this size (its own file reading takes 32 KiB).
constexpr int kReadBufferSize = 128 * 1024;

} // namespace

std::unique_ptr<ModuleFileInput> ModuleFileInput::open(const ModuleFiles& files, const std::string& path) {
    void* file = files.open(path.c_str());
    // The file layer gives null when the file does not open.
    if (file == nullptr)
        return nullptr;
    return std::unique_ptr<ModuleFileInput>(new ModuleFileInput(files, file));
}

ModuleFileInput::~ModuleFileInput() { files_.close(file_); }

std::int64_t ModuleFileInput::read(std::uint8_t* data, std::size_t size) { return files_.read(file_, data, size); }

int ModuleFileInput::seek(std::uint64_t offset) { return files_.seek(file_, offset); }

std::int64_t ModuleFileInput::size() { return files_.size(file_); }

Input::~Input() {
    // Closing the format context leaves a caller-made AVIOContext alone, so that context is freed
    // here, after the format context that refers to it.
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer); // FFmpeg may have replaced the buffer it was given
        avio_context_free(&io_);
    }
}

std::unique_ptr<Input> Input::open(ByteInput& bytes, const char* name, const AVInputFormat* format, bool& readFailed) {
    readFailed = false;
    std::unique_ptr<Input> input(new Input(bytes));
    // Rewinding first lets openAs read the same input again from its start.
    if (bytes.seek(0) != 0)
        return nullptr;
    // The buffer comes from av_malloc because FFmpeg may free it and replace it.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBufferSize));
    if (!buffer)
        return nullptr;
    // Seeking is offered only where the size is known: the demuxer then looks for tags at the end.
    const bool seekable = bytes.size() >= 0;
    // The context is read-only (write flag 0), and the opaque pointer is this Input, so the
    // callbacks reach the byte input and its position.
    input->io_ = avio_alloc_context(buffer, kReadBufferSize, 0, input.get(), &Input::readBytes, nullptr,
                                    seekable ? &Input::seekBytes : nullptr);
    if (!input->io_) {
        av_free(buffer);
        return nullptr;
    }
    input->io_->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->pb = input->io_;
    if (avformat_open_input(&context, name, format, nullptr) < 0) { // frees the context
        // This tells a failed read of the input apart from a format that does not fit.
        readFailed = input->readFailed();
        return nullptr;
    }
    input->format_ = context;
    return input;
}

std::unique_ptr<Input> Input::openAs(ByteInput& bytes, const char* name, const AVInputFormat* format, bool& readFailed) {
    if (format) {
        // A format that does not fit falls through to the guess; a failed read returns at once.
        if (auto input = open(bytes, name, format, readFailed); input || readFailed)
            return input;
    }
    return open(bytes, name, nullptr, readFailed);
}

int Input::readBytes(void* opaque, std::uint8_t* buffer, int size) {
    Input& input = *static_cast<Input*>(opaque);
    // After one failed read, every later call returns the same error without touching the input.
    if (input.readError_ != 0)
        return AVERROR(input.readError_);
    const std::int64_t count = input.input_.read(buffer, static_cast<std::size_t>(size));
    if (count < 0) {
        // A negative count is taken as a negated errno.
        input.readError_ = static_cast<int>(-count);
        return AVERROR(input.readError_);
    }
    input.position_ += count;
    // Zero bytes read is reported to FFmpeg as the end of the input.
    return count == 0 ? AVERROR_EOF : static_cast<int>(count);
}

std::int64_t Input::seekBytes(void* opaque, std::int64_t offset, int whence) {
    Input& input = *static_cast<Input*>(opaque);
    // AVSEEK_FORCE is only a hint, so removing it leaves the plain whence.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return input.input_.size();
    // The size is fetched only for SEEK_END. A negative target is returned as it is.
    const std::int64_t target = seekTarget(offset, whence, input.position_, whence == SEEK_END ? input.input_.size() : 0);
    if (target < 0)
        return target;
    if (const int result = input.input_.seek(static_cast<std::uint64_t>(target)); result < 0)
        return result;
    // position_ changes only after the seek succeeds, so it keeps matching where the next read
    // starts.
    input.position_ = target;
    return target;
}

PacketRead Input::readPacket(AVPacket& packet) {
    const int result = av_read_frame(format_, &packet);
    // The remembered read failure is checked even when av_read_frame succeeded, because the
    // demuxer may turn a failed read into an end or a short packet.
    if (readFailed() || (result < 0 && result != AVERROR_EOF)) {
        av_packet_unref(&packet);
        return PacketRead::Failed;
    }
    return result == AVERROR_EOF ? PacketRead::End : PacketRead::Packet;
}

} // namespace tovarel
