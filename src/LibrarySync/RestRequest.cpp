#include "LibrarySync/RestRequest.h"

#include <chrono>

namespace LibrarySync {

Support::HttpRequest restRequest(const Support::Url& url, std::string method, std::string_view apikey,
    std::string_view token, std::optional<std::string> body, std::optional<std::string> prefer)
{
    Support::HttpRequest request;
    request.method = std::move(method);
    request.url = url;
    request.timeout = std::chrono::seconds(30);
    // A page of rows, transcripts and notes included.
    request.maxResponseBodyBytes = 32 * 1024 * 1024;
    request.headers.add("apikey", std::string(apikey));
    request.headers.add("Authorization", "Bearer " + std::string(token));
    if (body)
        request.headers.add("Content-Type", "application/json");
    request.headers.add("Accept", "application/json");
    if (prefer)
        request.headers.add("Prefer", *prefer);
    if (body)
        request.body = std::move(*body);
    return request;
}

std::string quotedFilterValue(std::string_view value)
{
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back('"');
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

int sendForStatus(const Support::HttpTransport& transport, const Support::HttpRequest& request, std::stop_token stop,
    std::string* body)
{
    try {
        auto response = transport(request, stop);
        if (body)
            *body = std::move(response.body);
        return response.status;
    } catch (...) {
        return 0;
    }
}

} // namespace LibrarySync
