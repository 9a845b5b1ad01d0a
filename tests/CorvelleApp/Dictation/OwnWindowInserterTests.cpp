#include "CorvelleApp/Dictation/OwnWindowInserter.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DictationCore/FakeFrontmostApplicationSource.h"
#include "Support/MainQueue.h"

using CorvelleApp::OwnWindowInserter;
using DictationCore::InsertionOutcome;

namespace {

constexpr pid_t ownProcess = 4242;

// The desktop's inserter and typer: what they were asked, and a fixed answer.
struct RecordingDesktop final : DictationCore::TextInserting, DictationCore::IncrementalTextTyping {
    InsertionOutcome insert(std::string_view text, std::function<void()>) override
    {
        inserted.emplace_back(text);
        return InsertionOutcome::inserted("org.gnome.TextEditor");
    }
    bool beginSession(const std::optional<std::string>&) override
    {
        ++sessions;
        return true;
    }
    bool typeText(std::string_view) override { return true; }
    void endSession() override { }

    std::vector<std::string> inserted;
    int sessions = 0;
};

struct Rig {
    explicit Rig(std::optional<pid_t> front, bool fieldTakesText = true)
    {
        frontmost->setFrontmost(DictationCore::FrontmostApplication { "app", front, "App", 7 });
        inserter = std::make_shared<OwnWindowInserter>(OwnWindowInserter::Services {
            .desktop = desktop,
            .frontmost = frontmost,
            .mainQueue = queue,
            .insertIntoFocused =
                [this, fieldTakesText](const std::string& text) {
                    EXPECT_EQ(std::this_thread::get_id(), uiThread) << "the control is written on the UI thread";
                    intoOwnField.push_back(text);
                    return fieldTakesText;
                },
            .ownProcess = ownProcess,
            .patience = std::chrono::milliseconds(300),
        });
    }

    // Inserts from a background thread while this thread plays the UI thread (draining the queue
    // while `serveUI`).
    InsertionOutcome insertFromBackground(const std::string& text, bool serveUI = true)
    {
        auto result = std::async(std::launch::async, [&] { return inserter->insert(text, nullptr); });
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (serveUI) {
                queue->drain();
            }
        }
        return result.get();
    }

    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::shared_ptr<DictationCore::FakeFrontmostApplicationSource> frontmost
        = std::make_shared<DictationCore::FakeFrontmostApplicationSource>();
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<OwnWindowInserter> inserter;
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> intoOwnField;
};

} // namespace

TEST(OwnWindowInserter, TextForOurOwnWindowGoesThroughTheUIThreadAndOtherAppsTextToTheDesktop)
{
    const struct {
        const char* name;
        std::optional<pid_t> front;
        bool fieldTakesText;
        InsertionOutcome::Kind outcome;
        bool desktopAsked;
        bool ownFieldAsked;
    } rows[] = {
        { "our editor has the caret", ownProcess, true, InsertionOutcome::Kind::inserted, false, true },
        { "our window without a field", ownProcess, false, InsertionOutcome::Kind::routedToNotepad, false, true },
        { "another application", ownProcess + 1, true, InsertionOutcome::Kind::inserted, true, false },
        { "a window without a process id", std::nullopt, true, InsertionOutcome::Kind::inserted, true, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.front, row.fieldTakesText);
        const auto outcome = rig.insertFromBackground("send the numbers");
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(rig.desktop->inserted.size(), row.desktopAsked ? 1U : 0U);
        EXPECT_EQ(rig.intoOwnField,
            row.ownFieldAsked ? std::vector<std::string> { "send the numbers" } : std::vector<std::string> {});
    }
}

TEST(OwnWindowInserter, ABusyUIThreadSendsTheTextToTheNotepadInsteadOfTypingItLate)
{
    Rig rig(ownProcess);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = rig.insertFromBackground("late words", false);
    EXPECT_EQ(outcome.kind, InsertionOutcome::Kind::routedToNotepad);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    // When the UI thread comes back, the text is not typed a second time.
    rig.queue->drain();
    EXPECT_TRUE(rig.intoOwnField.empty());
    EXPECT_TRUE(rig.desktop->inserted.empty());
}

TEST(OwnWindowInserter, NoTypingSessionStartsWhileOurWindowIsActive)
{
    for (const auto front : { std::optional<pid_t>(ownProcess), std::optional<pid_t>(ownProcess + 1) }) {
        Rig rig(front);
        CorvelleApp::OwnWindowAwareTyper typer(rig.desktop, rig.inserter);
        const bool ours = front == ownProcess;
        EXPECT_EQ(typer.beginSession("app"), !ours);
        EXPECT_EQ(rig.desktop->sessions, ours ? 0 : 1);
    }
}
