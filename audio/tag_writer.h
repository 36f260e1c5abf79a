// Writing a sound file's tags with TagLib: ID3v2 in MP3, Vorbis comments in FLAC and Ogg Speex,
// MP4 atoms in .m4a, a LIST/INFO chunk in WAV.
#pragma once

#include "core/file_type.h"
#include "core/sound_tags.h"
#include "platform/file.h"

namespace tovarel {

// Writes `tags` into the finished file of `type` that `file` is a handle on (open for reading and
// writing; its own position is moved). False when TagLib cannot read the file or save the tags.
bool writeTags(const platform::File& file, FileType type, const SoundTags& tags);

} // namespace tovarel
