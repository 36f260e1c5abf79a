// One audio stream of a demuxer, decoded.
#include "audio/ffmpeg_demuxed_stream.h"

namespace tovarel {
namespace {

// A decoder that keeps failing without being given anything new is broken, not fed damaged data.
constexpr int kMaxDecoderErrorsInARow = 16;

} // namespace

// Every error counts as damage except out-of-memory and FFmpeg's two internal-bug codes, so
// invalid data or an unsupported feature makes the caller skip the packet instead of failing the
// stream.
bool isPacketDamage(int error) { return error != AVERROR(ENOMEM) && error != AVERROR_BUG && error != AVERROR_BUG2; }

std::unique_ptr<DemuxedStream> DemuxedStream::open(std::unique_ptr<Input> input, int streamIndex,
                                                   const AVCodecParameters& parameters, AVSampleFormat format) {
    const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
    // Built before the checks so that its packet and frame, allocated by the member initialisers,
    // are checked with the rest; returning null on any failure frees whatever was made.
    std::unique_ptr<DemuxedStream> stream(new DemuxedStream);
    if (!input || !decoder || !stream->packet_ || !stream->frame_ || streamIndex < 0 ||
        streamIndex >= static_cast<int>(input->format().nb_streams))
        return nullptr;
    stream->codec_.reset(avcodec_alloc_context3(decoder));
    // The converter's output takes the stream's own layout and rate from its parameters, so every
    // decoded frame is brought to these whatever it reports itself.
    if (!stream->codec_ || avcodec_parameters_to_context(stream->codec_.get(), &parameters) < 0 ||
        avcodec_open2(stream->codec_.get(), decoder, nullptr) < 0 ||
        !stream->converter_.setOutput(parameters.ch_layout, parameters.sample_rate, format))
        return nullptr;
    // The input is moved in only once every step has succeeded.
    stream->input_ = std::move(input);
    stream->streamIndex_ = streamIndex;
    return stream;
}

void DemuxedStream::finish(bool failure) {
    ended_ = true;
    // Draining appends what the resampler still buffers to pending_; when the stream has already
    // failed, the drain is skipped.
    failed_ = failure || !converter_.drain(pending_);
}

void DemuxedStream::fill(std::size_t wanted) {
    // The bytes that take() consumed are removed from the front only here, before more are
    // decoded, so take() itself only moves an offset.
    if (pendingStart_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pendingStart_));
        pendingStart_ = 0;
    }
    while (pendingFrames() < wanted && !ended_) {
        // Frames are taken from the decoder first; a packet is read and sent only when the decoder
        // answers EAGAIN, asking for input.
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == 0) {
            decoderErrorsInARow_ = 0;
            const bool appended = converter_.append(*frame_, pending_);
            av_frame_unref(frame_.get());
            if (!appended)
                finish(true);
            continue;
        }
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && demuxerDone_)) {
            finish(false); // drained, or asking for input after the end of the input
            continue;
        }
        if (received != AVERROR(EAGAIN)) {
            // For example, with the limit of 16, the 17th damage error in a row (with no frame and
            // no request for input in between) fails the stream.
            if (!isPacketDamage(received) || ++decoderErrorsInARow_ > kMaxDecoderErrorsInARow)
                finish(true);
            continue;
        }
        decoderErrorsInARow_ = 0;
        switch (input_->readPacket(*packet_)) {
        case PacketRead::Failed:
            finish(true);
            break;
        case PacketRead::End:
            demuxerDone_ = true;
            avcodec_send_packet(codec_.get(), nullptr); // drains; refused only when draining already
            break;
        case PacketRead::Packet:
            // Packets of the file's other streams are dropped without decoding.
            if (packet_->stream_index == streamIndex_) {
                const int sent = avcodec_send_packet(codec_.get(), packet_.get());
                if (sent < 0 && !isPacketDamage(sent))
                    finish(true);
            }
            av_packet_unref(packet_.get());
            break;
        }
    }
}

} // namespace tovarel
