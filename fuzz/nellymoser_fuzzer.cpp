// Fuzz target: a Nellymoser stream fed in chunks whose sizes the input chooses, then flushed.
#include "audio/nellymoser_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    if (size < 1)
        return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    NellymoserDecoder decoder;
    for (std::size_t offset = 1; offset < size; offset += chunk)
        decoder.feed(data + offset, std::min(chunk, size - offset));
    decoder.flush();
    std::int16_t samples[256];
    if (size >= 65)
        decoder.decodeBlock(data + 1, samples);
    return 0;
}
