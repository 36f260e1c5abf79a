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
#include "core/soundtrack_schedule.h"
#include "engine/source_jobs.h"
#include "platform/file_system.h"
#include "platform/path.h"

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
    std::optional<SourceKind> kind;
    JobResult job;
};

// The folder of --out (none: beside the source), or with --keep-tree its folder that mirrors
// where a file `relative` was found.
std::string outputTreeFolder(const Options& options, std::string_view relative) {
    if (!options.keepTree || options.outputFolder.empty())
        return options.outputFolder;
    const std::string_view folder = platform::folderPart(relative);
    return folder.empty() ? options.outputFolder : options.outputFolder + "/" + std::string(folder);
}

// Where a source's outputs may go: beside it, in --out, or with --keep-tree in the folder of --out
// that mirrors where it was found. An archive's member's go into a folder named after the
// archive that mirrors the member's path, beside the archive or in --out; beside an archive in a
// folder that cannot be written, that folder is made in the documents, as outputs of files are.
PlaceOf placeOf(const Options& options, const Source& source) {
    if (!source.member) {
        PlaceOf place = placeOfFile(source.path);
        place.outputFolder = outputTreeFolder(options, source.relative);
        return place;
    }
    const ArchiveMember& member = *source.member;
    PlaceOf place;
    place.name = platform::fileNamePart(member.path);
    place.besideFolder = platform::folderPart(member.archive);
    place.innerFolder = memberOutputFolder("", member);
    place.outputFolder = outputTreeFolder(options, member.archiveRelative);
    return place;
}

// The source's place decided once, before the jobs group the sources.
OutputPlace decidePlace(const Options& options, const Source& source) {
    const SourceCheck check = checkSource(source.path);
    if (source.failure || !check.kind)
        return {};
    return decideOutputPlace(*check.kind, options.command == Command::Soundtrack ? OutputJob::Soundtrack : OutputJob::Convert,
                             placeOf(options, source));
}

Conversion convertSource(const Options& options, const Source& of, const OutputPlace& place, MemberReader& members,
                         Progress& progress) {
    Conversion result;
    const auto unreadable = [&](Failure failure) {
        result.status = Status::Unreadable;
        result.job.failure = std::move(failure);
        return result;
    };
    if (of.failure)
        return unreadable(*of.failure);
    const SourceCheck check = checkSource(of.path);
    if (!check.kind)
        return unreadable(check.failure);
    // A member is read from its archive into memory (or a temporary file) and converted there.
    Failure failure;
    const std::optional<std::string> input = members.input(of, failure, progress);
    if (!input) {
        unreadable(std::move(failure));
        if (result.job.failure.kind == FailureKind::Cancelled)
            result.status = Status::Cancelled;
        return result;
    }
    result.kind = check.kind;
    ConversionRequest request;
    request.output = options.output;
    request.keepTiming = options.keepTiming;
    request.exportNames = options.exportNames;
    request.soundtrackSeconds = options.soundtrackSeconds;
    request.outputBase = place.base;
    request.placeFailure = place.failure;
    request.sourceName = platform::fileNamePart(of.member ? of.member->path : of.path);
    result.job = options.command == Command::Soundtrack ? renderSoundtrack(*input, *check.kind, request, progress)
                                                        : convertSource(*input, *check.kind, request, progress);
    members.release();
    if (result.job.succeeded())
        result.status = Status::Ok;
    else if (progress.cancelled())
        result.status = Status::Cancelled;
    else
        result.status = result.job.failure.sourceUnusable() ? Status::Unreadable : Status::Failed;
    return result;
}

// Each sound with its character id (an SWF event sound's; null for streams and FLV tracks) and
// the name the movie exports it under, where there is one.
void writeSounds(JsonWriter& json, const JobResult& job) {
    json.key("sounds").beginArray();
    for (const ProducedSound& produced : job.sounds) {
        const SoundElement& sound = produced.element;
        json.beginObject();
        json.key("path").value(sound.path);
        if (produced.origin.role == SoundRole::Event) {
            json.key("id").value(std::int64_t{produced.origin.id});
            if (const auto name = job.names.find(produced.origin.id); name != job.names.end())
                json.key("exportName").value(name->second);
        } else {
            json.key("id").null();
        }
        json.key("format").value(containerOf(sound.fileType));
        json.key("channels").value(std::int64_t{sound.channels});
        json.key("bitsPerSample").value(std::int64_t{sound.bitsPerSample});
        json.key("sampleRate").value(std::int64_t{sound.sampleRate});
        json.key("sampleCount").value(std::int64_t{sound.sampleCount});
        if (!produced.note.empty())
            json.key("note").value(produced.note);
        json.key("written").value(sound.written != 0);
        json.endObject();
    }
    json.endArray();
}

// "movie.swf: 2 sounds: /a/movie_001.mp3, /a/movie_002.mp3"; sounds that could not be written
// are marked.
std::string summaryLine(const std::string& source, const std::vector<ProducedSound>& sounds) {
    std::string line = source + ": ";
    line += sounds.empty() ? "no sounds" : sounds.size() == 1 ? "1 sound" : std::to_string(sounds.size()) + " sounds";
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        line += i == 0 ? ": " : ", ";
        line += sounds[i].element.path;
        if (!sounds[i].element.written)
            line += " (not written)";
    }
    return line;
}

// The soundtrack and its cues: where each sound instance starts (seconds and main-timeline frame),
// where it was started, and how many times it loops.
void writeSoundtrack(JsonWriter& json, const JobResult& job) {
    const SoundtrackFacts soundtrack = job.soundtrack.value_or(SoundtrackFacts{});
    if (soundtrack.path.empty())
        json.key("path").null(); // none was written
    else
        json.key("path").value(soundtrack.path);
    json.key("sampleRate").value(std::int64_t{kSoundtrackRate});
    json.key("channels").value(std::int64_t{2});
    json.key("sampleCount").value(static_cast<std::int64_t>(soundtrack.sampleCount));
    json.key("cues").beginArray();
    for (const SoundCue& cue : soundtrack.cues) {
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
        json.key("script").value(cue.script);
        json.endObject();
    }
    json.endArray();
    json.key("notStarted").beginArray(); // event sounds no frame or script starts: buttons or keys may
    for (const std::uint16_t id : soundtrack.unplayed)
        json.value(std::int64_t{id});
    json.endArray();
    json.key("waitsPlayedOn").value(std::int64_t{soundtrack.waitsPlayedOn});
    json.key("scriptCallsNotUnderstood").value(static_cast<std::int64_t>(soundtrack.scriptCallsNotUnderstood));
    json.key("notUnderstood").beginArray();
    for (const std::string& name : soundtrack.notUnderstood)
        json.value(name);
    json.endArray();
    json.key("truncated").value(soundtrack.truncated);
}

// "movie.swf: soundtrack: movie_soundtrack.mp3 (01:20, 12 sounds placed); 3 sounds that no frame
// or script starts are not in it (buttons or keys may start them); played on past 1 stop that
// waits for a click; 2 script calls not understood (loadClip(), Tween())".
std::string soundtrackLine(const std::string& source, const JobResult& job) {
    const SoundtrackFacts soundtrack = job.soundtrack.value_or(SoundtrackFacts{});
    std::string line = source + ": soundtrack: " + soundtrack.path + " (" + formatLength(soundtrack.sampleCount, kSoundtrackRate) +
                       ", " + std::to_string(soundtrack.cues.size()) +
                       (soundtrack.cues.size() == 1 ? " sound placed)" : " sounds placed)");
    if (soundtrack.truncated)
        line += "; the movie places more sounds than a soundtrack holds: the first ones are in it";
    if (!soundtrack.unplayed.empty())
        line += "; " + std::to_string(soundtrack.unplayed.size()) + (soundtrack.unplayed.size() == 1 ? " sound" : " sounds") +
                " that no frame or script starts " + (soundtrack.unplayed.size() == 1 ? "is" : "are") +
                " not in it (buttons or keys may start them)";
    if (soundtrack.waitsPlayedOn > 0)
        line += "; played on past " + std::to_string(soundtrack.waitsPlayedOn) +
                (soundtrack.waitsPlayedOn == 1 ? " stop that waits" : " stops that wait") + " for a click";
    if (soundtrack.scriptCallsNotUnderstood > 0) {
        line += "; " + std::to_string(soundtrack.scriptCallsNotUnderstood) +
                (soundtrack.scriptCallsNotUnderstood == 1 ? " script call" : " script calls") + " not understood (";
        for (std::size_t i = 0; i < soundtrack.notUnderstood.size(); ++i)
            line += (i > 0 ? ", " : "") + soundtrack.notUnderstood[i];
        line += ")";
    }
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
        writeFailureJson(json, result.job.failure);
    } else {
        if (result.kind)
            json.key("kind").value(sourceKindName(*result.kind));
        const bool stopped = result.status == Status::Cancelled || result.status == Status::NotStarted;
        json.key("status").value(result.status == Status::Ok ? "ok" : stopped ? "cancelled" : "failure");
        if (result.status == Status::Failed)
            writeFailureJson(json, result.job.failure);
        if (options.command == Command::Soundtrack) {
            writeSoundtrack(json, result.job);
        } else {
            writeSounds(json, result.job);
            writeSkippedJson(json, result.job.skipped);
        }
        writeDamagedJson(json, result.job.damaged);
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
        printFailure(options, source, result.job.failure, out, err);
    } else if (result.status == Status::Ok) {
        if (options.command == Command::Soundtrack) {
            if (!options.quiet)
                out << soundtrackLine(source, result.job) << '\n';
        } else if (!options.quiet) {
            out << summaryLine(source, result.job.sounds) << '\n';
        }
        // Skipped sounds and damage passed over are said even when quiet: no sound goes missing
        // without a word.
        if (!result.job.skipped.empty())
            err << "tovarel-cli: " << source << ": " << skippedSummary(result.job.skipped) << '\n';
        for (const std::string& note : result.job.soundNotes())
            err << "tovarel-cli: " << source << ": " << note << '\n';
    } else if (result.status != Status::NotStarted) {
        err << "tovarel-cli: " << source << ": " << (result.status == Status::Cancelled ? "cancelled" : result.job.failure.text)
            << '\n';
    }
    if (!options.json && !result.job.damaged.empty() && result.status != Status::NotStarted)
        err << "tovarel-cli: " << source << ": " << damagedSummary(result.job.damaged) << '\n';
}

// Sources whose outputs could take each other's names (the same output folder, and the same
// root of their names, as "movie.swf", "movie_1.flv" and "movie_001_002.swf" have) are converted
// in list order by one job, so that every run names every file alike.
std::string nameGroup(const Source& of, const OutputPlace& place) {
    if (!place.base)
        return "alone\n" + of.path; // it fails before writing anything
    std::string folder(platform::folderPart(*place.base));
    if (folder.empty())
        folder = "./";
    // One folder by several names (a link, "..") is one folder.
    folder = platform::canonicalPath(folder).value_or(folder);
    return folder + "\n" + outputNameRoot(platform::fileNamePart(*place.base));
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
    // Where each source's outputs go, decided once, before the sources are grouped.
    std::vector<OutputPlace> places;
    places.reserve(sources.size());
    for (const Source& source : sources)
        places.push_back(decidePlace(options, source));
    std::vector<std::vector<std::size_t>> groups;
    {
        std::map<std::string, std::size_t> groupOf;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const auto [entry, added] = groupOf.try_emplace(nameGroup(sources[i], places[i]), groups.size());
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
                    result = convertSource(options, sources[index], places[index], members, progress);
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
