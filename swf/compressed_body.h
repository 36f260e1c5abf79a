// Decoding the zlib ("CWS") and LZMA ("ZWS") bodies of compressed SWF files.
#pragma once

#include "core/byte_buffer.h"
#include "platform/file.h"
#include "swf/swf_layout.h"

#include <cstddef>

namespace tovarel {

struct BodyDecodeResult {
    std::size_t produced = 0;  // bytes of body decoded into the buffer
    bool readFailed = false;   // the file could not be read
    bool outOfMemory = false;  // the buffer could not grow
};

// Reads the compressed body from `file` (positioned just after the 8 header bytes) and decodes at
// most `maxOutput` bytes of it into `out` from offset `outOffset` on, growing `out` only as far as
// data actually decodes. Reads the file in chunks starting at `firstChunk` bytes, so a caller that
// wants only the first bytes of the body reads only the start of the file. A damaged or truncated
// stream yields what decoded before the damage; `out` ends sized outOffset + produced.
//
// An LZMA header may ask for a dictionary of up to 4 GiB, which the decoder would allocate at once.
// Decoding starts with at most `firstLzmaDictionary` bytes of it; a stream that then fails after
// outgrowing that dictionary (its matches may reach further back) is decoded again from the start
// with the dictionary it asks for, bounded by `maxOutput`.
inline constexpr std::size_t kFirstLzmaDictionary = 64 * 1024 * 1024;
BodyDecodeResult decodeCompressedBody(platform::File& file, SwfCompression compression, std::size_t maxOutput,
                                      ByteBuffer& out, std::size_t outOffset, std::size_t firstChunk,
                                      std::size_t firstLzmaDictionary = kFirstLzmaDictionary);

} // namespace tovarel
