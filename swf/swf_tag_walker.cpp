// The tag walk of an SWF image: timelines and sprites.
#include "swf/swf_tag_walker.h"

#include "core/bit_reader.h"
#include "swf/swf_tag.h"

namespace tovarel {
namespace {

// Flash never nests DefineSprite tags, so a small bound costs nothing and keeps a hostile movie
// from exhausting the stack.
constexpr int kMaxSpriteDepth = 32;
constexpr std::uint32_t kSpriteHeaderSize = 4; // sprite id, frame count

class TagWalk {
public:
    TagWalk(const SwfImage& image, SwfSoundTagHandler& handler, Progress& progress)
        : image_(image), reader_(image.data(), image.length()), handler_(handler), progress_(progress) {}

    void walkFrom(std::uint32_t start, std::uint32_t end) {
        reader_.seek(start);
        walk(end);
    }

private:
    // Walks the tags from the reader's position up to offset `end`.
    void walk(std::uint32_t end) {
        progress_.setPhasePosition(reader_.position());
        while (reader_.position() < end) {
            if (end - reader_.position() < 2)
                break; // not even a tag header fits
            const std::uint16_t header = reader_.readU16();
            const auto type = static_cast<SwfTag>(header >> kSwfTagLengthBits);
            std::uint32_t length = header & kSwfTagShortLengthMask;
            if (length == kSwfTagLongLength) {
                if (end - reader_.position() < 4)
                    break;
                length = reader_.readU32();
            }
            const auto start = static_cast<std::uint32_t>(reader_.position());
            // A tag that runs past its container ends this timeline; the subtraction cannot wrap.
            if (length > end - start)
                break;
            const std::uint32_t tagEnd = start + length;
            const std::span<const std::uint8_t> body(image_.data() + start, length);

            switch (type) {
            case SwfTag::DefineSound: handler_.defineSound(body); break;
            case SwfTag::SoundStreamHead:
            case SwfTag::SoundStreamHead2: handler_.streamHead(body); break;
            case SwfTag::SoundStreamBlock: handler_.streamBlock(body); break;
            case SwfTag::DefineSprite: sprite(start, tagEnd); break;
            case SwfTag::ShowFrame: handler_.showFrame(); break;
            default: handler_.otherTag(type, body); break;
            }

            reader_.seek(tagEnd);
            progress_.setPhasePosition(tagEnd);
            if (progress_.cancelled() || handler_.stopped() || type == SwfTag::End)
                break;
        }
    }

    void sprite(std::uint32_t start, std::uint32_t end) {
        if (end - start < kSpriteHeaderSize || depth_ >= kMaxSpriteDepth)
            return;
        reader_.seek(start);
        const std::uint16_t id = reader_.readU16();
        reader_.skip(kSpriteHeaderSize - 2); // the frame count
        handler_.enterSprite(id);
        ++depth_;
        walk(end);
        --depth_;
        handler_.leaveSprite();
    }

    const SwfImage& image_;
    BitReader reader_; // over the image: no read can leave it
    SwfSoundTagHandler& handler_;
    Progress& progress_;
    int depth_ = 0;
};

} // namespace

void walkSwfTags(const SwfImage& image, SwfSoundTagHandler& handler, Progress& progress) {
    TagWalk walk(image, handler, progress);
    walk.walkFrom(image.firstTagOffset(), image.length());
}

} // namespace tovarel
