#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "DictationCore/AccessibilityTree.h"
#include "Platform/AtspiCallBatch.h"
#include "Platform/AtspiReference.h"
#include "Platform/AtspiRoles.h"
#include "Platform/AtspiThread.h"

namespace Platform {

// One element of another application's tree, as AtspiAccessibilityTree hands it out: its
// application's bus name and its object path, asked by plain method calls on the AT-SPI thread's
// connection (AtspiThread), each bounded by the element's messaging timeout.
//
// What an element cannot change is asked once and kept: its role, its interfaces, its
// application's toolkit and process. What a write reads first (the value, the selection) can be
// read along with the focus check (`lookForFocus` with Use::write) and then answers the
// attribute read and the write that follow at once.
class AtspiElement final : public DictationCore::AccessibleElement {
public:
    static constexpr double defaultTimeoutSeconds = 0.25;

    explicit AtspiElement(AtspiReference object)
        : object_(std::move(object))
        , key_(object_.key())
    {
    }

    // The process behind an element's application (asked of the bus once per bus name). On the
    // AT-SPI thread.
    static std::optional<pid_t> processOf(const AtspiReference& object);

    // The element's application bus name and object path: the same for every handle of it.
    const std::string& key() const { return key_; }
    const AtspiReference& reference() const { return object_; }

    void setMessagingTimeout(double seconds) override { timeout_ = seconds; }
    std::optional<std::string> role() override;
    std::optional<std::string> subrole() override;
    std::optional<std::string> value() override;
    bool isValueSettable() override;
    Attributes attributes() override;
    std::optional<Range> selectedRange() override;
    std::optional<std::size_t> characterCount() override;
    std::optional<std::string> text(std::size_t location, std::size_t length) override;
    bool setValue(std::string_view text) override;
    bool setSelectedText(std::string_view text) override;
    SelectedTextWrite writeSelectedText(std::string_view text) override;
    SelectedTextWrite writeText(std::string_view text, const InsertionPoint& point) override;
    std::shared_ptr<DictationCore::AccessibleElement> parent() override;
    std::vector<std::shared_ptr<DictationCore::AccessibleElement>> children() override;
    bool isSameElement(const DictationCore::AccessibleElement& other) const override;
    std::optional<pid_t> processId() override;

    // An element's states as AT-SPI sends them: bit n is state n.
    using StateBits = AtspiStateBits;

    // What the focus lookup asks of an element: its states only, or also what a write into it
    // reads first (its value and selection), kept for the reads that follow at once.
    enum class Use { read, write };

    // What one look at an element read: its states, and with Use::write for an element with
    // text, its value and its selection (or the caret as an empty range) in the toolkit's units.
    struct Look {
        std::optional<StateBits> states;
        std::optional<std::string> value;
        std::optional<std::pair<long, long>> selection;
    };

    // What one look at the remembered element found, for the focus check.
    struct FocusLook {
        Look look;
        std::optional<pid_t> process;
        Attributes attributes;
    };

    // On the AT-SPI thread: one round trip, whatever `use` asks for.
    FocusLook lookForFocus(Use use);
    // The role as a look has read it, asking nothing of the application: absent when no look was
    // answered yet. On the AT-SPI thread.
    std::optional<AtspiRole> roleAsRead() const { return rawRole_; }
    // Keeps what a look for a write read, for the reads that follow at once. Any thread.
    void keepForWrite(FocusLook&& look);

    // Whether the element that had the focus last still has it, in the active application, from
    // the states and process just read (absent: unanswered) and whether that process still runs.
    // An application busy with the keys just typed into it can leave a read unanswered within
    // the timeout; such a read keeps the element only while its process is alive and is the
    // active window's (a focus-out event would have told of a move within it). An unanswered
    // read of an element of a process that has gone, that is not in front, or that cannot be
    // told, means the focus moved.
    static bool stillFocused(std::optional<StateBits> states, std::optional<pid_t> process,
        std::optional<pid_t> activeProcess, bool processAlive);
    // Whether the process runs (a zombie that has exited does not). Any thread.
    static bool isProcessAlive(pid_t process);

    // How the toolkit counts text offsets (and the length of InsertText): GTK in code points (the
    // length in UTF-8 bytes), Qt in UTF-16 units (the length too), LibreOffice in UTF-16 units
    // with the length in UTF-8 bytes.
    enum class TextUnit { codePoint, utf16, utf16WithByteLengths };

private:
    template <class Work> auto run(Work work) -> decltype(work())
    {
        return AtspiThread::shared().call([this, &work] {
            AtspiThread::setCallTimeout(timeout_);
            return work();
        });
    }

    // On the AT-SPI thread from here on.

    // The bound of a call made on its own, as AtspiThread::callTimeoutFor gives it.
    int singleCallTimeout();
    // An element's role does not change: it is asked once.
    std::optional<AtspiRole> rawRole();

    // The element's states (and its role, the first time), with Use::write also its value and
    // selection: all in one round trip.
    Look lookAt(Use use);

    struct ValueAndSelection {
        AtspiCallBatch::Call value = AtspiCallBatch::none;
        AtspiCallBatch::Call selections = AtspiCallBatch::none;
        AtspiCallBatch::Call selection = AtspiCallBatch::none;
        AtspiCallBatch::Call caret = AtspiCallBatch::none;
    };
    static ValueAndSelection queueValueAndSelection(AtspiCallBatch& batch);
    // The toolkit's name and the application's, asked together: what tells the text unit.
    struct ToolkitCalls {
        AtspiCallBatch::Call toolkit = AtspiCallBatch::none;
        AtspiCallBatch::Call application = AtspiCallBatch::none;
    };
    static ToolkitCalls queueToolkit(AtspiCallBatch& batch);
    // Queues the toolkit's name when it is not known yet; afterwards, learns it from the answer.
    ToolkitCalls queueToolkitIfUnknown(AtspiCallBatch& batch);
    void learnToolkitFrom(const AtspiCallBatch& batch, const ToolkitCalls& calls);
    // Whether offsets need the text to become code points (not known yet counts as needing it).
    bool offsetsNeedText();
    // The first selection when there is a non-empty one, else the caret as an empty range.
    static std::optional<std::pair<long, long>> selectionFrom(
        const AtspiCallBatch& batch, const ValueAndSelection& calls);

    // The interfaces that matter here, once asked.
    struct Interfaces {
        bool text = false;
        bool editableText = false;
    };
    void learnInterfacesFrom(const AtspiCallBatch& batch, AtspiCallBatch::Call call);
    // Asked once, when no look has read them yet; absent while unanswered.
    std::optional<Interfaces> interfaces();
    bool hasTextInterface();
    bool hasEditableTextInterface();

    Attributes attributesFrom(const Look& look);
    static std::optional<std::string> mappedRole(AtspiRole role, std::optional<StateBits> states);
    static std::optional<std::string> subroleOf(std::optional<AtspiRole> role);
    bool settable(std::optional<StateBits> states);

    // What the focus lookup read for a write that follows at once. Reads of the caller's thread
    // and of the AT-SPI thread both take it, so it has a lock of its own.
    struct Prefetched {
        std::optional<Attributes> attributes;
        Look look;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr auto prefetchLife = std::chrono::milliseconds(50);
    static bool isFresh(const Prefetched& prefetched);
    std::optional<Prefetched> takePrefetched();
    void forgetPrefetched();

    // Deletes the selection and inserts the text at its start (at the caret when nothing is
    // selected; at `point` when one is given and the value is still the one it expects), reading
    // the value before and, with ReadBack::yes, after. The reads before the write go out
    // together (or come from the focus lookup just made), and so do the insert and the read
    // after it.
    enum class ReadBack { no, yes };
    SelectedTextWrite replaceSelection(std::string_view text, ReadBack readBack, const InsertionPoint* point = nullptr);

    int timeoutMilliseconds() const { return std::max(1, static_cast<int>(timeout_ * 1000)); }

    std::optional<std::string> readValue();
    // The selection (or the caret) in the toolkit's units.
    std::optional<std::pair<long, long>> readSelection();

    // The unit of the element's application, when it is known already.
    std::optional<TextUnit> knownTextUnit();
    // From the toolkit's name and the application's (absent: unanswered; the application's is
    // then asked on its own).
    void learnTextUnit(const std::optional<std::string>& toolkit, const std::optional<std::string>& application);
    TextUnit textUnit();
    // The name of the element's application (its root's name).
    std::optional<std::string> applicationName();
    // An application's toolkit, by its bus name, for the life of the process.
    static std::map<std::string, TextUnit>& unitsByApplication();

    AtspiReference object_;
    std::string key_;
    std::atomic<double> timeout_ = defaultTimeoutSeconds;
    std::optional<TextUnit> unit_;
    std::optional<AtspiRole> rawRole_;
    std::optional<Interfaces> interfaces_;
    std::mutex prefetchLock_;
    Prefetched prefetched_;
};

} // namespace Platform
