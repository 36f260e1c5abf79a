// Decoding the zlib ("CWS") and LZMA ("ZWS") bodies of compressed SWF files.
#include "swf/compressed_body.h"

#include <algorithm>
#include <lzma.h>
#include <memory>
#include <zlib.h>

namespace tovarel {
namespace {

constexpr std::size_t kMaxReadChunk = 256 * 1024;
// Output room before the first growth; honest movies then grow once or twice.
constexpr std::size_t kMinOutputRoom = 64 * 1024;
constexpr std::size_t kExpectedRatio = 4;

enum class StepResult { Continue, End, Error };

// One decoding step over the current input and output windows; both pointers advance.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual StepResult step(const std::uint8_t*& in, std::size_t& inSize, std::uint8_t*& out,
                            std::size_t& outSize) = 0;
    // True when an error after `produced` bytes may come from a window smaller than the stream's.
    virtual bool windowMayBeShort(std::size_t /*produced*/) const { return false; }
};

class ZlibDecoder final : public StreamDecoder {
public:
    ZlibDecoder() { ready_ = inflateInit(&stream_) == Z_OK; }
    ~ZlibDecoder() override {
        if (ready_)
            inflateEnd(&stream_);
    }
    ZlibDecoder(const ZlibDecoder&) = delete;
    ZlibDecoder& operator=(const ZlibDecoder&) = delete;

    bool ready() const { return ready_; }

    StepResult step(const std::uint8_t*& in, std::size_t& inSize, std::uint8_t*& out, std::size_t& outSize) override {
        // zlib counts in 32-bit units; larger windows are handed over in parts.
        const auto inChunk = static_cast<uInt>(std::min<std::size_t>(inSize, UINT32_MAX));
        const auto outChunk = static_cast<uInt>(std::min<std::size_t>(outSize, UINT32_MAX));
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = inChunk;
        stream_.next_out = out;
        stream_.avail_out = outChunk;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t consumed = inChunk - stream_.avail_in;
        const std::size_t produced = outChunk - stream_.avail_out;
        in += consumed;
        inSize -= consumed;
        out += produced;
        outSize -= produced;
        if (result == Z_STREAM_END)
            return StepResult::End;
        return (result == Z_OK || result == Z_BUF_ERROR) ? StepResult::Continue : StepResult::Error;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

class LzmaDecoder final : public StreamDecoder {
public:
    // `properties` are the 5 LZMA property bytes of the SWF header; the dictionary is at most
    // `dictionaryLimit` bytes.
    LzmaDecoder(const std::uint8_t* properties, std::size_t dictionaryLimit) {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, properties, kLzmaPropertiesSize) != LZMA_OK)
            return;
        // The header may ask for a dictionary of up to 4 GiB, which the decoder allocates at once.
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        const std::size_t limit = std::max<std::size_t>(LZMA_DICT_SIZE_MIN, dictionaryLimit);
        if (options->dict_size > limit) {
            options->dict_size = static_cast<std::uint32_t>(limit);
            limited_ = true;
        }
        dictionarySize_ = options->dict_size;
        // The raw decoder takes the data with or without an end marker: the caller stops at the
        // declared length, and a stream that ends early stops by itself.
        ready_ = lzma_raw_decoder(&stream_, filters) == LZMA_OK;
        free(filters[0].options); // allocated by lzma_properties_decode with the default allocator
    }
    ~LzmaDecoder() override { lzma_end(&stream_); }
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

    bool ready() const { return ready_; }

    // No match reaches further back than the bytes produced so far: before the output outgrows
    // the dictionary, a smaller dictionary decodes the same data.
    bool windowMayBeShort(std::size_t produced) const override { return limited_ && produced > dictionarySize_; }

    StepResult step(const std::uint8_t*& in, std::size_t& inSize, std::uint8_t*& out, std::size_t& outSize) override {
        stream_.next_in = in;
        stream_.avail_in = inSize;
        stream_.next_out = out;
        stream_.avail_out = outSize;
        const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
        in = stream_.next_in;
        inSize = stream_.avail_in;
        out = stream_.next_out;
        outSize = stream_.avail_out;
        if (result == LZMA_STREAM_END)
            return StepResult::End;
        return (result == LZMA_OK || result == LZMA_BUF_ERROR) ? StepResult::Continue : StepResult::Error;
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    bool ready_ = false;
    bool limited_ = false;
    std::size_t dictionarySize_ = 0;
};

// Reads the file in growing chunks so that a caller wanting only a few bytes reads little.
class ChunkReader {
public:
    ChunkReader(platform::File& file, std::size_t firstChunk) : file_(file), chunk_(std::max<std::size_t>(firstChunk, 16)) {}

    // Refills the input window when it is empty; false on a read error.
    bool refill(const std::uint8_t*& in, std::size_t& inSize) {
        if (inSize > 0 || atEnd_)
            return true;
        if (!buffer_.reserve(chunk_))
            return false;
        const auto count = file_.read(buffer_.data(), chunk_);
        if (!count)
            return false;
        atEnd_ = *count < chunk_;
        in = buffer_.data();
        inSize = *count;
        chunk_ = std::min(chunk_ * 2, kMaxReadChunk);
        return true;
    }
    bool atEnd() const { return atEnd_; }

private:
    platform::File& file_;
    ByteBuffer buffer_;
    std::size_t chunk_;
    bool atEnd_ = false;
};

std::unique_ptr<StreamDecoder> makeDecoder(platform::File& file, SwfCompression compression, std::size_t dictionaryLimit,
                                           BodyDecodeResult& result) {
    if (compression == SwfCompression::Zlib) {
        auto decoder = std::make_unique<ZlibDecoder>();
        return decoder->ready() ? std::move(decoder) : nullptr;
    }
    std::uint8_t header[kLzmaCompressedLengthSize + kLzmaPropertiesSize];
    const auto count = file.read(header, sizeof header);
    if (!count) {
        result.readFailed = true;
        return nullptr;
    }
    if (*count < sizeof header)
        return nullptr;
    // The stored compressed length is not needed: the data runs to the end of the file.
    auto decoder = std::make_unique<LzmaDecoder>(header + kLzmaCompressedLengthSize, dictionaryLimit);
    return decoder->ready() ? std::move(decoder) : nullptr;
}

} // namespace

namespace {

// One pass over the body with one decoder; `failed` tells whether the stream reported an error.
BodyDecodeResult decodeOnce(platform::File& file, StreamDecoder& decoder, std::size_t maxOutput, ByteBuffer& out,
                            std::size_t outOffset, std::size_t firstChunk, bool& failed) {
    BodyDecodeResult result;
    const auto fileSize = file.size().value_or(0);
    std::size_t room = std::min<std::size_t>(maxOutput, std::max<std::uint64_t>(kMinOutputRoom, fileSize * kExpectedRatio));
    // The extractor appends two padding bytes to a whole image; keeping room for them spares a
    // copy of the image.
    const std::size_t limit = outOffset + maxOutput + kSwfImagePadding;
    if (!out.reserve(outOffset + room + kSwfImagePadding)) {
        result.outOfMemory = true;
        return result;
    }

    ChunkReader reader(file, firstChunk);
    const std::uint8_t* in = nullptr;
    std::size_t inSize = 0;
    std::size_t produced = 0;
    const auto outputRoom = [&] {
        return std::min(out.capacity() - outOffset - kSwfImagePadding, maxOutput) - produced;
    };
    while (produced < maxOutput) {
        if (!reader.refill(in, inSize)) {
            result.readFailed = true;
            break;
        }
        if (outputRoom() == 0 && !out.grow(outOffset + produced + 1 + kSwfImagePadding, limit)) {
            result.outOfMemory = true;
            break;
        }
        std::uint8_t* outStart = out.data() + outOffset + produced;
        std::uint8_t* outCursor = outStart;
        std::size_t outSize = outputRoom();
        const std::size_t inBefore = inSize;
        const StepResult step = decoder.step(in, inSize, outCursor, outSize);
        produced += static_cast<std::size_t>(outCursor - outStart);
        out.resize(outOffset + produced); // within capacity: keeps the bytes across later growth
        failed = step == StepResult::Error;
        if (step != StepResult::Continue)
            break;
        const bool stalled = outCursor == outStart && inSize == inBefore;
        if (stalled && (inSize > 0 || reader.atEnd()))
            break;
    }
    result.produced = produced;
    return result;
}

} // namespace

BodyDecodeResult decodeCompressedBody(platform::File& file, SwfCompression compression, std::size_t maxOutput,
                                      ByteBuffer& out, std::size_t outOffset, std::size_t firstChunk,
                                      std::size_t firstLzmaDictionary) {
    // LZMA starts with a bounded dictionary; only a stream that fails after outgrowing it is
    // decoded again with the dictionary it asks for (never more than the declared body).
    std::size_t dictionaryLimit = std::min(maxOutput, firstLzmaDictionary);
    for (;;) {
        BodyDecodeResult result;
        out.resize(std::min(out.size(), outOffset));
        const auto decoder = makeDecoder(file, compression, dictionaryLimit, result);
        if (!decoder)
            return result;
        bool failed = false;
        result = decodeOnce(file, *decoder, maxOutput, out, outOffset, firstChunk, failed);
        const bool retry = failed && decoder->windowMayBeShort(result.produced) && dictionaryLimit < maxOutput;
        if (!retry)
            return result;
        if (!file.seek(kSwfHeaderSize)) {
            result.readFailed = true;
            return result;
        }
        dictionaryLimit = maxOutput;
    }
}

} // namespace tovarel
