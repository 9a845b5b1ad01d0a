// Ten sequential requests over TLS to a local https peer on 127.0.0.1 (a certificate made for
// this run, trusted through the transport's file of trusted certificates): through
// CurlHttpTransport on one kept-alive connection from its pool and on a new connection each,
// beside bare libcurl doing the same (one easy handle kept for all ten, and a new handle with a
// new connection for each), the floors.
//
// Every iteration runs the four cases in turn, so they share whatever the machine's load is at
// the time; each case's median over the iterations is reported (microseconds per ten requests):
//   reused_us, new_us             the transport, with and without reuse
//   bare_reused_us, bare_new_us   bare libcurl, with and without reuse
//   reuse_speedup                 new_us / reused_us (the goal: at least 2)
//   x_floor_reused, x_floor_new   each transport case over its bare libcurl floor
#include <Support/CurlHttpTransport.h>
#include <Support/LocalHttpServer.h>
#include <Support/TestCertificate.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FailingRuns.h"
#include "LocalHttplibServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int requestsPerIteration = 10;
constexpr const char* requestBody = R"({"model":"gpt-4o-mini","messages":[]})";
constexpr const char* replyBody = R"({"choices":[{"message":{"content":"ok"}}]})";

// The chat endpoint's shortest reply over https, with connections kept alive for the run.
struct Peer {
    TestPeers::TestCertificate certificate = TestPeers::TestCertificate::selfSigned({ "IP:127.0.0.1" });
    std::filesystem::path trustedFile;
    LocalHttplibServer server { TestPeers::makeHttpsServer(certificate), [](httplib::Server& server) {
                                   server.set_keep_alive_max_count(100000);
                                   server.set_tcp_nodelay(true);
                                   server.Post("/v1/chat/completions",
                                       [](const httplib::Request&, httplib::Response& response) {
                                           response.set_content(replyBody, "application/json");
                                       });
                               } };

    Peer()
    {
        trustedFile
            = std::filesystem::temp_directory_path() / ("corvelle-http-bench-" + std::to_string(::getpid()) + ".pem");
        certificate.writeCertificate(trustedFile);
    }
    ~Peer() { std::filesystem::remove(trustedFile); }
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <class Work> double microsecondsOf(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Ten requests through the transport; false when one failed or did not answer 200.
bool tenThroughTransport(const Support::CurlHttpTransport& transport, const Support::HttpRequest& request)
{
    for (int i = 0; i < requestsPerIteration; ++i) {
        const auto response = transport.perform(request, {});
        if (response.status != 200 || response.body != replyBody) {
            return false;
        }
    }
    return true;
}

std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* into)
{
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// Bare libcurl: the same request with the same verification, on `easy` (kept, so its connection
// is reused) or on a new handle per request whose connection is closed after it.
class BareCurl {
public:
    BareCurl(std::string url, const std::filesystem::path& trustedFile)
        : url_(std::move(url))
        , trustedFile_(trustedFile.string())
    {
        headers_ = curl_slist_append(headers_, "Authorization: Bearer bench");
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        headers_ = curl_slist_append(headers_, "Expect:");
        kept_ = curl_easy_init();
        configure(kept_, false);
    }
    ~BareCurl()
    {
        curl_easy_cleanup(kept_);
        curl_slist_free_all(headers_);
    }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    bool tenReused()
    {
        return ten([this](auto&& send) { return send(kept_); });
    }
    bool tenNew()
    {
        return ten([this](auto&& send) {
            CURL* easy = curl_easy_init();
            configure(easy, true);
            const bool sent = send(easy);
            curl_easy_cleanup(easy);
            return sent;
        });
    }

private:
    void configure(CURL* easy, bool forbidReuse)
    {
        curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CAINFO, trustedFile_.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendReply);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply_);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, forbidReuse ? 1L : 0L);
    }

    template <class Each> bool ten(Each each)
    {
        for (int i = 0; i < requestsPerIteration; ++i) {
            const bool sent = each([this](CURL* easy) {
                reply_.clear();
                long status = 0;
                return curl_easy_perform(easy) == CURLE_OK
                    && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200
                    && reply_ == replyBody;
            });
            if (!sent) {
                return false;
            }
        }
        return true;
    }

    std::string url_;
    std::string trustedFile_;
    curl_slist* headers_ = nullptr;
    CURL* kept_ = nullptr;
    std::string reply_;
};

void BM_TenHttpsRequests(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const Peer peer;
    const auto url = peer.server.url("/v1/chat/completions");
    using Reuse = Support::CurlHttpTransport::ConnectionReuse;
    auto reused = Support::CurlHttpTransport::create(
        { .connectionReuse = Reuse::shared, .extraTrustedCertificates = peer.trustedFile });
    auto fresh = Support::CurlHttpTransport::create(
        { .connectionReuse = Reuse::none, .extraTrustedCertificates = peer.trustedFile });
    const Support::HttpRequest request {
        .method = "POST",
        .url = *Support::Url::parse(url),
        .headers = { { "Authorization", "Bearer bench" }, { "Content-Type", "application/json" } },
        .body = requestBody,
        .timeout = std::chrono::seconds(5),
    };
    BareCurl bare(url, peer.trustedFile);
    std::vector<double> reusedTimes, newTimes, bareReusedTimes, bareNewTimes;
    for (auto _ : state) {
        bool answered = true;
        reusedTimes.push_back(microsecondsOf([&] { answered &= tenThroughTransport(*reused, request); }));
        newTimes.push_back(microsecondsOf([&] { answered &= tenThroughTransport(*fresh, request); }));
        bareReusedTimes.push_back(microsecondsOf([&] { answered &= bare.tenReused(); }));
        bareNewTimes.push_back(microsecondsOf([&] { answered &= bare.tenNew(); }));
        if (!answered) {
            state.SkipWithError("a request failed or came back wrong");
            break;
        }
    }
    const double reusedMedian = median(reusedTimes);
    const double newMedian = median(newTimes);
    const double bareReusedMedian = median(bareReusedTimes);
    const double bareNewMedian = median(bareNewTimes);
    state.counters["reused_us"] = reusedMedian;
    state.counters["new_us"] = newMedian;
    state.counters["bare_reused_us"] = bareReusedMedian;
    state.counters["bare_new_us"] = bareNewMedian;
    if (reusedMedian > 0 && bareReusedMedian > 0 && bareNewMedian > 0) {
        state.counters["reuse_speedup"] = newMedian / reusedMedian;
        state.counters["x_floor_reused"] = reusedMedian / bareReusedMedian;
        state.counters["x_floor_new"] = newMedian / bareNewMedian;
    }
    reused.reset();
    fresh.reset();
    curl_global_cleanup();
}

} // namespace

BENCHMARK(BM_TenHttpsRequests)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
