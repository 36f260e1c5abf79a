// `tovarel-cli convert`: every sound of each movie named on the command line (or found in a
// folder named there) to MP3 or WAV files, several movies at once.
#include "cli/convert_command.h"

#include "cli/interruption.h"
#include "cli/json_writer.h"
#include "cli/member_reader.h"
#include "cli/name_group.h"
#include "cli/progress_board.h"
#include "cli/reports.h"
#include "cli/run_report.h"
#include "cli/shards.h"
#include "cli/source_search.h"
#include "core/display_format.h"
#include "core/output_folder.h"
#include "flv/flv_extractor.h"
#include "flv/flv_soundtrack.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/user_folders.h"
#include "swf/swf_extractor.h"
#include "swf/swf_soundtrack.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <set>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace tovarel::cli {
namespace {

enum class Status { Ok, Failed, Unreadable, Cancelled, NotStarted };

struct Conversion {
    Status status = Status::NotStarted;
    std::optional<SourceType> type;
    Failure failure;
    std::vector<SoundElement> sounds;
    std::vector<SkippedSound> skipped; // sounds of the source no file was made of
    std::vector<SwfSoundOrigin> origins;          // SWF: where each sound came from
    std::map<std::uint16_t, std::string> names;   // SWF: export and class names by character id
    // soundtrack: the file written, its length at 44.1 kHz, and what plays where
    std::string soundtrack;
    std::uint64_t soundtrackSamples = 0;
    std::vector<SoundCue> cues;
    std::vector<std::uint16_t> unplayed; // event sounds no frame starts
    bool truncated = false;              // more placed than the soundtrack holds
};

// The folder of --out (none: beside the source), or with --keep-tree its folder that mirrors
// where a file `relative` was found.
std::string outputTreeFolder(const Options& options, std::string_view relative) {
    if (!options.keepTree || options.outputFolder.empty())
        return options.outputFolder;
    const std::string_view folder = platform::folderPart(relative);
    return folder.empty() ? options.outputFolder : options.outputFolder + "/" + std::string(folder);
}

// Where the outputs of an archive's member go: in a folder named after the archive that mirrors
// the member's path, beside the archive or in --out. Beside an archive in a folder that cannot be
// written, that folder is made in the documents, as outputs of files are.
std::string memberOutputFolderOf(const Options& options, const Source& source) {
    const ArchiveMember& member = *source.member;
    if (!options.outputFolder.empty())
        return memberOutputFolder(outputTreeFolder(options, member.archiveRelative), member);
    std::string folder(platform::folderPart(member.archive));
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
        if (const auto documents = platform::documentsFolder())
            folder = platform::joinPath(*documents, kSwfOutputFolderName);
    }
    return memberOutputFolder(folder, member);
}

// Where a source's outputs go: beside it, in --out, or with --keep-tree in the folder of --out
// that mirrors where it was found.
std::string outputFolderOf(const Options& options, const Source& source) {
    return source.member ? memberOutputFolderOf(options, source) : outputTreeFolder(options, source.relative);
}

// The name a source's outputs are named after: its file's, or its member's.
std::string outputNameOf(const Source& source) {
    return source.member ? std::string(platform::fileNamePart(source.member->path)) : std::string();
}

// A movie's or clip's soundtrack.
bool renderSoundtrack(const Options& options, const Source& source, const std::string& input, SourceType type,
                      Progress& progress, Conversion& result) {
    const auto render = [&](auto& renderer) {
        renderer.setOutputFolder(outputFolderOf(options, source));
        renderer.setOutputName(outputNameOf(source));
        const bool rendered = renderer.render(input, options.toMp3, progress);
        result.failure = renderer.failure();
        result.soundtrack = renderer.outputPath();
        result.soundtrackSamples = renderer.sampleCount();
        return rendered;
    };
    if (type == SourceType::Swf) {
        SwfSoundtrack movie;
        const bool rendered = render(movie);
        result.cues = movie.cues();
        result.unplayed = movie.unplayed();
        result.truncated = movie.truncated();
        return rendered;
    }
    FlvSoundtrack clip;
    if (!render(clip))
        return false;
    SoundCue track; // the whole track, from the start
    track.stream = true;
    track.end = clip.sampleCount();
    result.cues.push_back(track);
    return true;
}

Conversion convertSource(const Options& options, const Source& of, MemberReader& members, Progress& progress) {
    Conversion result;
    const auto unreadable = [&](Failure failure) {
        result.status = Status::Unreadable;
        result.failure = std::move(failure);
        return result;
    };
    if (of.failure)
        return unreadable(*of.failure);
    const SourceCheck check = checkSource(of.path);
    if (!check.type)
        return unreadable(check.failure);
    // A member is read from its archive into memory (or a temporary file) and converted there.
    Failure failure;
    const std::optional<std::string> input = members.input(of, failure, progress);
    if (!input) {
        unreadable(std::move(failure));
        if (result.failure.kind == FailureKind::Cancelled)
            result.status = Status::Cancelled;
        return result;
    }
    const std::string& source = *input;
    result.type = check.type;
    bool succeeded = false;
    if (options.command == Command::Soundtrack) {
        succeeded = renderSoundtrack(options, of, source, *check.type, progress, result);
    } else if (*check.type == SourceType::Swf) {
        SwfExtractor movie;
        movie.setOutputFolder(outputFolderOf(options, of));
        movie.setOutputName(outputNameOf(of));
        movie.setKeepTiming(options.keepTiming);
        movie.setExportNames(options.exportNames);
        succeeded = movie.extract(source, options.toMp3, progress);
        result.failure = movie.failure();
        result.sounds = movie.elements();
        result.skipped = movie.skipped();
        result.origins = movie.origins();
        result.names = movie.symbolNames();
    } else {
        FlvExtractor clip;
        clip.setOutputFolder(outputFolderOf(options, of));
        clip.setOutputName(outputNameOf(of));
        clip.setKeepTiming(options.keepTiming);
        succeeded = clip.extract(source, options.toMp3, progress);
        result.failure = clip.failure();
        if (succeeded)
            result.sounds.push_back(clip.element());
    }
    members.release();
    if (succeeded)
        result.status = Status::Ok;
    else if (progress.cancelled())
        result.status = Status::Cancelled;
    else
        result.status = result.failure.sourceUnusable() ? Status::Unreadable : Status::Failed;
    return result;
}

// Each sound with its character id (an SWF event sound's; null for streams and FLV tracks) and
// the name the movie exports it under, where there is one.
void writeSounds(JsonWriter& json, const Conversion& result) {
    json.key("sounds").beginArray();
    for (std::size_t i = 0; i < result.sounds.size(); ++i) {
        const SoundElement& sound = result.sounds[i];
        json.beginObject();
        json.key("path").value(sound.path);
        const bool event = i < result.origins.size() && !result.origins[i].stream;
        if (event) {
            json.key("id").value(std::int64_t{result.origins[i].id});
            if (const auto name = result.names.find(result.origins[i].id); name != result.names.end())
                json.key("exportName").value(name->second);
        } else {
            json.key("id").null();
        }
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

// The soundtrack and its cues: where each sound instance starts (seconds and main-timeline frame),
// where it was started, and how many times it loops.
void writeSoundtrack(JsonWriter& json, const Conversion& result) {
    if (result.soundtrack.empty())
        json.key("path").null(); // none was written
    else
        json.key("path").value(result.soundtrack);
    json.key("sampleRate").value(std::int64_t{kSoundtrackRate});
    json.key("channels").value(std::int64_t{2});
    json.key("sampleCount").value(static_cast<std::int64_t>(result.soundtrackSamples));
    json.key("cues").beginArray();
    for (const SoundCue& cue : result.cues) {
        json.beginObject();
        json.key("time").value(static_cast<double>(cue.start) / kSoundtrackRate);
        json.key("frame").value(std::int64_t{cue.frame});
        json.key("timeline").value(std::int64_t{cue.timeline});
        json.key("type").value(cue.stream ? "stream" : "event");
        if (cue.stream)
            json.key("id").null();
        else
            json.key("id").value(std::int64_t{cue.id});
        json.key("loops").value(std::int64_t{std::max<std::uint16_t>(cue.style.loops, 1)});
        json.endObject();
    }
    json.endArray();
    json.key("notStarted").beginArray(); // event sounds no frame starts: scripts or buttons may
    for (const std::uint16_t id : result.unplayed)
        json.value(std::int64_t{id});
    json.endArray();
    json.key("truncated").value(result.truncated);
}

// "movie.swf: soundtrack: movie_soundtrack.mp3 (01:20, 12 sounds placed); 3 sounds that no frame
// starts are not in it (scripts or buttons may start them)".
std::string soundtrackLine(const std::string& source, const Conversion& result) {
    std::string line = source + ": soundtrack: " + result.soundtrack + " (" + formatLength(result.soundtrackSamples, kSoundtrackRate) +
                       ", " + std::to_string(result.cues.size()) + (result.cues.size() == 1 ? " sound placed)" : " sounds placed)");
    if (result.truncated)
        line += "; the movie places more sounds than a soundtrack holds: the first ones are in it";
    if (!result.unplayed.empty())
        line += "; " + std::to_string(result.unplayed.size()) + (result.unplayed.size() == 1 ? " sound" : " sounds") +
                " that no frame starts " + (result.unplayed.size() == 1 ? "is" : "are") +
                " not in it (scripts or buttons may start them)";
    return line;
}

// The source's JSON line, as --json prints it and --report keeps it.
std::string jsonLine(const Options& options, const Source& source, const Conversion& result) {
    JsonWriter json;
    json.beginObject();
    json.key("source").value(source.path);
    writeMemberJson(json, source);
    if (result.status == Status::Unreadable) {
        json.key("status").value("failure");
        writeFailureJson(json, result.failure);
    } else {
        if (result.type)
            json.key("kind").value(kindName(*result.type));
        const bool stopped = result.status == Status::Cancelled || result.status == Status::NotStarted;
        json.key("status").value(result.status == Status::Ok ? "ok" : stopped ? "cancelled" : "failure");
        if (result.status == Status::Failed)
            writeFailureJson(json, result.failure);
        if (options.command == Command::Soundtrack) {
            writeSoundtrack(json, result);
        } else {
            writeSounds(json, result);
            writeSkippedJson(json, result.skipped);
        }
    }
    json.endObject();
    return json.text();
}

void report(const Options& options, const Source& of, const Conversion& result, std::ostream& out,
            std::ostream& err) {
    const std::string& source = of.path;
    if (options.json) {
        out << jsonLine(options, of, result) << '\n';
    } else if (result.status == Status::Unreadable) {
        printFailure(options, source, result.failure, out, err);
    } else if (result.status == Status::Ok) {
        if (options.command == Command::Soundtrack) {
            if (!options.quiet)
                out << soundtrackLine(source, result) << '\n';
        } else if (!options.quiet) {
            out << summaryLine(source, result.sounds) << '\n';
        }
        // Skipped sounds are said even when quiet: no sound goes missing without a word.
        if (!result.skipped.empty())
            err << "tovarel-cli: " << source << ": " << skippedSummary(result.skipped) << '\n';
    } else if (result.status != Status::NotStarted) {
        err << "tovarel-cli: " << source << ": " << (result.status == Status::Cancelled ? "cancelled" : result.failure.text) << '\n';
    }
}

// Sources whose outputs could take each other's names (the same output folder, and the same
// root of their names, as "movie.swf", "movie_1.flv" and "movie_001_002.swf" have) are converted
// in list order by one job, so that every run names every file alike.
std::string nameGroup(const Options& options, const Source& of) {
    const std::string& source = of.path;
    const std::string stem = outputNameRoot(platform::fileNamePart(platform::withoutExtension(source)));
    if (!options.outputFolder.empty() || of.member)
        return "out\n" + outputFolderOf(options, of) + "\n" + stem;
    std::string folder(platform::folderPart(platform::canonicalPath(source).value_or(source)));
    if (folder.empty())
        folder = ".";
    // Outputs of sources in folders we cannot write go to one folder of the user's documents.
    if (::access(folder.c_str(), W_OK) != 0)
        return "documents\n" + stem;
    return folder + "\n" + stem;
}

} // namespace

int runConvert(const Options& options, std::ostream& out, std::ostream& err) {
    // The decoding library is started when a sound first needs it: copying MP3 sound does not.
    std::vector<Source> sources = collectSources(options.paths);
    // This machine's shard of the job, and what an earlier run already did.
    std::optional<Shard> shard;
    if (options.shardAuto) {
        std::string error;
        shard = shardFromScheduler(options.shards, error);
        if (!shard) {
            err << "tovarel-cli: " << error << '\n';
            return 2;
        }
    } else if (options.shard) {
        shard = Shard{options.shard->first, options.shard->second};
    }
    if (shard)
        std::erase_if(sources, [&](const Source& source) { return !inShard(source, *shard); });
    if (!options.resumePath.empty()) {
        const std::set<std::string> done = doneSources(options.resumePath);
        std::erase_if(sources, [&](const Source& source) { return done.contains(source.path); });
    }
    std::ofstream reportFile;
    if (!options.reportPath.empty()) {
        reportFile.open(options.reportPath, std::ios::app);
        if (!reportFile) {
            err << "tovarel-cli: cannot open the report file " << options.reportPath << '\n';
            return 2;
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    {
        std::map<std::string, std::size_t> groupOf;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const auto [entry, added] = groupOf.try_emplace(nameGroup(options, sources[i]), groups.size());
            if (added)
                groups.emplace_back();
            groups[entry->second].push_back(i);
        }
    }
    const std::size_t jobs = std::max<std::size_t>(1, std::min<std::size_t>(options.jobs, groups.size()));
    ProgressBoard board(jobs, sources.size(), !options.quiet && ::isatty(STDERR_FILENO), stderr);

    std::vector<std::optional<Conversion>> results(sources.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> nextGroup{0};
    const auto work = [&](std::size_t slot) {
        JobProgress progress(board, slot);
        MemberReader members;
        for (std::size_t group; (group = nextGroup++) < groups.size();) {
            for (const std::size_t index : groups[group]) {
                Conversion result;
                if (!progress.cancelled()) {
                    board.startSource(slot, sources[index].path);
                    result = convertSource(options, sources[index], members, progress);
                    board.finishSource(slot);
                }
                std::lock_guard lock(mutex);
                results[index] = std::move(result);
                ready.notify_all();
            }
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t slot = 0; slot < jobs; ++slot)
        workers.emplace_back(work, slot);

    // Reports in list order, as the results come in.
    bool allSucceeded = true;
    std::size_t notStarted = 0;
    for (std::size_t index = 0; index < sources.size(); ++index) {
        std::unique_lock lock(mutex);
        while (!results[index]) {
            ready.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            board.draw();
            lock.lock();
        }
        const Conversion result = *results[index];
        lock.unlock();
        board.clear();
        report(options, sources[index], result, out, err);
        out.flush();
        if (reportFile.is_open() && result.status != Status::NotStarted) {
            reportFile << jsonLine(options, sources[index], result) << '\n';
            reportFile.flush();
        }
        allSucceeded = allSucceeded && result.status == Status::Ok;
        notStarted += result.status == Status::NotStarted ? 1 : 0;
        board.sourceReported();
        board.draw(true);
    }
    for (std::thread& worker : workers)
        worker.join();
    board.clear();
    if (interrupted()) {
        if (!options.json && notStarted > 0)
            err << "tovarel-cli: interrupted; " << notStarted << (notStarted == 1 ? " file was" : " files were")
                << " not converted\n";
        return kInterruptedStatus;
    }
    return allSucceeded ? 0 : 1;
}

} // namespace tovarel::cli
