// Ten sequential requests to a local server through CurlHttpTransport: on one kept-alive
// connection from the shared pool versus on a new connection each.
#include <Support/CurlHttpTransport.h>

#include <benchmark/benchmark.h>

#include <string>

#include "LocalHttplibServer.h"

namespace {

// The chat endpoint's shortest reply, on a connection kept alive for the whole run.
LocalHttplibServer localServer()
{
    return LocalHttplibServer([](httplib::Server& server) {
        server.set_keep_alive_max_count(100000);
        server.set_tcp_nodelay(true);
        server.Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"choices":[{"message":{"content":"ok"}}]})", "application/json");
        });
    });
}

void tenSequentialRequests(benchmark::State& state, Support::CurlHttpTransport::ConnectionReuse reuse)
{
    const LocalHttplibServer server = localServer();
    {
        auto transport = Support::CurlHttpTransport::create({ .connectionReuse = reuse });
        const Support::HttpRequest request {
            .method = "POST",
            .url = *Support::Url::parse(server.url("/v1/chat/completions")),
            .headers = { { "Authorization", "Bearer bench" }, { "Content-Type", "application/json" } },
            .body = R"({"model":"gpt-4o-mini","messages":[]})",
            .timeout = std::chrono::seconds(5),
        };
        for (auto _ : state) {
            for (int i = 0; i < 10; ++i) {
                auto response = transport->perform(request, {});
                if (response.status != 200) {
                    state.SkipWithError("unexpected status");
                    break;
                }
                benchmark::DoNotOptimize(response.body.data());
            }
        }
        state.SetItemsProcessed(state.iterations() * 10);
    }
}

void BM_TenRequestsOnOneReusedConnection(benchmark::State& state)
{
    tenSequentialRequests(state, Support::CurlHttpTransport::ConnectionReuse::shared);
}

void BM_TenRequestsOnNewConnections(benchmark::State& state)
{
    tenSequentialRequests(state, Support::CurlHttpTransport::ConnectionReuse::none);
}

} // namespace

BENCHMARK(BM_TenRequestsOnOneReusedConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenRequestsOnNewConnections)->Unit(benchmark::kMicrosecond);
