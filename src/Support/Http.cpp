#include <Support/Http.h>

#include <algorithm>

namespace Support {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : fields_(fields)
{
}

void HttpHeaders::add(std::string name, std::string value)
{
    fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(std::string name, std::string value)
{
    auto first = std::find_if(
        fields_.begin(), fields_.end(), [&](const Field& field) { return equalsIgnoringAsciiCase(field.first, name); });
    if (first == fields_.end()) {
        add(std::move(name), std::move(value));
        return;
    }
    const auto index = first - fields_.begin();
    fields_.erase(std::remove_if(first + 1, fields_.end(),
                      [&](const Field& field) { return equalsIgnoringAsciiCase(field.first, name); }),
        fields_.end());
    fields_[index] = Field(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name)
{
    std::erase_if(fields_, [&](const Field& field) { return equalsIgnoringAsciiCase(field.first, name); });
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const
{
    for (const auto& field : fields_) {
        if (equalsIgnoringAsciiCase(field.first, name)) {
            return field.second;
        }
    }
    return std::nullopt;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const
{
    std::vector<std::string> result;
    for (const auto& field : fields_) {
        if (equalsIgnoringAsciiCase(field.first, name)) {
            result.push_back(field.second);
        }
    }
    return result;
}

bool HttpHeaders::contains(std::string_view name) const
{
    return value(name).has_value();
}

HttpError::HttpError(int code)
    : HttpError(code, describe(code))
{
}

HttpError::HttpError(int code, std::string description)
    : code_(code)
    , description_(std::move(description))
{
}

std::string HttpError::describe(int code)
{
    switch (code) {
    case HttpErrorCode::cancelled:
        return "The request was cancelled.";
    case HttpErrorCode::badURL:
        return "The address is not a valid URL.";
    case HttpErrorCode::timedOut:
        return "The request timed out.";
    case HttpErrorCode::unsupportedURL:
        return "The address uses an unsupported scheme.";
    case HttpErrorCode::cannotFindHost:
        return "A server with the specified host name could not be found.";
    case HttpErrorCode::cannotConnectToHost:
        return "Could not connect to the server.";
    case HttpErrorCode::networkConnectionLost:
        return "The network connection was lost.";
    case HttpErrorCode::httpTooManyRedirects:
        return "There were too many redirects.";
    case HttpErrorCode::notConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case HttpErrorCode::badServerResponse:
        return "The server returned a bad response.";
    case HttpErrorCode::dataLengthExceedsMaximum:
        return "The reply was larger than allowed.";
    case HttpErrorCode::secureConnectionFailed:
        return "A TLS error caused the secure connection to fail.";
    default:
        return "An unknown network error occurred.";
    }
}

} // namespace Support
