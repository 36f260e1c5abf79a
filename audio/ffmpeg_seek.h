// Where an FFmpeg I/O seek goes: the arithmetic shared by the module's input and output. Part of
// the FFmpeg module.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace tovarel {

// The offset from the start that `offset` and `whence` (SEEK_SET, SEEK_CUR or SEEK_END, without
// AVSEEK_FORCE) name, from `position` in bytes of `size` (negative: unknown, passed on as the
// error); AVERROR(EINVAL) for what leads before the start or past what 64 bits hold.
inline std::int64_t seekTarget(std::int64_t offset, int whence, std::int64_t position, std::int64_t size) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = position;
    } else if (whence == SEEK_END) {
        base = size;
        if (base < 0)
            return base;
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    if (offset < -base || offset > INT64_MAX - base)
        return AVERROR(EINVAL);
    return base + offset;
}

} // namespace tovarel
