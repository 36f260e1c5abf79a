// FFmpeg's demuxer over the engine's bytes: a file opened through the engine's file layer, or a
// sound's coded data passed on as it is read. Part of the FFmpeg module.
#pragma once

#include "audio/byte_input.h"
#include "audio/ffmpeg_module.h"

#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tovarel {

// A file of the engine's file layer as bytes.
class ModuleFileInput final : public ByteInput {
public:
    // Null when the file does not open.
    static std::unique_ptr<ModuleFileInput> open(const ModuleFiles& files, const std::string& path);
    ~ModuleFileInput() override;
    ModuleFileInput(const ModuleFileInput&) = delete;
    ModuleFileInput& operator=(const ModuleFileInput&) = delete;

    std::int64_t read(std::uint8_t* data, std::size_t size) override;
    int seek(std::uint64_t offset) override;
    std::int64_t size() override;

private:
    ModuleFileInput(const ModuleFiles& files, void* file) : files_(files), file_(file) {}
    const ModuleFiles& files_;
    void* file_;
};

// What reading the next packet came to.
enum class PacketRead { Packet, End, Failed };

// A demuxer reading `input`. It remembers a failed read of the input, whatever the demuxer makes
// of it.
class Input {
public:
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    // `input` (which must outlive the result) opened as `format` (guessed when null); nothing when
    // it does not open so, and then `readFailed` tells whether a read of the input failed on the
    // way. `name` is what FFmpeg's messages call it.
    static std::unique_ptr<Input> open(ByteInput& input, const char* name, const AVInputFormat* format, bool& readFailed);
    // As `open`, trying `format` first and then FFmpeg's guess: a sound of one to three MP3 frames
    // (a click in a game) is too short for the guess. A failed read is not a misfit: it ends the
    // attempt. The input is read again from its start for the guess.
    static std::unique_ptr<Input> openAs(ByteInput& input, const char* name, const AVInputFormat* format, bool& readFailed);

    AVFormatContext& format() const { return *format_; }
    // True once a read of the input failed; every later read fails too.
    bool readFailed() const { return readError_ != 0; }
    // Reads the next packet. Only the end of the input ends the packets; a failed read, or a
    // demuxer that cannot go on, fails them.
    PacketRead readPacket(AVPacket& packet);

private:
    explicit Input(ByteInput& input) : input_(input) {}
    static int readBytes(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence);

    ByteInput& input_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    std::int64_t position_ = 0; // of the input, where the next read starts
    int readError_ = 0;         // errno of the failed read
};

} // namespace tovarel
