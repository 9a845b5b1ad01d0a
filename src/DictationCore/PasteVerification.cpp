#include "DictationCore/PasteVerification.h"

#include <chrono>

#include "AppCore/KnownApplications.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

const char* yn(bool value)
{
    return value ? "y" : "n";
}

std::string collapsedWhitespace(std::string_view text)
{
    std::string out;
    for (const auto& word : Support::Text::splitOnWhitespace(text, Support::Text::WhitespaceSet::whiteSpace)) {
        if (!out.empty()) {
            out += ' ';
        }
        out += word;
    }
    return out;
}

} // namespace

std::string_view toString(LatePasteVerdict verdict)
{
    return verdict == LatePasteVerdict::landed ? "landed" : "failed";
}

const std::set<std::string>& PasteConfirmabilityRule::terminalBundleIDs()
{
    static const std::set<std::string> ids
        = AppCore::KnownApplications::identifiersWith(AppCore::KnownApplication::Trait::terminal);
    return ids;
}

bool PasteConfirmabilityRule::isTerminal(const std::optional<std::string>& bundleID)
{
    return bundleID && terminalBundleIDs().contains(*bundleID);
}

bool PasteConfirmabilityRule::suppressesVerification(
    const std::optional<std::string>& subrole, const std::optional<std::string>& bundleID)
{
    if (subrole && *subrole == "AXSecureTextField") {
        return true;
    }
    return isTerminal(bundleID);
}

bool PasteConfirmabilityRule::isFailure(const std::optional<std::string>& before,
    const std::optional<std::string>& after, bool readable, bool suppress, bool committed)
{
    if (suppress || !readable) {
        return false;
    }
    return before == after && !committed;
}

bool PasteConfirmabilityRule::isUnchanged(
    const std::optional<std::string>& before, const std::optional<std::string>& after, bool readable, bool suppress)
{
    if (suppress || !readable) {
        return false;
    }
    return before == after;
}

bool PasteProbeRooting::shouldProbe(const std::optional<std::string>& role, bool webAncestor)
{
    return role && *role != "AXWebArea" && !webAncestor;
}

bool PasteProbeMatch::matches(const std::optional<std::string>& value, std::string_view needle)
{
    if (!value) {
        return false;
    }
    auto wanted = collapsedWhitespace(needle);
    if (wanted.empty()) {
        return false;
    }
    return collapsedWhitespace(*value).find(wanted) != std::string::npos;
}

PasteboardSnapshot PasteboardSnapshot::capture(DictationCore::Pasteboard& pasteboard)
{
    PasteboardSnapshot snapshot;
    for (const auto& item : pasteboard.items()) {
        DictationCore::Pasteboard::Item kept;
        for (const auto& representation : item) {
            kept.push_back(representation);
        }
        snapshot.items.push_back(std::move(kept));
    }
    return snapshot;
}

void PasteboardSnapshot::restore(const PasteboardSnapshot& snapshot, DictationCore::Pasteboard& pasteboard)
{
    pasteboard.clear();
    std::vector<DictationCore::Pasteboard::Item> items;
    for (const auto& item : snapshot.items) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    if (!items.empty()) {
        pasteboard.writeItems(items);
    }
}

void LatePasteVerifier::schedule() const
{
    auto copy = *this;
    auto delay = std::chrono::round<Support::Clock::Duration>(std::chrono::duration<double>(delaySeconds));
    queue->asyncAfter(delay, [copy] { copy.run(); });
}

LatePasteVerdict LatePasteVerifier::run() const
{
    const auto after = readAfter ? readAfter() : std::nullopt;
    const bool readable = after.has_value();
    const bool committed = userCommitted ? userCommitted() : false;
    const bool changed = readable && (!before || *after != *before);
    std::optional<bool> probeResult;
    if (!readable && !suppress && probe) {
        probeResult = probe();
    }
    const auto verdict = PasteConfirmabilityRule::isFailure(before, after, readable, suppress, committed) && before
        ? LatePasteVerdict::failed
        : LatePasteVerdict::landed;
    const char* probeText = !probeResult ? "na" : (*probeResult ? "hit" : "miss");
    Support::Log::info("paste-verify readable={} changed={} suppress={} committed={} probe={} verdict={}", yn(readable),
        yn(changed), yn(suppress), yn(committed), probeText, toString(verdict));
    if (diagnostics) {
        diagnostics->log("verify",
            { { "readable", yn(readable) }, { "changed", yn(changed) }, { "suppress", yn(suppress) },
                { "committed", yn(committed) }, { "probe", probeText },
                { "verdict", std::string(toString(verdict)) } });
    }
    if (verdict == LatePasteVerdict::failed && onOutcome) {
        onOutcome();
    }
    return verdict;
}

} // namespace DictationCore
