// Ten sequential requests to a local server through CurlHttpTransport: on one kept-alive
// connection from the shared pool versus on a new connection each.
#include <Support/CurlHttpTransport.h>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

class LocalServer {
public:
    LocalServer()
    {
        server_.set_keep_alive_max_count(100000);
        server_.set_tcp_nodelay(true);
        server_.Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"choices":[{"message":{"content":"ok"}}]})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("cannot bind 127.0.0.1");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~LocalServer()
    {
        server_.stop();
        thread_.join();
    }

    Support::Url url() const
    {
        return *Support::Url::parse("http://127.0.0.1:" + std::to_string(port_) + "/v1/chat/completions");
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void tenSequentialRequests(benchmark::State& state, Support::CurlHttpTransport::ConnectionReuse reuse)
{
    LocalServer server;
    {
        auto transport = Support::CurlHttpTransport::create({ .connectionReuse = reuse });
        const Support::HttpRequest request {
            .method = "POST",
            .url = server.url(),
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
