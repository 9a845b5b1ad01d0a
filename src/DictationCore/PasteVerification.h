#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DictationCore/DiagnosticLog.h"
#include "DictationCore/Pasteboard.h"
#include "Support/SerialQueue.h"

namespace DictationCore {

// Whether a posted paste landed in the field.
enum class LatePasteVerdict { landed, failed };
std::string_view toString(LatePasteVerdict verdict);

// When a paste cannot be confirmed by reading the field, and the verdict rule. Pure.
namespace PasteConfirmabilityRule {
// Terminals: their text cannot be compared before and after. Every identifier of every terminal
// in AppCore::KnownApplications: the macOS identifiers of Terminal, iTerm2, Warp, Hyper,
// Alacritty, Tabby, kitty, Ghostty and WezTerm, the Linux identifiers of the same applications
// and those of the desktops' own terminals. Exact, case-sensitive.
const std::set<std::string>& terminalBundleIDs();
bool isTerminal(const std::optional<std::string>& bundleID);
// True for a secure field; otherwise whether the application is a terminal.
bool suppressesVerification(const std::optional<std::string>& subrole, const std::optional<std::string>& bundleID);
bool isFailure(const std::optional<std::string>& before, const std::optional<std::string>& after, bool readable,
    bool suppress, bool committed);
bool isUnchanged(
    const std::optional<std::string>& before, const std::optional<std::string>& after, bool readable, bool suppress);
} // namespace PasteConfirmabilityRule

namespace PasteProbeRooting {
// Only a field with a known role that is neither a web area nor inside one is probed.
bool shouldProbe(const std::optional<std::string>& role, bool webAncestor);
} // namespace PasteProbeRooting

namespace PasteProbeMatch {
// Whether `value` contains `needle` once both have their whitespace runs (line breaks included)
// collapsed to single spaces and trimmed; literal and case-sensitive. An empty needle never
// matches.
bool matches(const std::optional<std::string>& value, std::string_view needle);
} // namespace PasteProbeMatch

// The user's clipboard contents, kept across a paste.
struct PasteboardSnapshot {
    std::vector<DictationCore::Pasteboard::Item> items;

    // Copies every item's representations; the clipboard is not changed.
    static PasteboardSnapshot capture(DictationCore::Pasteboard& pasteboard);
    // Clears the clipboard and writes back every saved item that has at least one representation.
    static void restore(const PasteboardSnapshot& snapshot, DictationCore::Pasteboard& pasteboard);

    bool operator==(const PasteboardSnapshot&) const = default;
};

// A moment after a paste, reads the field again and decides whether the paste landed; calls
// `onOutcome` once when it did not. Created per paste and scheduled once.
struct LatePasteVerifier {
    std::optional<std::string> before;
    double delaySeconds = 0;
    bool suppress = false;
    std::function<std::optional<std::string>()> readAfter;
    std::function<void()> onOutcome;
    std::function<bool()> userCommitted;
    // The subtree probe: true found, false not found, absent undecided.
    std::function<std::optional<bool>()> probe;
    // Where the check runs (a background queue; never the UI thread).
    std::shared_ptr<Support::SerialQueue> queue;
    // Where the "verify" record goes; none writes nothing.
    std::shared_ptr<DiagnosticLog> diagnostics;

    // Runs `run` on a copy, on `queue`, once `delaySeconds` have passed on the queue's clock.
    // Returns at once.
    void schedule() const;
    // The check: one log line, one diagnostic record and, for `failed`, one call of `onOutcome`.
    LatePasteVerdict run() const;
};

} // namespace DictationCore
