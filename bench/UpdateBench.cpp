// The self-updater's download of a 200 MB artifact from a local server: streamed to a private
// file with its size and SHA-256 taken as the bytes arrive (UpdateInstaller::download), beside
// the floor that does the same work bare in the same run: libcurl's write callback writes each
// piece to the file and feeds it to OpenSSL's SHA-256 in the same pass, the digest compared at
// the end. Goals: within 1.2x of the floor in time, and under 16 MB of peak memory added by the
// download (the artifact is never held whole).
//
// Both write to the same folder (TMPDIR, else /tmp); the server runs in this process and sends
// from memory that is resident before anything is measured.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "CorvelleApp/Updates/UpdateInstaller.h"
#include "CorvelleApp/Updates/UpdateSignature.h"
#include "FailingRuns.h"
#include "LocalHttplibServer.h"
#include "MedianCollector.h"
#include "Support/CurlHttpTransport.h"

namespace {

constexpr std::size_t artifactSize = 200u * 1024 * 1024;

// Peak resident memory since the last reset, and the resident memory now, in bytes.
std::size_t statusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stoull(line.substr(std::string_view(name).size())) * 1024;
        }
    }
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The artifact's bytes (incompressible, made once) served by a local server.
class ArtifactServer {
public:
    ArtifactServer()
        : bytes_(artifactSize, '\0')
    {
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i + 8 <= bytes_.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(bytes_.data() + i, &state, 8);
        }
        CorvelleApp::UpdateSignature::Sha256 hash;
        hash.update(bytes_);
        sha256_ = hash.hex();

        server_.emplace([this](httplib::Server& server) {
            server.Get("/artifact.tar", [this](const httplib::Request&, httplib::Response& response) {
                response.set_content_provider(bytes_.size(), "application/octet-stream",
                    [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        return sink.write(bytes_.data() + offset, std::min<std::size_t>(length, 256 * 1024));
                    });
            });
        });
    }

    std::string url() const { return server_->url("/artifact.tar"); }
    const std::string& sha256() const { return sha256_; }

private:
    std::string bytes_;
    std::string sha256_;
    std::optional<LocalHttplibServer> server_;
};

ArtifactServer& server()
{
    static ArtifactServer instance;
    return instance;
}

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "update-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        return std::filesystem::path(pattern);
    }();
    return path;
}

// Times `download` (into `file`, removed before each iteration) and keeps the most resident
// memory it added; `download` answers an error text, empty on success.
void measureDownloads(
    benchmark::State& state, const std::filesystem::path& file, const std::function<std::string()>& download)
{
    std::size_t peakAdded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        resetPeakMemory();
        const std::size_t before = statusField("VmRSS:");
        state.ResumeTiming();
        const std::string failure = download();
        state.PauseTiming();
        peakAdded = std::max(peakAdded, statusField("VmHWM:") - before);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
        }
        state.ResumeTiming();
    }
    state.counters["peak_added_MB"] = static_cast<double>(peakAdded) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * artifactSize));
}

void BM_UpdateDownload(benchmark::State& state)
{
    const auto url = *Support::Url::parse(server().url());
    const auto transport = Support::CurlHttpTransport::create();
    const auto file = folder() / "artifact";
    measureDownloads(state, file, [&] {
        const int failure = CorvelleApp::UpdateInstaller::download(
            transport->streamingTransport(), url, artifactSize, server().sha256(), file, {});
        return failure == 0 ? std::string() : "download failed with " + std::to_string(failure);
    });
}

// Where the floor's callback writes and what it hashes.
struct FloorSink {
    int fd = -1;
    EVP_MD_CTX* digest = nullptr;
};

std::size_t writeAndHash(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& sink = *static_cast<FloorSink*>(user);
    const std::size_t length = size * count;
    if (EVP_DigestUpdate(sink.digest, data, length) != 1) {
        return 0;
    }
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(sink.fd, data + written, length - written);
        if (n <= 0) {
            return 0;
        }
        written += static_cast<std::size_t>(n);
    }
    return length;
}

std::string hex(const unsigned char* bytes, unsigned int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

// A bare libcurl transfer to disk with OpenSSL's SHA-256 taken in the write callback.
void BM_FloorCurlHashingAsItWrites(benchmark::State& state)
{
    const auto file = folder() / "artifact-floor";
    CURL* easy = curl_easy_init();
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    FloorSink sink { -1, digest };
    curl_easy_setopt(easy, CURLOPT_URL, server().url().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeAndHash);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    measureDownloads(state, file, [&] {
        sink.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EVP_DigestInit_ex(digest, EVP_sha256(), nullptr);
        const CURLcode result = curl_easy_perform(easy);
        const bool closed = ::close(sink.fd) == 0;
        unsigned char bytes[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        const bool hashed = EVP_DigestFinal_ex(digest, bytes, &length) == 1;
        return result == CURLE_OK && closed && hashed && server().sha256() == hex(bytes, length)
            ? std::string()
            : "floor download or hash failed";
    });
    EVP_MD_CTX_free(digest);
    curl_easy_cleanup(easy);
}

} // namespace

BENCHMARK(BM_UpdateDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FloorCurlHashingAsItWrites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Repetitions of both sides interleaved at random, so that both meet the same machine load.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    server(); // the artifact made and resident before the first measurement
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.medians.find("BM_UpdateDownload");
    const auto floor = reporter.medians.find("BM_FloorCurlHashingAsItWrites");
    if (ours != reporter.medians.end() && floor != reporter.medians.end()) {
        const double ratio = ours->second / floor->second;
        std::printf("\nmedian: download and verify %.1f ms, floor %.1f ms, ratio %.2fx%s\n", ours->second,
            floor->second, ratio, ratio <= 1.2 ? "" : "  (over 1.2x)");
    }
    std::error_code error;
    std::filesystem::remove_all(folder(), error);
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}
