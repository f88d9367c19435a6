// The whole first load of a 70,560-byte correction-data source (read,
// decipher, parse) beside its budget of 1 ms and beside the same load with
// OpenSSL's EVP deciphering in place of the library's cipher; the first load
// in a fresh process; and the three steps alone.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "correction/aes.h"
#include "correction/correction_data.h"
#include "correction/correction_data_key.h"
#include "ratio.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kSourceSize = 70560;

// The sample's meta line and header, then its rows over and over, then one
// short line (skipped by the parser) to reach kSourceSize - 1 bytes, so that
// the padding adds one byte.
Bytes MakeText()
{
    std::ifstream sample(QV_SAMPLE_TEXT, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(sample, line);)
        lines.push_back(line + "\n");
    if (lines.size() < 3)
        throw std::runtime_error("no sample text at " QV_SAMPLE_TEXT);
    std::string text = lines[0] + lines[1];
    const size_t want = kSourceSize - 1;
    for (size_t i = 2;; i = i + 1 < lines.size() ? i + 1 : 2) {
        if (text.size() + lines[i].size() + 2 > want)
            break;
        text += lines[i];
    }
    text += std::string(want - text.size() - 1, '#') + "\n";
    return Bytes(text.begin(), text.end());
}

Bytes OpenSslCbc(bool encipher, const Bytes& in)
{
    const CorrectionDataKey k = BuildCorrectionDataKey();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(in.size() + 16);
    int n = 0, tail = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k.key.data(), k.iv.data(), encipher);
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

const Bytes& PlainText()
{
    static const Bytes text = MakeText();
    return text;
}

const Bytes& CipherText()
{
    static const Bytes cipher = [] {
        Bytes c = OpenSslCbc(true, PlainText());
        if (c.size() != kSourceSize)
            throw std::runtime_error("the source is not 70,560 bytes");
        return c;
    }();
    return cipher;
}

void RemoveSource();

// The source as a file in the current folder, written once and removed at
// exit. The name is a plain array, so that it outlives the exit handler.
const char* SourcePath()
{
    static char path[64];
    static const bool written = [] {
        std::snprintf(path, sizeof path, "correction_data_bench_%d", static_cast<int>(::getpid()));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(CipherText().data()),
                   static_cast<std::streamsize>(CipherText().size()));
        return std::atexit(RemoveSource) == 0;
    }();
    (void)written;
    return path;
}

void RemoveSource() { std::remove(SourcePath()); }

// A fresh store per iteration; its destruction is not timed.
template <class Load>
void Run(benchmark::State& state, Load load)
{
    for (auto _ : state) {
        auto store = QVCorrectionData::MakeUnloaded();
        if (!load(*store))
            state.SkipWithError("the source did not load");
        benchmark::DoNotOptimize(store->Contents(QVCorrectionData::List::kEmission2Deg).data());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

// The source file is written before the timing starts.
void BM_FirstLoad(benchmark::State& state)
{
    const std::string path = SourcePath();
    Run(state, [&](QVCorrectionData& d) { return d.LoadFrom(path); });
}

void BM_FirstLoadOpenSsl(benchmark::State& state)
{
    const std::string path = SourcePath();
    Run(state, [&](QVCorrectionData& d) {
        return d.ParseText(OpenSslCbc(false, QVCorrectionData::ReadSource(path)));
    });
}

// The load as a process's first: each iteration starts first_load (built
// beside this program), which loads the source once and prints the
// nanoseconds it took. Starting the process is not timed; its first touches
// of memory, code and the number reader's stream are.
void BM_FirstLoadFreshProcess(benchmark::State& state)
{
    std::string source = SourcePath();
    std::error_code error;
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "first_load")
            .string();
    char* argv[] = {program.data(), source.data(), nullptr};
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string printed;
        char buffer[64];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0 || printed.empty()) {
            state.SkipWithError("first_load failed");
            return;
        }
        state.SetIterationTime(std::stod(printed) * 1e-9);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSourceSize));
}

void BM_ReadSource(benchmark::State& state)
{
    const std::string path = SourcePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(QVCorrectionData::ReadSource(path).data());
}

void BM_Decipher(benchmark::State& state)
{
    const CorrectionDataKey k = BuildCorrectionDataKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(AesCbcDecryptToVector(CipherText(), k.key, k.iv.data()).IsOk());
}

void BM_Parse(benchmark::State& state)
{
    Run(state, [](QVCorrectionData& d) { return d.ParseText(PlainText()); });
}

// The budget of the first load: 1 ms of waiting, timed like the load.
void BM_Budget(benchmark::State& state)
{
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
}

BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Budget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLoadOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLoadFreshProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decipher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond);
// The whole first load within its budget of 1 ms.
QV_BENCH_RATIO("BM_FirstLoad", "BM_Budget", 1.0);

}  // namespace
