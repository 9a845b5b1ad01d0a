#include "GoogleKit/LoopbackCallbackParse.h"

#include <map>
#include <utility>
#include <vector>

#include "GoogleKit/GoogleAuthError.h"
#include "Support/Url.h"

namespace GoogleKit {

LoopbackOutcome LoopbackOutcome::makeCode(std::string code, std::string state)
{
    return { Kind::code, std::move(code), {}, std::move(state) };
}

LoopbackOutcome LoopbackOutcome::makeError(std::string error, std::string state)
{
    return { Kind::error, {}, std::move(error), std::move(state) };
}

LoopbackOutcome LoopbackOutcome::makeDenied(std::string state)
{
    return { Kind::denied, {}, {}, std::move(state) };
}

LoopbackOutcome LoopbackOutcome::makeNotCallback()
{
    return {};
}

namespace LoopbackCallbackParse {

namespace {

std::vector<std::string_view> splitOnSpaces(std::string_view line)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto end = std::min(line.find(' ', start), line.size());
        if (end > start)
            pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::optional<Support::Url> parseTarget(std::string_view target)
{
    if (target.starts_with('/'))
        return Support::Url::parse(std::string("http://127.0.0.1") + std::string(target));
    return Support::Url::parse(target);
}

} // namespace

LoopbackOutcome parse(std::string_view requestLine)
{
    const auto pieces = splitOnSpaces(requestLine);
    if (pieces.size() < 2 || pieces[0] != "GET")
        return LoopbackOutcome::makeNotCallback();
    const auto url = parseTarget(pieces[1]);
    if (!url || url->path() != "/callback")
        return LoopbackOutcome::makeNotCallback();

    std::map<std::string, std::string, std::less<>> first;
    for (const auto& item : url->queryItems())
        first.try_emplace(item.name, item.value.value_or(""));
    auto value = [&](std::string_view name) {
        const auto it = first.find(name);
        return it == first.end() ? std::string() : it->second;
    };

    const auto state = value("state");
    if (const auto error = value("error"); !error.empty())
        return error == "access_denied" ? LoopbackOutcome::makeDenied(state) : LoopbackOutcome::makeError(error, state);
    const auto code = value("code");
    if (!code.empty() && !state.empty())
        return LoopbackOutcome::makeCode(code, state);
    return LoopbackOutcome::makeError("missing_code");
}

std::string requireCode(const LoopbackOutcome& outcome, std::string_view expectedState)
{
    switch (outcome.kind) {
    case LoopbackOutcome::Kind::code:
        if (outcome.state != expectedState)
            throw GoogleAuthError::stateMismatch();
        return outcome.code;
    case LoopbackOutcome::Kind::error:
        throw GoogleAuthError::network(outcome.error);
    case LoopbackOutcome::Kind::denied:
        throw GoogleAuthError::denied();
    case LoopbackOutcome::Kind::notCallback:
        break;
    }
    throw GoogleAuthError::network("no_callback");
}

} // namespace LoopbackCallbackParse

namespace LoopbackReplies {

std::string page(std::string_view message)
{
    std::string text = "<!doctype html><html><head><meta charset=\"utf-8\"><title>voxlet</title></head><body "
                       "style=\"font-family:-apple-system,sans-serif;display:flex;align-items:center;justify-content:"
                       "center;height:100vh;margin:0;";
    text += "color:#444\"><p>";
    text += message;
    text += "</p></body></html>";
    return text;
}

const std::string& successPage()
{
    static const std::string text = page(successMessage);
    return text;
}

const std::string& failurePage()
{
    static const std::string text = page(failureMessage);
    return text;
}

std::string okResponse(std::string_view body)
{
    std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    text += "Content-Length: " + std::to_string(body.size());
    text += "\r\nConnection: close\r\n\r\n";
    text += body;
    return text;
}

LoopbackReply respond(const LoopbackOutcome& outcome, std::string_view expectedState)
{
    using Kind = LoopbackOutcome::Kind;
    const bool rightState = !outcome.state.empty() && outcome.state == expectedState;
    switch (outcome.kind) {
    case Kind::code:
        if (rightState)
            return { okResponse(successPage()), outcome };
        break;
    case Kind::error:
        if (outcome.error != "missing_code" && rightState)
            return { okResponse(failurePage()), outcome };
        break;
    case Kind::denied:
        if (rightState)
            return { okResponse(failurePage()), outcome };
        break;
    case Kind::notCallback:
        break;
    }
    return { notFound, std::nullopt };
}

} // namespace LoopbackReplies

} // namespace GoogleKit
