#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DictationCore/AXTextInserter.h"
#include "DictationCore/CGEventTyper.h"
#include "DictationCore/DictationDesktop.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/QtPasteboard.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Platform/X11GlobalKeySource.h"
#include "Platform/XTestKeyEventSynthesizer.h"
#include "Support/Executor.h"
#include "Support/Sleeper.h"

namespace DictationCoreTests {

// The desktop's accessibility tree as a field that refuses accessibility writes sees it (as
// many Electron and Java fields do): every read goes to the real tree, every write is refused,
// so the inserter has to paste.
class WriteRefusingAccessibilityTree final : public DictationCore::AccessibilityTree {
public:
    explicit WriteRefusingAccessibilityTree(std::shared_ptr<DictationCore::AccessibilityTree> tree)
        : tree_(std::move(tree))
    {
    }

    bool isTrusted() override { return tree_->isTrusted(); }
    std::shared_ptr<DictationCore::AccessibleElement> focusedElement() override
    {
        return wrap(tree_->focusedElement());
    }
    void setApplicationHint(pid_t processId, ApplicationHint hint) override
    {
        tree_->setApplicationHint(processId, hint);
    }
    Support::Subscription observeFocus(
        std::function<void(const std::shared_ptr<DictationCore::AccessibleElement>&)> listener) override
    {
        return tree_->observeFocus([listener = std::move(listener)](const auto& element) { listener(wrap(element)); });
    }
    Support::Subscription observeValue(
        const std::shared_ptr<DictationCore::AccessibleElement>& element, std::function<void()> listener) override
    {
        const auto* refusing = dynamic_cast<const Element*>(element.get());
        return tree_->observeValue(refusing != nullptr ? refusing->inner : element, std::move(listener));
    }

private:
    struct Element final : DictationCore::AccessibleElement {
        explicit Element(std::shared_ptr<DictationCore::AccessibleElement> element)
            : inner(std::move(element))
        {
        }
        void setMessagingTimeout(double seconds) override { inner->setMessagingTimeout(seconds); }
        std::optional<std::string> role() override { return inner->role(); }
        std::optional<std::string> subrole() override { return inner->subrole(); }
        std::optional<std::string> value() override { return inner->value(); }
        bool isValueSettable() override { return inner->isValueSettable(); }
        std::optional<Range> selectedRange() override { return inner->selectedRange(); }
        std::optional<std::size_t> characterCount() override { return inner->characterCount(); }
        bool setValue(std::string_view) override { return false; }
        bool setSelectedText(std::string_view) override { return false; }
        std::shared_ptr<DictationCore::AccessibleElement> parent() override { return wrap(inner->parent()); }
        std::vector<std::shared_ptr<DictationCore::AccessibleElement>> children() override
        {
            auto children = inner->children();
            for (auto& child : children) {
                child = wrap(child);
            }
            return children;
        }
        std::optional<pid_t> processId() override { return inner->processId(); }
        bool isSameElement(const DictationCore::AccessibleElement& other) const override
        {
            const auto* refusing = dynamic_cast<const Element*>(&other);
            return inner->isSameElement(refusing != nullptr ? *refusing->inner : other);
        }
        std::shared_ptr<DictationCore::AccessibleElement> inner;
    };

    static std::shared_ptr<DictationCore::AccessibleElement> wrap(
        std::shared_ptr<DictationCore::AccessibleElement> element)
    {
        return element ? std::make_shared<Element>(std::move(element)) : nullptr;
    }

    std::shared_ptr<DictationCore::AccessibilityTree> tree_;
};

// The dictation objects on the real X11 desktop of $DISPLAY (a private one started through
// scripts/test-services): AT-SPI, XTest, the X11 clipboard through Qt, the active window and the
// desktop-wide keys. The thread that builds it plays the UI thread: it owns the clipboard, so it
// must `pump()` while another application pastes from it (there is no clipboard manager), and
// `pump()` also runs what the inserter hands to the main queue (the clipboard restore).
struct X11DictationDesktop {
    X11DictationDesktop()
    {
        if (QCoreApplication::instance() == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            application = std::make_unique<QGuiApplication>(argc, argv);
        }
        pasteboard = std::make_shared<Platform::QtPasteboard>();
    }

    // An inserter on this desktop; with `Writes::refused` every accessibility write is refused,
    // so the text goes by paste.
    enum class Writes { accepted, refused };
    std::shared_ptr<DictationCore::AXTextInserter> inserter(Writes writes = Writes::accepted)
    {
        std::shared_ptr<DictationCore::AccessibilityTree> seen = tree;
        if (writes == Writes::refused) {
            seen = std::make_shared<WriteRefusingAccessibilityTree>(tree);
        }
        return std::make_shared<DictationCore::AXTextInserter>(DictationCore::AXTextInserter::Services { seen, keys,
            pasteboard, frontmost, globalKeys, diagnostics, clock, sleeper, mainQueue, background, executor });
    }

    std::shared_ptr<DictationCore::CGEventTyper> typer()
    {
        return std::make_shared<DictationCore::CGEventTyper>(
            DictationCore::CGEventTyper::Services { tree, keys, frontmost });
    }

    // Answers the clipboard requests of other applications and runs the main queue's work.
    void pump()
    {
        QCoreApplication::processEvents();
        mainQueue->drain();
    }

    // The element with the keyboard focus once it is a text field of the process `pid` (a window
    // registers with the accessibility bus a little after it shows). Null after `timeout`.
    std::shared_ptr<DictationCore::AccessibleElement> focusedFieldOf(
        pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::shared_ptr<DictationCore::AccessibleElement> field;
        const bool found = PlatformTests::waitUntil(
            [&] {
                const auto app = frontmost->frontmost();
                field = tree->focusedElement();
                const auto role = field ? field->role() : std::nullopt;
                return app && app->processId == pid && (role == "AXTextField" || role == "AXTextArea");
            },
            timeout, [this] { pump(); });
        return found ? field : nullptr;
    }

    // The fields of the last record of `event` ("insert", "verify"); empty when there is none.
    DictationCore::DiagnosticLog::Fields lastRecord(const std::string& event)
    {
        const auto records = diagnostics->all();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (it->first == event) {
                return it->second;
            }
        }
        return {};
    }

    int argc = 1;
    char name[24] = "X11DictationDesktop";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;

    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::SystemClock> clock = std::make_shared<Support::SystemClock>();
    std::shared_ptr<Support::SystemSleeper> sleeper = std::make_shared<Support::SystemSleeper>();
    std::shared_ptr<Support::SerialQueue> background
        = std::make_shared<Support::SerialQueue>("test.dictation.x11", clock);
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost
        = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
    std::shared_ptr<Platform::AtspiAccessibilityTree> tree
        = std::make_shared<Platform::AtspiAccessibilityTree>(mainQueue, frontmost);
    std::shared_ptr<Platform::XTestKeyEventSynthesizer> keys = std::make_shared<Platform::XTestKeyEventSynthesizer>();
    std::shared_ptr<Platform::X11GlobalKeySource> globalKeys
        = std::make_shared<Platform::X11GlobalKeySource>(mainQueue);
    std::shared_ptr<RecordingDiagnosticLog> diagnostics = std::make_shared<RecordingDiagnosticLog>();
    std::shared_ptr<Platform::QtPasteboard> pasteboard;
};

} // namespace DictationCoreTests
