// FFmpeg's muxer writing into the engine's bytes.
#include "audio/ffmpeg_output.h"

#include "audio/ffmpeg_seek.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace tovarel {
namespace {

// FFmpeg's I/O context gathers writes in this buffer before calling writeBytes. The destructor
// frees it through io_->buffer, since the context may replace the buffer it was given.
constexpr int kWriteBufferSize = 64 * 1024;

} // namespace

Output::~Output() {
    if (format_) {
        format_->pb = nullptr; // ours, freed below
        avformat_free_context(format_);
    }
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

// Each early return destroys the half-built Output, whose destructor frees whatever was allocated
// so far. The buffer alone is freed by hand when avio_alloc_context fails, as no context holds it
// then.
std::unique_ptr<Output> Output::open(ByteOutput& bytes, const char* formatName) {
    std::unique_ptr<Output> output(new Output(bytes));
    if (avformat_alloc_output_context2(&output->format_, nullptr, formatName, nullptr) < 0 || !output->format_)
        return nullptr;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kWriteBufferSize));
    if (!buffer)
        return nullptr;
    // Write flag 1 and no read callback make this a write-only context. The Output itself is the
    // opaque pointer the callbacks receive, so it must stay at one address: it lives on the heap
    // and cannot be copied.
    output->io_ = avio_alloc_context(buffer, kWriteBufferSize, 1, output.get(), nullptr, &Output::writeBytes, &Output::seekBytes);
    if (!output->io_) {
        av_free(buffer);
        return nullptr;
    }
    // Seekability lets muxers go back through seekBytes to fill in lengths and indexes at the end.
    output->io_->seekable = AVIO_SEEKABLE_NORMAL;
    output->format_->pb = output->io_;
    // Files that come out the same for the same sound: no encoder version, no time of writing.
    output->format_->flags |= AVFMT_FLAG_BITEXACT;
    return output;
}

bool Output::writeHeader() {
    // writeError_ is checked as well, since a write through writeBytes can fail while FFmpeg
    // reports success. finish() writes no trailer unless this succeeded.
    headerWritten_ = avformat_write_header(format_, nullptr) >= 0 && writeError_ == 0;
    return headerWritten_;
}

bool Output::writePacket(AVPacket& packet, AVRational timeBase) {
    // packet.stream_index must name a stream that already exists in format_.
    AVStream* stream = format_->streams[packet.stream_index];
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    return av_write_frame(format_, &packet) >= 0 && writeError_ == 0;
}

bool Output::finish() {
    if (!headerWritten_)
        return false;
    // The flush runs even when the trailer fails, so buffered bytes reach bytes_ before the result
    // is judged.
    const bool trailer = av_write_trailer(format_) >= 0;
    avio_flush(io_);
    return trailer && writeError_ == 0 && io_->error >= 0;
}

int Output::writeBytes(void* opaque, std::uint8_t* buffer, int size) {
    Output& output = *static_cast<Output*>(opaque);
    // Once a write has failed, every later write fails with the same errno, so the output never
    // continues past a gap.
    if (output.writeError_ != 0)
        return AVERROR(output.writeError_);
    if (const int result = output.bytes_.write(buffer, static_cast<std::size_t>(size)); result < 0) {
        output.writeError_ = -result;
        return AVERROR(output.writeError_);
    }
    // For example, after 100 bytes are written, a seek to 10 and 4 more bytes leave position_ at
    // 14 while size_ stays at 100.
    output.position_ += size;
    output.size_ = std::max(output.size_, output.position_);
    return size;
}

std::int64_t Output::seekBytes(void* opaque, std::int64_t offset, int whence) {
    Output& output = *static_cast<Output*>(opaque);
    // AVSEEK_FORCE is only a hint and is stripped. AVSEEK_SIZE asks for the length without moving.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return output.size_;
    // For example, SEEK_END with offset -8 and size_ 100 gives 92. A negative result is returned
    // unchanged as the error.
    const std::int64_t target = seekTarget(offset, whence, output.position_, output.size_);
    if (target < 0)
        return target;
    // position_ changes only after bytes_ accepts the seek, so a failed seek leaves it where it
    // was.
    if (const int result = output.bytes_.seek(static_cast<std::uint64_t>(target)); result < 0)
        return result;
    output.position_ = target;
    return target;
}

} // namespace tovarel
