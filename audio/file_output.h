// The engine's file as the FFmpeg module's output: every byte a muxer writes goes through
// platform::File, like every other write of the program.
#pragma once

#include "audio/encoded_output.h"
#include "platform/file.h"

#include <cerrno>

namespace tovarel {

class FileOutput final : public ByteOutput {
public:
    // Writes into `file`, an open file just created (which must outlive this).
    explicit FileOutput(platform::File& file) : file_(file) {}

    int write(const std::uint8_t* data, std::size_t size) override { return file_.write(data, size) ? 0 : -errorOf(); }
    int seek(std::uint64_t offset) override { return file_.seek(offset) ? 0 : -errorOf(); }

private:
    int errorOf() const { return file_.error() != 0 ? file_.error() : EIO; }
    platform::File& file_;
};

} // namespace tovarel
