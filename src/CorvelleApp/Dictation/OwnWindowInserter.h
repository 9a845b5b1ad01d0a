#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/TextInserting.h"

namespace DictationCore {
class FrontmostApplicationSource;
}
namespace Support {
class MainQueue;
}

namespace CorvelleApp {

// Text for a window of this process (the notepad's editor, with the caret in it) goes into the
// focused text control through Qt's own input on the UI thread, and never through the
// accessibility bus: this process answers that bus on its UI thread, so a call into its own
// window from there could only wait for itself. Text for any other application goes to the
// desktop inserter. Called on a background thread, never on the UI thread, which it waits for.
class OwnWindowInserter final : public DictationCore::TextInserting {
public:
    struct Services {
        std::shared_ptr<DictationCore::TextInserting> desktop;
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Puts the text into the focused text control at its caret; false when none takes text.
        // Runs on the UI thread.
        std::function<bool(const std::string& text)> insertIntoFocused = insertIntoFocusedQtControl;
        pid_t ownProcess = currentProcess();
        // How long the UI thread may take before the text goes to the notepad instead.
        std::chrono::milliseconds patience = std::chrono::seconds(2);
    };

    explicit OwnWindowInserter(Services services);

    DictationCore::InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override;

    // Whether the active window is one of this process's.
    bool ownWindowIsActive() const;

    // Qt's focus object, sent the text as a committed input-method string; false without a
    // focused control that takes input. UI thread.
    static bool insertIntoFocusedQtControl(const std::string& text);
    static pid_t currentProcess();

private:
    Services services_;
};

// The progressive typer with the same rule: while a window of this process is active no typing
// session starts (the whole text then goes through the inserter above), so that nothing reads
// this process's accessibility tree; otherwise the desktop's typer does the work.
class OwnWindowAwareTyper final : public DictationCore::IncrementalTextTyping {
public:
    OwnWindowAwareTyper(
        std::shared_ptr<DictationCore::IncrementalTextTyping> desktop, std::shared_ptr<OwnWindowInserter> own);

    bool beginSession(const std::optional<std::string>& expectedBundleID) override;
    bool typeText(std::string_view text) override { return desktop_->typeText(text); }
    void endSession() override { desktop_->endSession(); }
    bool typesLineBreaks() override { return desktop_->typesLineBreaks(); }
    bool sessionFieldIsPrivate() override { return desktop_->sessionFieldIsPrivate(); }
    DictationCore::TypingStop lastStop() override { return desktop_->lastStop(); }
    std::optional<std::string> missingCharacter() override { return desktop_->missingCharacter(); }

private:
    std::shared_ptr<DictationCore::IncrementalTextTyping> desktop_;
    std::shared_ptr<OwnWindowInserter> own_;
};

} // namespace CorvelleApp
