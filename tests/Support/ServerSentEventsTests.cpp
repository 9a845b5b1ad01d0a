#include <Support/ServerSentEvents.h>

#include <gtest/gtest.h>

using Support::ServerSentEvents::dataPayload;
using Support::ServerSentEvents::LineSplitter;

namespace {

// Every line a splitter hands out for the chunks, the one from finish() last.
std::vector<std::string> split(const std::vector<std::string>& chunks)
{
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) {
        for (auto& line : splitter.feed(chunk)) {
            lines.push_back(std::move(line));
        }
    }
    if (auto last = splitter.finish()) {
        lines.push_back(std::move(*last));
    }
    return lines;
}

} // namespace

TEST(ServerSentEvents, SplitsChunksIntoWholeLines)
{
    struct Case {
        std::string name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        { "LF", { "data: a\ndata: b\n" }, { "data: a", "data: b" } },
        { "CRLF", { "data: a\r\ndata: b\r\n" }, { "data: a", "data: b" } },
        { "lone CR", { "a\rb\r" }, { "a", "b" } },
        { "line split across chunks", { "da", "ta: {\"x\"", ":1}\n" }, { "data: {\"x\":1}" } },
        { "CRLF split between chunks", { "a\r", "\nb\n" }, { "a", "b" } },
        { "CR then CR", { "a\r", "\r" }, { "a", "" } },
        { "empty lines kept", { "data: a\n\n\ndata: b\n\n" }, { "data: a", "", "", "data: b", "" } },
        { "final line without newline", { "data: a\n", "data: [DONE]" }, { "data: a", "data: [DONE]" } },
        { "nothing", {}, {} },
        { "empty chunks", { "", "a", "", "\n" }, { "a" } },
        { "one byte at a time", { "x", "\r", "\n", "y", "\n" }, { "x", "y" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.chunks), c.lines) << c.name;
    }
}

TEST(ServerSentEvents, FinishHandsOutOnlyAnUnterminatedLineAndEmptiesTheSplitter)
{
    LineSplitter splitter;
    EXPECT_EQ(splitter.feed("a\npartial"), (std::vector<std::string> { "a" }));
    EXPECT_EQ(splitter.finish(), "partial");
    EXPECT_EQ(splitter.finish(), std::nullopt);

    EXPECT_EQ(splitter.feed("b\r"), (std::vector<std::string> { "b" }));
    EXPECT_EQ(splitter.finish(), std::nullopt) << "the CR already ended the line";
}

TEST(ServerSentEvents, ReadsTheDataFieldTrimmedOfSpacesAndTabs)
{
    struct Case {
        std::string line;
        std::optional<std::string> payload;
    };
    const std::vector<Case> cases = {
        { "data: {\"choices\":[]}", "{\"choices\":[]}" },
        { "data:[DONE]", "[DONE]" },
        { "data: \t [DONE] \t", "[DONE]" },
        { "data:", "" },
        { "data:   ", "" },
        { "", std::nullopt },
        { ": keep-alive comment", std::nullopt },
        { "event: message", std::nullopt },
        { " data: x", std::nullopt },
        { "Data: x", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto payload = dataPayload(c.line);
        EXPECT_EQ(payload ? std::optional<std::string>(*payload) : std::nullopt, c.payload) << c.line;
    }
}
