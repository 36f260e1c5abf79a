// Speed of loading SWF movies: the probe (header only) and the full load of large plain, zlib and
// LZMA movies. Throughput is reported as bytes of image per second.
//
// The movies (TOVAREL_BENCH_MB megabytes of image each, 64 by default) are made on first use and
// kept in bench-data/ under the working folder, since compressing them takes a while.
#include "bench/large_movie.h"
#include "engine/source_jobs.h"
#include "swf/swf_image.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace tovarel;
using namespace tovarel::testing;

std::size_t imageMegabytes() {
    const char* value = std::getenv("TOVAREL_BENCH_MB");
    const long megabytes = value ? std::strtol(value, nullptr, 10) : 64;
    return static_cast<std::size_t>(megabytes > 0 ? megabytes : 64);
}

const std::string& moviePath(SwfCompression compression) {
    static std::string paths[3];
    std::string& path = paths[static_cast<int>(compression)];
    if (!path.empty())
        return path;
    static const char* names[] = {"plain", "zlib", "lzma"};
    const std::size_t megabytes = imageMegabytes();
    std::filesystem::create_directories("bench-data");
    path = "bench-data/large-" + std::to_string(megabytes) + "mb-" + names[static_cast<int>(compression)] + ".swf";
    if (!std::filesystem::exists(path))
        writeFile(path, bench::largeMp3StreamMovie(megabytes << 20).build(compression));
    return path;
}

void loadMovie(benchmark::State& state, SwfCompression compression) {
    const std::string& path = moviePath(compression);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        SwfImage swf;
        if (!swf.load(path, false)) {
            state.SkipWithError("load failed");
            return;
        }
        bytes += swf.length();
        benchmark::DoNotOptimize(swf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void probeMovie(benchmark::State& state, SwfCompression compression) {
    const std::string& path = moviePath(compression);
    for (auto _ : state) {
        Failure failure;
        const auto facts = probeSource(path, SourceKind::Swf, failure);
        if (!facts) {
            state.SkipWithError("probe failed");
            return;
        }
        benchmark::DoNotOptimize(facts->movie);
    }
}

BENCHMARK_CAPTURE(loadMovie, plain, SwfCompression::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMovie, zlib, SwfCompression::Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMovie, lzma, SwfCompression::Lzma)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeMovie, plain, SwfCompression::None)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(probeMovie, zlib, SwfCompression::Zlib)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(probeMovie, lzma, SwfCompression::Lzma)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
