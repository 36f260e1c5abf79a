// Coded packets into their standard container.
#include "audio/packet_copy.h"

#include "audio/audio_library.h"
#include "audio/file_output.h"
#include "core/adts_frame.h"
#include "core/adts_header.h"
#include "core/speex_frames.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tovarel {
namespace {

// Each raw AAC frame written is credited 1024 samples.
constexpr std::uint32_t kAacFrameSamples = 1024;
constexpr std::uint32_t kSpeexRate = 16000;

// The 80-byte header an Ogg Speex stream starts with, for Flash's Speex: wideband, mono, one
// frame to a packet. Little-endian fields after the 8-byte signature and the 20-byte version.
std::array<std::uint8_t, 80> speexHeader() {
    // Each field is written as 4 little-endian bytes of its two's-complement value, so -1 becomes
    // four 0xFF bytes. The 11 copied characters are the 8-byte signature followed by the start of
    // the version field. Bytes the fields do not reach, such as 72 to 79, stay zero.
    struct Field {
        std::size_t offset;
        std::int32_t value;
    };
    constexpr Field kFields[] = {
        {28, 1},           // header version
        {32, 80},          // header size
        {36, kSpeexRate},  // rate
        {40, 1},           // mode: wideband
        {44, 4},           // bit-stream version of the mode
        {48, 1},           // channels
        {52, -1},          // bitrate: not stated
        {56, kSpeexFrameSamples},
        {60, 0},           // VBR
        {64, 1},           // frames per packet
        {68, 0},           // extra headers
    };
    std::array<std::uint8_t, 80> header{};
    std::memcpy(header.data(), "Speex   1.2", 11);
    for (const Field& field : kFields) {
        for (int i = 0; i < 4; ++i)
            header[field.offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(field.value) >> (8 * i));
    }
    return header;
}

WriteProblem muxerProblem() {
    // Called when no muxer was made: if the library reports Ready, the failure lies with the
    // stream; otherwise it lies with the library.
    return startAudioLibrary() == AudioLibraryStart::Ready ? WriteProblem::NotConvertible : WriteProblem::LibraryUnavailable;
}

// Feeds the muxer one packet's frames; opens it once the stream is known.
class PacketCopier {
public:
    PacketCopier(SoundFormat format, platform::File& file) : format_(format), output_(file) {}

    WriteProblem take(const SoundPacket& packet) {
        // Every format other than AAC takes the Speex path.
        return format_ == SoundFormat::Aac ? takeAac(packet) : takeSpeex(packet);
    }
    PacketMuxer* muxer() const { return muxer_.get(); }
    const CopiedPackets& copied() const { return copied_; }

private:
    // FLV's AAC: a packet type byte, then the AudioSpecificConfig or a raw frame.
    WriteProblem takeAac(const SoundPacket& packet) {
        // A packet of one byte or fewer has no payload after the type byte and is passed over.
        if (packet.size < 2)
            return WriteProblem::None;
        // Only a sequence header seen before the muxer opens is kept, and a later one replaces an
        // earlier one. After opening, sequence headers are ignored.
        if (packet.data[0] == kAacSequenceHeader) {
            if (!muxer_)
                config_.assign(packet.data + 1, packet.data + packet.size);
            return WriteProblem::None;
        }
        if (!muxer_) {
            if (config_.size() < 2)
                return WriteProblem::NotConvertible; // a frame before any configuration
            // The first two configuration bytes are joined big-endian. The sample rate index must
            // fall inside kAdtsSampleRates, and channel configurations 1 to 6 are accepted.
            const AacConfig aac = AacConfig::fromSequenceHeader(static_cast<std::uint16_t>((config_[0] << 8) | config_[1]));
            if (aac.rateIndex >= kAdtsSampleRates.size() || aac.channelConfig < 1 || aac.channelConfig > 6)
                return WriteProblem::NotConvertible;
            // The muxer receives the whole configuration after the type byte as the codec's setup
            // data.
            if (const WriteProblem problem = open({MuxedCodec::Aac, kAdtsSampleRates[aac.rateIndex],
                                                    static_cast<int>(aac.channelConfig), config_.data(), config_.size()});
                problem != WriteProblem::None)
                return problem;
        }
        // The frame is written without its type byte.
        return write(packet.data + 1, packet.size - 1, kAacFrameSamples);
    }

    WriteProblem takeSpeex(const SoundPacket& packet) {
        // The muxer opens on the first packet whatever it holds, as 16 kHz mono with the generated
        // header.
        if (!muxer_) {
            const auto header = speexHeader();
            if (const WriteProblem problem = open({MuxedCodec::Speex, kSpeexRate, 1, header.data(), header.size()});
                problem != WriteProblem::None)
                return problem;
        }
        // Each frame is rebuilt in frame_ as a packet of its own and written with a frame's worth
        // of samples. A packet with no frames writes nothing.
        for (const SpeexFrameSpan& frame : speexFrames(packet.data, packet.size)) {
            speexFramePacket(packet.data, packet.size, frame, frame_);
            if (const WriteProblem problem = write(frame_.data(), frame_.size(), kSpeexFrameSamples); problem != WriteProblem::None)
                return problem;
        }
        return WriteProblem::None;
    }

    WriteProblem open(const MuxedStream& stream) {
        // Rate and channels are recorded only when a muxer was made.
        muxer_ = createPacketMuxer(output_, stream);
        if (!muxer_)
            return muxerProblem();
        copied_.sampleRate = static_cast<std::uint32_t>(stream.sampleRate);
        copied_.channels = static_cast<std::uint16_t>(stream.channels);
        return WriteProblem::None;
    }

    WriteProblem write(const std::uint8_t* data, std::size_t size, std::uint32_t samples) {
        // Samples are counted only after the muxer accepted the frame.
        if (!muxer_->write(data, size, samples))
            return WriteProblem::StorageFailed;
        copied_.samples += samples;
        return WriteProblem::None;
    }

    SoundFormat format_;
    FileOutput output_;
    std::unique_ptr<PacketMuxer> muxer_;
    std::vector<std::uint8_t> config_;
    std::vector<std::uint8_t> frame_;
    CopiedPackets copied_;
};

} // namespace

bool packetsCopyable(SoundFormat format) { return format == SoundFormat::Aac || format == SoundFormat::Speex; }

// Per packet the order is: take, report progress, then check Cancel. After the loop, Cancel is
// checked first, then reader failure, then emptiness. `copied` is assigned only on full success.
WriteProblem copyPackets(const SoundTraits& traits, PacketReader& packets, platform::File& file, Progress& progress,
                         CopiedPackets& copied) {
    PacketCopier copier(traits.origin.format, file);
    SoundPacket packet;
    while (packets.next(packet)) {
        if (const WriteProblem problem = copier.take(packet); problem != WriteProblem::None)
            return problem;
        progress.setPhasePosition(packet.progress);
        if (progress.cancelled())
            return WriteProblem::Cancelled;
    }
    if (progress.cancelled())
        return WriteProblem::Cancelled;
    if (packets.failed())
        return WriteProblem::SourceUnreadable;
    // Covers streams where no muxer opened (only sequence headers or short packets) and those
    // whose packets held no frames.
    if (!copier.muxer() || copier.copied().samples == 0)
        return WriteProblem::NoSamples;
    if (!copier.muxer()->finish() || !file.close())
        return WriteProblem::StorageFailed;
    copied = copier.copied();
    return WriteProblem::None;
}

} // namespace tovarel
