// Reading export and class names.
#include "swf/symbol_names.h"

#include "swf/swf_tag_walker.h"

namespace tovarel {
namespace {

// Acts only on the tags the walk hands to otherTag; the sound and sprite callbacks do nothing, and
// it never asks the walk to stop.
class NameCollector final : public SwfSoundTagHandler {
public:
    void defineSound(std::span<const std::uint8_t>) override {}
    void streamHead(std::span<const std::uint8_t>) override {}
    void streamBlock(std::span<const std::uint8_t>) override {}
    void enterSprite(std::uint16_t) override {}
    void leaveSprite() override {}
    bool stopped() const override { return false; }
    void otherTag(SwfTag type, std::span<const std::uint8_t> tag) override {
        // emplace leaves an id that is already present untouched, so the first name met in walk
        // order is kept, whichever of the two tags gave it.
        if (type == SwfTag::ExportAssets || type == SwfTag::SymbolClass)
            readSymbolNames(tag, [this](std::uint16_t id, const std::string& name) { names.emplace(id, name); });
    }

    std::map<std::uint16_t, std::string> names;
};

} // namespace

void readSymbolNames(std::span<const std::uint8_t> tag, const std::function<void(std::uint16_t, const std::string&)>& take) {
    BitReader body(tag.data(), tag.size());
    const std::uint16_t count = body.readU16();
    // The loop ends early once a read passes the end of the tag, even if count promises more
    // pairs.
    for (std::uint16_t i = 0; i < count && !body.overrun(); ++i) {
        const std::uint16_t id = body.readU16();
        const auto name = readNullTerminated(body);
        // A pair whose name is missing or runs past the tag ends the read without reaching take;
        // the pairs before it were already handed on.
        if (!name || body.overrun())
            return; // cut short
        take(id, *name);
    }
}

std::map<std::uint16_t, std::string> symbolNames(const SwfImage& image, Progress& progress) {
    NameCollector collector;
    walkSwfTags(image, collector, progress);
    return std::move(collector.names);
}

} // namespace tovarel
