// The tag walk of an SWF image: every tag of the main timeline and of its sprites, in order.
#pragma once

#include "core/progress.h"
#include "swf/swf_image.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <span>

namespace tovarel {

// What the walk hands on. Each body is exactly the bytes of its tag: nothing read through it can
// reach the next tag.
class SwfSoundTagHandler {
public:
    virtual ~SwfSoundTagHandler() = default;
    virtual void defineSound(std::span<const std::uint8_t> tag) = 0;
    virtual void streamHead(std::span<const std::uint8_t> tag) = 0;
    virtual void streamBlock(std::span<const std::uint8_t> tag) = 0;
    // A sprite's timeline, with a stream of its own, begins and ends.
    virtual void enterSprite(std::uint16_t id) = 0;
    virtual void leaveSprite() = 0;
    // A ShowFrame of the timeline being walked: its current frame ends.
    virtual void showFrame() {}
    // Any other tag of a timeline (DefineSprite's own tags excepted).
    virtual void otherTag(SwfTag /*type*/, std::span<const std::uint8_t> /*tag*/) {}
    // True when the walk should end after the current tag.
    virtual bool stopped() const = 0;
};

// Walks the tags of `image` from its first tag, descending into sprites (at most 32 deep), and
// reports the position in the image after each tag. A tag that runs past its container ends that
// timeline, and so does an End tag; cancelling ends the walk.
void walkSwfTags(const SwfImage& image, SwfSoundTagHandler& handler, Progress& progress);

} // namespace tovarel
