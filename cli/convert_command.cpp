// `tovarel-cli convert`: every sound of each movie named on the command line to MP3 or WAV files.
#include "cli/convert_command.h"

#include "audio/audio_library.h"
#include "cli/json_writer.h"
#include "cli/reports.h"
#include "flv/flv_extractor.h"
#include "swf/swf_extractor.h"

#include <ostream>

namespace tovarel::cli {
namespace {

struct Conversion {
    bool loaded = false;   // false: the source could not be read at all
    bool succeeded = false;
    bool cancelled = false;
    std::string error;
    std::vector<SoundElement> sounds;
};

Conversion convertSwf(const Options& options, const std::string& source, Progress& progress) {
    SwfExtractor movie;
    movie.setOutputFolder(options.outputFolder);
    Conversion result;
    result.succeeded = movie.extract(source, options.toMp3, progress);
    result.loaded = result.succeeded || movie.error() == SwfLoadError::None;
    result.cancelled = progress.cancelled();
    result.error = movie.failureText();
    result.sounds = movie.elements();
    return result;
}

Conversion convertFlv(const Options& options, const std::string& source, Progress& progress) {
    FlvExtractor clip;
    clip.setOutputFolder(options.outputFolder);
    Conversion result;
    result.succeeded = clip.extract(source, options.toMp3, progress);
    // A file that is no FLV at all was never loaded; one without usable audio was.
    result.loaded = result.succeeded || clip.fileSize() > 0;
    result.cancelled = progress.cancelled();
    result.error = clip.failureText();
    if (result.succeeded)
        result.sounds.push_back(clip.element());
    return result;
}

void printSounds(JsonWriter& json, const std::vector<SoundElement>& sounds) {
    json.key("sounds").beginArray();
    for (const SoundElement& sound : sounds) {
        json.beginObject();
        json.key("path").value(sound.path);
        json.key("format").value(sound.isMp3 ? "mp3" : "wav");
        json.key("channels").value(std::int64_t{sound.channels});
        json.key("bitsPerSample").value(std::int64_t{sound.bitsPerSample});
        json.key("sampleRate").value(std::int64_t{sound.sampleRate});
        json.key("sampleCount").value(std::int64_t{sound.sampleCount});
        json.key("written").value(sound.written != 0);
        json.endObject();
    }
    json.endArray();
}

// "movie.swf: 2 sounds: /a/movie_001.mp3, /a/movie_002.mp3"; sounds that could not be written
// are marked.
std::string summaryLine(const std::string& source, const std::vector<SoundElement>& sounds) {
    std::string line = source + ": ";
    line += sounds.empty() ? "no sounds" : sounds.size() == 1 ? "1 sound" : std::to_string(sounds.size()) + " sounds";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        line += i == 0 ? ": " : ", ";
        line += sounds[i].path;
        if (!sounds[i].written)
            line += " (not written)";
    }
    return line;
}

bool convertOne(const Options& options, const std::string& source, std::ostream& out, std::ostream& err) {
    const std::optional<SourceType> type = admitSource(options, source, out, err);
    if (!type)
        return false;
    NullProgress progress;
    const Conversion result = *type == SourceType::Swf ? convertSwf(options, source, progress)
                                                       : convertFlv(options, source, progress);
    if (!result.loaded) {
        printFailure(options, source, result.error, out, err);
        return false;
    }
    if (options.json) {
        JsonWriter json;
        json.beginObject();
        json.key("source").value(source);
        json.key("kind").value(kindName(*type));
        json.key("status").value(result.succeeded ? "ok" : result.cancelled ? "cancelled" : "failure");
        if (!result.succeeded)
            json.key("error").value(result.error);
        printSounds(json, result.sounds);
        json.endObject();
        out << json.text() << '\n';
    } else if (result.succeeded) {
        out << summaryLine(source, result.sounds) << '\n';
    } else {
        err << "tovarel-cli: " << source << ": " << result.error << '\n';
    }
    return result.succeeded;
}

} // namespace

int runConvert(const Options& options, std::ostream& out, std::ostream& err) {
    // The decoding library is started when a sound first needs it: copying MP3 sound does not.
    bool allSucceeded = true;
    for (const std::string& source : options.paths)
        allSucceeded = convertOne(options, source, out, err) && allSucceeded;
    out.flush();
    stopAudioLibrary();
    return allSucceeded ? 0 : 1;
}

} // namespace tovarel::cli
