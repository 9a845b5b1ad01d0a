#include "CallCapture/AudioProcessScanner.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "Support/Log.h"

using namespace CallCapture;
using Direction = AudioClientStream::Direction;

namespace {

AudioClientStream stream(Direction direction, std::uint32_t pid, std::string binary, std::string name = {},
    std::string id = {}, bool corked = false, bool onMonitor = false)
{
    AudioClientStream result;
    result.direction = direction;
    result.processID = pid;
    result.processBinary = std::move(binary);
    result.applicationName = std::move(name);
    result.applicationID = std::move(id);
    result.corked = corked;
    result.onMonitor = onMonitor;
    return result;
}

class ScriptedListing final : public AudioClientListing {
public:
    std::vector<AudioClientStream> streams() override
    {
        if (failing) {
            throw std::runtime_error("server gone");
        }
        return listed;
    }

    bool failing = false;
    std::vector<AudioClientStream> listed;
};

} // namespace

TEST(AudioProcessScanner, FoldsStreamsIntoOneProcessEachAndTellsWhoUsesAMicrophone)
{
    constexpr std::uint32_t self = 42;
    const std::vector<AudioClientStream> streams {
        stream(Direction::record, 100, "zoom", "Zoom"),
        stream(Direction::playback, 100, "zoom", "Zoom"),
        stream(Direction::record, 200, "parec", "parec", {}, false, true),
        stream(Direction::record, 300, "firefox", "Firefox", {}, true),
        stream(Direction::playback, 400, "", "Chromium", "com.slack.Slack"),
        stream(Direction::record, self, "CorvelleTests", "Corvelle"),
        stream(Direction::playback, 500, "", "", ""),
        stream(Direction::playback, 600, "slack"),
        stream(Direction::record, 600, "", "Chromium"),
    };
    const auto processes = AudioProcessScanner::processes(streams, self);

    struct Expected {
        std::uint32_t objectID;
        std::string bundleID;
        bool micActive;
    };
    const std::vector<Expected> expected {
        { 100, "zoom", true },
        // Recording the speaker's monitor is not using a microphone.
        { 200, "parec", false },
        // Nor is a corked record stream.
        { 300, "firefox", false },
        { 400, "com.slack.Slack", false },
        { 600, "slack", true },
    };
    ASSERT_EQ(processes.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(processes[n].objectID, expected[n].objectID) << n;
        EXPECT_EQ(processes[n].bundleID, expected[n].bundleID) << n;
        EXPECT_EQ(processes[n].micActive, expected[n].micActive) << n;
    }
    // Identifiers missing from one stream of a process are taken from another.
    EXPECT_EQ(processes[4].applicationName, "Chromium");
}

TEST(AudioProcessScanner, LogsARunOfFailedScansOnceAndReturnsNothing)
{
    auto listing = std::make_shared<ScriptedListing>();
    listing->listed = { stream(Direction::record, 100, "zoom") };
    AudioProcessScanner scanner(listing, 1);
    Support::Log::Capture log;
    const std::string line = "AudioProcessScanner: failed to read process object list";

    listing->failing = true;
    EXPECT_TRUE(scanner.scan().empty());
    EXPECT_TRUE(scanner.scan().empty());
    EXPECT_EQ(log.count(line), 1u);

    listing->failing = false;
    EXPECT_EQ(scanner.scan().size(), 1u);
    listing->failing = true;
    EXPECT_TRUE(scanner.scan().empty());
    EXPECT_EQ(log.count(line), 2u);
}
