#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Support/Http.h"

namespace LibrarySync {

// One request to the backend's REST tables: the headers "apikey", "Authorization" ("Bearer " and
// the token), then "Content-Type" (with a body) and "Accept" as "application/json", then "Prefer"
// when given; 30 seconds for the whole exchange; redirects not followed.
Support::HttpRequest restRequest(const Support::Url& url, std::string method, std::string_view apikey,
    std::string_view token, std::optional<std::string> body, std::optional<std::string> prefer);

// A value inside a filter expression, double-quoted with a backslash before `"` and `\`, so that no
// character of it (a comma, a parenthesis, a dot) changes what the filter means.
std::string quotedFilterValue(std::string_view value);

// What a request came to: the status, or 0 when the transport failed (the error is dropped).
int sendForStatus(const Support::HttpTransport& transport, const Support::HttpRequest& request, std::stop_token stop,
    std::string* body = nullptr);

} // namespace LibrarySync
