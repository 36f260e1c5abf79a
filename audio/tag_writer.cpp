// Writing a sound file's tags with TagLib.
#include "audio/tag_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/speexfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

namespace tovarel {
namespace {

TagLib::String text(const std::string& value) { return TagLib::String(value, TagLib::String::UTF8); }

void fill(TagLib::Tag& tag, const SoundTags& tags) {
    tag.setTitle(text(tags.title));
    tag.setAlbum(text(tags.album));
    tag.setTrack(tags.track);
    tag.setComment(text(tags.comment));
}

// Fills the tag of `file` that `tagOf` gives and saves it with `saveArguments`.
template <typename TaggedFile, typename TagOf, typename... Save>
bool fillAndSave(TaggedFile& file, const SoundTags& tags, TagOf tagOf, Save... saveArguments) {
    if (!file.isValid())
        return false;
    TagLib::Tag* tag = tagOf(file);
    if (!tag)
        return false;
    fill(*tag, tags);
    return file.save(saveArguments...);
}

bool save(TagLib::IOStream& stream, FileType type, const SoundTags& tags) {
    switch (type) {
    case FileType::Mp3: {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        return fillAndSave(file, tags, [](auto& f) { return f.ID3v2Tag(true); }, TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
    }
    case FileType::Flac: {
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        return fillAndSave(file, tags, [](auto& f) { return f.xiphComment(true); });
    }
    case FileType::M4a: {
        TagLib::MP4::File file(&stream, false);
        return fillAndSave(file, tags, [](auto& f) { return f.tag(); });
    }
    case FileType::Spx: {
        TagLib::Ogg::Speex::File file(&stream, false);
        return fillAndSave(file, tags, [](auto& f) { return f.tag(); });
    }
    case FileType::Wav: {
        TagLib::RIFF::WAV::File file(&stream, false);
        return fillAndSave(file, tags, [](auto& f) { return f.InfoTag(); }, TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
    }
    }
    return false;
}

} // namespace

bool writeTags(const platform::File& file, FileType type, const SoundTags& tags) {
    // TagLib's stream owns the descriptor it is given and closes it.
    const int descriptor = file.isOpen() ? ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (descriptor < 0)
        return false;
    TagLib::FileStream stream(descriptor, false);
    if (!stream.isOpen() || stream.readOnly()) {
        if (!stream.isOpen())
            ::close(descriptor); // never taken over
        return false;
    }
    // The descriptor shares its position with the writer's handle; TagLib's RIFF reader starts
    // where the stream stands.
    stream.seek(0);
    return save(stream, type, tags);
}

} // namespace tovarel
