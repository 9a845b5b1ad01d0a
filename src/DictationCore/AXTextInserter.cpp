#include "DictationCore/AXTextInserter.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <set>

#include <fmt/format.h>

#include "AppCore/KnownApplications.h"
#include "DictationCore/CGEventTyper.h"
#include "DictationCore/CaretSpacing.h"
#include "DictationCore/DeliveryText.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"
#include "DictationCore/WebAreaFallbackRule.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

using DictationCore::AccessibleElement;
using Codes = DictationCore::GlobalKeySource::KeyCodes;

constexpr double standardRestoreDelay = 0.7;
constexpr double slowRestoreDelay = 1.5;
// How long an application on the accessibility bus is asked again for its focused element.
constexpr auto focusRetryTotal = std::chrono::milliseconds(600);
constexpr auto focusRetryStep = std::chrono::milliseconds(40);
constexpr auto webAreaPollTotal = std::chrono::milliseconds(200);
constexpr auto webAreaPollStep = std::chrono::milliseconds(15);
constexpr int ancestorLimit = 12;
constexpr double ancestorBudgetSeconds = 0.5;
constexpr std::size_t probeElementLimit = 200;
constexpr double probeBudgetSeconds = 0.5;
// Some toolkits report the old value for a moment after an accepted write; how often, and how
// far apart, the value is read again before the write counts as unconfirmed.
constexpr int staleRereads = 3;
constexpr auto staleRereadStep = std::chrono::milliseconds(30);
// A toolkit that answers a write with success and never puts the text in (a browser's page field)
// reads like a stale one at first. The value is watched this much longer before the write counts
// as dropped; the application then gets keys or the paste for the rest of the run.
constexpr int droppedWatchReads = 12;
constexpr auto droppedWatchStep = std::chrono::milliseconds(50);

const char* inserterYn(bool value)
{
    return value ? "y" : "n";
}

std::string orQuestionMark(const std::optional<std::string>& app)
{
    return app.value_or("?");
}

double secondsSince(const Support::Clock& clock, Support::Clock::Instant start)
{
    return std::chrono::duration<double>(clock.monotonicNow() - start).count();
}

Support::Clock::Duration toDuration(double seconds)
{
    return std::chrono::round<Support::Clock::Duration>(std::chrono::duration<double>(seconds));
}

// Applications that take their time to read the clipboard after the paste chord: Slack, Discord,
// VS Code, Cursor, Notion and Figma, by every identifier AppCore::KnownApplications gives them.
const std::set<std::string>& slowPasteApps()
{
    static const std::set<std::string> ids
        = AppCore::KnownApplications::identifiersWith(AppCore::KnownApplication::Trait::slowPaste);
    return ids;
}

} // namespace

AXTextInserter::AXTextInserter(Services services)
    : services_(std::move(services))
{
}

double AXTextInserter::clipboardRestoreDelay(
    const std::optional<std::string>& role, const std::optional<std::string>& bundleID)
{
    if (role && *role == FocusProbe::webAreaRole) {
        return slowRestoreDelay;
    }
    if (bundleID && slowPasteApps().contains(*bundleID)) {
        return slowRestoreDelay;
    }
    return standardRestoreDelay;
}

AXTextInserter::Lookup AXTextInserter::lookUpFocus(
    const std::optional<DictationCore::FrontmostApplication>& frontmost, bool forWriting)
{
    const auto ask = [&] {
        return forWriting ? services_.accessibility->focusedElementForWriting()
                          : services_.accessibility->focusedElement();
    };
    Lookup looked { ask(), false };
    // An application on the accessibility bus that names no focused element yet is asked again,
    // briefly; it is never taken for one without accessibility (a button focused in it would
    // take typed keys as presses).
    if (looked.element || !frontmost || !frontmost->processId
        || !services_.accessibility->exposesApplication(*frontmost->processId)) {
        return looked;
    }
    const auto deadline = services_.clock->monotonicNow() + focusRetryTotal;
    while (!looked.element && services_.clock->monotonicNow() < deadline) {
        services_.sleeper->sleep(focusRetryStep, {});
        looked.element = ask();
    }
    looked.unansweredOnBus = !looked.element;
    return looked;
}

AXTextInserter::Focus AXTextInserter::readFocusAttributes(std::shared_ptr<AccessibleElement> element)
{
    Focus focus;
    focus.element = std::move(element);
    if (!focus.element) {
        return focus;
    }
    focus.element->setMessagingTimeout(messagingTimeout);
    auto read = focus.element->attributes();
    focus.role = std::move(read.role);
    focus.subrole = std::move(read.subrole);
    focus.settable = read.settable;
    focus.terminal = read.terminal;
    focus.singleLine = read.singleLine;
    focus.process = focus.element->processId();
    return focus;
}

void AXTextInserter::nudgeWebAreaFocus(Focus& focus, pid_t processId)
{
    // Chromium and Electron surface the editable element of a page only once asked to.
    services_.accessibility->setApplicationHint(
        processId, DictationCore::AccessibilityTree::ApplicationHint::manualAccessibility);
    services_.accessibility->setApplicationHint(
        processId, DictationCore::AccessibilityTree::ApplicationHint::enhancedUserInterface);
    const auto deadline = services_.clock->monotonicNow() + webAreaPollTotal;
    while (services_.clock->monotonicNow() < deadline) {
        services_.sleeper->sleep(webAreaPollStep, {});
        auto candidate = services_.accessibility->focusedElement();
        if (!candidate) {
            continue;
        }
        auto surfaced = readFocusAttributes(std::move(candidate));
        if ((surfaced.role == FocusProbe::webAreaRole && !surfaced.settable)
            || FocusProbe::isGenericContainer(surfaced.role)) {
            continue;
        }
        focus = std::move(surfaced);
        return;
    }
}

bool AXTextInserter::hasWebAreaAncestor(const std::shared_ptr<AccessibleElement>& element)
{
    const auto start = services_.clock->monotonicNow();
    auto current = element;
    for (int i = 0; i < ancestorLimit; ++i) {
        if (secondsSince(*services_.clock, start) > ancestorBudgetSeconds) {
            return false;
        }
        auto parent = current->parent();
        if (!parent) {
            return false;
        }
        parent->setMessagingTimeout(messagingTimeout);
        if (parent->role() == FocusProbe::webAreaRole) {
            return true;
        }
        current = parent;
    }
    return false;
}

std::optional<std::string> AXTextInserter::confirmAccessibilityWrite(AccessibleElement& element,
    const std::optional<std::string>& before, std::optional<std::string> after, int rereads,
    std::chrono::milliseconds step)
{
    if (after && (!before || *after != *before)) {
        return after;
    }
    // The write was accepted but the value reads stale (or not at all): a toolkit that updates its
    // accessible text a moment later. Pasting now would put the text in a second time, so look
    // again briefly before deciding that the write did not land.
    for (int i = 0; i < rereads; ++i) {
        services_.sleeper->sleep(step, {});
        after = element.value();
        if (after && (!before || *after != *before)) {
            return after;
        }
    }
    return std::nullopt;
}

AXTextInserter::Confirmation AXTextInserter::confirmOrWatch(AccessibleElement& element,
    const std::optional<std::string>& before, std::optional<std::string> after, const std::optional<std::string>& app,
    bool answered)
{
    if (auto landed = confirmAccessibilityWrite(element, before, std::move(after), staleRereads, staleRereadStep)) {
        return { std::move(landed), false };
    }
    if (auto landed = confirmAccessibilityWrite(element, before, std::nullopt, droppedWatchReads, droppedWatchStep)) {
        return { std::move(landed), false };
    }
    // A write whose answer never came may still go in later: only one the toolkit said yes to
    // and kept nothing of counts as dropped.
    if (!answered || !before || element.value() != before) {
        return {};
    }
    Support::Log::info(
        "Corvelle insert ax-dropped app={} (the write was answered and never showed)", orQuestionMark(app));
    if (app) {
        std::lock_guard lock(appendLock_);
        writesDroppedBy_.insert(*app);
    }
    return { std::nullopt, true };
}

bool AXTextInserter::dropsWrites(const std::optional<std::string>& app)
{
    if (app && AppCore::KnownApplications::has(*app, AppCore::KnownApplication::Trait::dropsAccessibilityWrites)) {
        return true;
    }
    std::lock_guard lock(appendLock_);
    return app && writesDroppedBy_.contains(*app);
}

InsertionOutcome AXTextInserter::insert(std::string_view text, std::function<void()> onLateFailure)
{
    bool password = false;
    auto outcome = insertInto(text, std::move(onLateFailure), password);
    outcome.privateField = password;
    return outcome;
}

InsertionOutcome AXTextInserter::insertInto(
    std::string_view rawText, std::function<void()> onLateFailure, bool& passwordField)
{
    std::string text = DeliveryText::withoutControlCharacters(rawText);
    // Measured before any line break becomes a space.
    const bool screenful = DeliveryText::isLongerThanAScreenful(text);
    const auto frontmost = services_.frontmost->frontmost();
    const std::optional<std::string> app = frontmost ? frontmost->identifier : std::nullopt;

    const auto looked = lookUpFocus(frontmost, true);
    Focus focus = readFocusAttributes(looked.element);
    const bool unansweredOnBus = looked.unansweredOnBus;
    // A browser reports the focus on its window's container for a moment after a page's field
    // took it; the page's own element surfaces shortly. A container that takes text is the
    // field itself (Firefox's contenteditable element): nothing to wait for.
    const bool browserContainer = FocusProbe::isGenericContainer(focus.role) && !focus.settable && app
        && AppCore::KnownApplications::has(*app, AppCore::KnownApplication::Trait::browser);
    if ((focus.role == FocusProbe::webAreaRole || browserContainer) && frontmost) {
        nudgeWebAreaFocus(focus, frontmost->processId.value_or(0));
    }
    // An element of another process than the active window's does not have the keyboard.
    if (focus.element && frontmost && frontmost->processId
        && !TypingTarget::belongs(focus.process, frontmost->processId)) {
        focus = Focus {};
    }
    // A terminal not on the list is still known by its screen.
    const bool terminal = PasteConfirmabilityRule::isTerminal(app) || focus.terminal;
    // A password goes in as keys only: never through the clipboard, where anyone can read it.
    const bool password = FocusProbe::isPasswordField(focus.role, focus.subrole);
    passwordField = password;
    if (focus.singleLine || password) {
        text = DeliveryText::lineBreaksAsSpaces(text);
    }

    const bool typable = focus.element
        && (FocusProbe::isTypable(focus.role, focus.subrole, focus.settable)
            || (focus.role == FocusProbe::webAreaRole && focus.settable));
    const bool webAncestor = !typable && focus.element && hasWebAreaAncestor(focus.element);
    const bool field = FocusProbe::isTextTarget(focus.role, focus.subrole, focus.settable, webAncestor);
    Support::Log::info("Corvelle focus role={} sub={} settable={} field={} webAncestor={} app={}",
        focus.role.value_or("nil"), focus.subrole.value_or("nil"), inserterYn(focus.settable), inserterYn(field),
        inserterYn(webAncestor), orQuestionMark(app));
    if (field && focus.element) {
        focus.element->setMessagingTimeout(messagingTimeout);
    }

    // The words meet the text before the caret as a typist would join them, whichever way they
    // go in below. A password is typed as spoken: its field shows no text to read.
    if (focus.element && !password && (typable || field || focus.terminal)) {
        text = CaretSpacing::spacedAtCaret(CaretSpacing::textBeforeCaret(*focus.element), text);
    }

    // A terminal's accessible text feeds its input: it gets keys instead.
    // An application that answered a write and kept nothing gets the paste straight away.
    if (typable && !text.empty() && !terminal && !password && !dropsWrites(app)) {
        auto write = focus.element->writeSelectedText(text);
        if ((write.accepted || !write.answered)
            && confirmOrWatch(*focus.element, write.before, std::move(write.after), app, write.answered).value) {
            record(app, focus, webAncestor, "ax-verified");
            Support::Log::info("Corvelle insert path=ax-verified app={}", orQuestionMark(app));
            return InsertionOutcome::inserted(app);
        }
        if (!write.answered) {
            // The field may still take it: a paste or keys now could put the text in twice, so
            // the take is kept for the user instead.
            record(app, focus, webAncestor, "ax-unanswered");
            Support::Log::info(
                "Corvelle insert path=paste-failed app={} (the write went unanswered; nothing sent again)",
                orQuestionMark(app));
            return InsertionOutcome::pasteFailed();
        }
    }

    const bool ownField = field || typable;
    // The window shows no text field of its own: no focused element, or only a container of it.
    // A terminal known by its name takes typed text whatever element its toolkit reports.
    const bool noField = !ownField && (!focus.element || FocusProbe::isGenericContainer(focus.role) || terminal);
    std::optional<std::uint32_t> takeWindow;
    {
        std::lock_guard lock(takeLock_);
        takeWindow = takeWindow_;
    }
    if (unansweredOnBus) {
        record(app, focus, webAncestor, "no-element");
        Support::Log::info(
            "Corvelle insert path=paste-failed app={} (on the accessibility bus, no focused element; nothing typed)",
            orQuestionMark(app));
        return InsertionOutcome::pasteFailed();
    }
    if (!ownField && (!noField || !frontmost || !takeWindow)) {
        const bool hasFrontmostApp = services_.frontmost->frontmost().has_value();
        auto outcome = WebAreaFallbackRule::outcome(focus.role, hasFrontmostApp, webAncestor);
        if (outcome.kind == InsertionOutcome::Kind::pasteFailed) {
            record(app, focus, webAncestor, "web-fallback");
            Support::Log::info("Corvelle insert path=paste-failed app={} (focused web area, no editable surfaced)",
                orQuestionMark(app));
            return outcome;
        }
        record(app, focus, webAncestor, "notepad");
        Support::Log::info("Corvelle insert path=notepad app={} (no text field)", orQuestionMark(app));
        return outcome;
    }

    // Keys from here on: only where the take is going.
    const auto target = typingTarget(focus);
    if (target == TypingTarget::Verdict::moved) {
        record(app, focus, webAncestor, "focus-moved");
        Support::Log::info(
            "Corvelle insert path=focus-moved app={} (not the take's window, nothing typed)", orQuestionMark(app));
        return InsertionOutcome::stoppedByFocusMove();
    }
    const auto delivered = [&] {
        return ownField && target == TypingTarget::Verdict::field ? InsertionOutcome::inserted(app)
                                                                  : InsertionOutcome::typedUnconfirmed(app);
    };
    const double restoreDelay = webAncestor ? slowRestoreDelay : clipboardRestoreDelay(focus.role, app);

    if (terminal || noField || password) {
        if (screenful) {
            record(app, focus, webAncestor, "too-long-for-keys");
            Support::Log::info("Corvelle insert path=too-long-for-keys app={} (more than a screenful, nothing typed)",
                orQuestionMark(app));
            return InsertionOutcome::pasteFailed();
        }
        // No Return here: it would run the line in a terminal, and may submit in a window whose
        // field is unknown. The take's own text, line breaks and all, is kept for the user.
        const bool lineBreak = DeliveryText::containsLineBreak(text);
        std::optional<char32_t> refused;
        const auto typed = typeKeys(lineBreak ? DeliveryText::lineBreaksAsSpaces(text) : text, focus, refused);
        if (typed == KeysTyped::refused && refused) {
            record(app, focus, webAncestor, "typed-refused");
            // Not a character of a password, though.
            Support::Log::info("Corvelle insert path=typed-refused app={} (the window cannot take {}, the rest not "
                               "typed)",
                orQuestionMark(app),
                password ? std::string("a character") : fmt::format("U+{:04X}", static_cast<std::uint32_t>(*refused)));
            return InsertionOutcome::stoppedBefore(Support::Text::utf8(*refused));
        }
        if (typed != KeysTyped::all) {
            const bool moved = typed == KeysTyped::focusMoved;
            record(app, focus, webAncestor, moved ? "focus-moved" : "typed-failed");
            if (moved) {
                Support::Log::info("Corvelle insert path=focus-moved app={} (the focus moved while typing, the rest "
                                   "not typed)",
                    orQuestionMark(app));
            } else {
                Support::Log::info(
                    "Corvelle insert path=typed-failed app={} (keys could not post)", orQuestionMark(app));
            }
            return moved ? InsertionOutcome::stoppedByFocusMove() : InsertionOutcome::pasteFailed();
        }
        auto outcome = delivered();
        outcome.lineBreaksAsSpaces = lineBreak;
        record(app, focus, webAncestor, outcome.unconfirmed ? "typed-unconfirmed" : "typed");
        Support::Log::info("Corvelle insert path={} app={} (typed as keys{}{})",
            outcome.unconfirmed ? "typed-unconfirmed" : "typed", orQuestionMark(app),
            outcome.unconfirmed ? ", nothing to confirm it by" : "", lineBreak ? ", line breaks as spaces" : "");
        return outcome;
    }

    const auto before = focus.element ? focus.element->value() : std::nullopt;
    const bool suppress = PasteConfirmabilityRule::suppressesVerification(focus.subrole, app);

    auto committed = std::make_shared<std::atomic<bool>>(false);
    auto monitor = std::make_shared<Support::Subscription>();
    if (onLateFailure && services_.globalKeys) {
        *monitor = services_.globalKeys->observeKeyDown([committed](std::uint16_t code) {
            if (code == Codes::returnKey || code == Codes::keypadEnter) {
                committed->store(true);
            }
        });
    }

    if (!postPaste(text, restoreDelay)) {
        monitor->cancel();
        record(app, focus, webAncestor, "paste-failed");
        Support::Log::info(
            "Corvelle insert path=paste-failed app={} (field targeted, ⌘V could not post)", orQuestionMark(app));
        return InsertionOutcome::pasteFailed();
    }

    if (focus.element && onLateFailure) {
        std::function<std::optional<bool>()> probe;
        if (PasteProbeRooting::shouldProbe(focus.role, webAncestor)) {
            auto root = focus.element;
            auto needle = Support::Text::graphemeSlice(text, 0, probeTextLength);
            auto clock = services_.clock;
            probe = [root, needle, clock] { return probeForText(root, needle, *clock); };
        }
        auto element = focus.element;
        LatePasteVerifier verifier {
            .before = before,
            .delaySeconds = restoreDelay + 0.1,
            .suppress = suppress,
            .readAfter = [element] { return element->value(); },
            .onOutcome = std::move(onLateFailure),
            .userCommitted = [committed] { return committed->load(); },
            .probe = std::move(probe),
            .queue = services_.background,
            .diagnostics = services_.diagnostics,
        };
        verifier.schedule();
        if (monitor->isActive()) {
            runOnMainAfter(restoreDelay + 0.3, [monitor] { monitor->cancel(); });
        }
    } else {
        monitor->cancel();
    }

    record(app, focus, webAncestor, "paste");
    Support::Log::info("Corvelle insert path=paste app={} hadFocus={} webAncestor={} (⌘V posted; verify off-main)",
        orQuestionMark(app), inserterYn(static_cast<bool>(focus.element)), inserterYn(webAncestor));
    return delivered();
}

TypingTarget::Verdict AXTextInserter::typingTarget(const Focus& focus)
{
    const auto now = services_.frontmost->frontmost();
    TypingTarget::Facts facts;
    if (now) {
        facts.activeWindow = now->windowId;
        facts.activeProcess = now->processId;
    }
    {
        std::lock_guard lock(takeLock_);
        facts.takeWindow = takeWindow_;
    }
    facts.hasElement = focus.element != nullptr;
    facts.elementProcess = focus.process;
    return TypingTarget::verdict(facts);
}

AXTextInserter::KeysTyped AXTextInserter::typeKeys(
    std::string_view text, const Focus& focus, std::optional<char32_t>& refusedCharacter)
{
    if (!services_.keys->canPost()) {
        return KeysTyped::failed;
    }
    // Before every chunk: the same active window, and the same focused element when there is
    // one. A user who switches windows part-way gets nothing more where they went.
    const auto first = services_.frontmost->frontmost();
    const auto window = first ? first->windowId : std::nullopt;
    bool moved = false;
    const auto stillThere = [&] {
        const auto now = services_.frontmost->frontmost();
        if (!now || !window || now->windowId != window) {
            moved = true;
            return false;
        }
        if (focus.element) {
            const auto focused = services_.accessibility->focusedElement();
            if (!focused || !focused->isSameElement(*focus.element)) {
                moved = true;
                return false;
            }
        }
        return true;
    };
    if (CGEventTyper::typeAsKeys(*services_.keys, text, CGEventTyper::LineBreaks::spaces, window, stillThere)) {
        return KeysTyped::all;
    }
    if (!moved) {
        refusedCharacter = services_.keys->lastRefusedCharacter();
        if (refusedCharacter) {
            return KeysTyped::refused;
        }
    }
    // The synthesizer also refuses a chunk when the keyboard focus has just left the window.
    return moved || !stillThere() ? KeysTyped::focusMoved : KeysTyped::failed;
}

bool AXTextInserter::postPaste(const std::string& text, double restoreDelay)
{
    // Checked before the clipboard is touched, so a failure leaves the user's contents alone.
    if (!services_.keys->canPost()) {
        return false;
    }
    const auto board = services_.pasteboard;
    const auto snapshot = std::make_shared<PasteboardSnapshot>(PasteboardSnapshot::capture(*board));
    board->clear();
    if (!board->setString(text)) {
        PasteboardSnapshot::restore(*snapshot, *board);
        return false;
    }
    const auto written = board->changeCount();
    if (!services_.keys->postPasteChord(Chord::controlV)) {
        PasteboardSnapshot::restore(*snapshot, *board);
        return false;
    }
    runOnMainAfter(restoreDelay, [board, snapshot, written, text] {
        // Someone else wrote to the clipboard since: leave theirs. A clipboard manager that only
        // took our text over (same contents, new owner) does not count as someone else.
        if (board->changeCount() == written || board->string() == text) {
            PasteboardSnapshot::restore(*snapshot, *board);
        }
    });
    return true;
}

void AXTextInserter::runOnMainAfter(double seconds, std::function<void()> work)
{
    auto main = services_.mainQueue;
    services_.background->asyncAfter(toDuration(seconds), [main, work = std::move(work)] { main->post(work); });
}

void AXTextInserter::record(
    const std::optional<std::string>& app, const Focus& focus, bool webAncestor, const char* path)
{
    if (!services_.diagnostics) {
        return;
    }
    services_.diagnostics->log("insert",
        { { "app", orQuestionMark(app) }, { "role", focus.role.value_or("nil") },
            { "settable", inserterYn(focus.settable) }, { "web", inserterYn(webAncestor) }, { "path", path } });
}

bool AXTextInserter::beginAppendSession(const std::optional<std::string>& expectedBundleID)
{
    auto app = services_.frontmost->frontmost();
    if (expectedBundleID && (!app || !app->identifier || *app->identifier != *expectedBundleID)) {
        return false;
    }
    const auto identifier = app ? app->identifier : std::nullopt;
    if (dropsWrites(identifier)) {
        return false;
    }
    auto element = lookUpFocus(app, false).element;
    if (!element) {
        return false;
    }
    auto focus = readFocusAttributes(element);
    const bool accepted = FocusProbe::isTypable(focus.role, focus.subrole, focus.settable)
        || (focus.role == FocusProbe::webAreaRole && focus.settable);
    // A terminal's accessible text feeds its shell, and a password goes in as keys only: both are
    // typed into by keys instead.
    const bool terminal = focus.terminal || PasteConfirmabilityRule::isTerminal(identifier);
    if (!accepted || terminal || FocusProbe::isPasswordField(focus.role, focus.subrole)) {
        return false;
    }
    Support::Log::info(
        "Corvelle insert session=ax app={} role={}", orQuestionMark(identifier), focus.role.value_or("nil"));
    auto beforeCaret = CaretSpacing::textBeforeCaret(*element);
    std::lock_guard lock(appendLock_);
    appendTarget_ = element;
    appendApp_ = identifier;
    appendPoint_.reset();
    appendSingleLine_ = focus.singleLine;
    appendBeforeCaret_ = std::move(beforeCaret);
    appendJoined_ = false;
    return true;
}

AXTextInserter::Append AXTextInserter::appendChunk(std::string_view rawText)
{
    std::string text = DeliveryText::withoutControlCharacters(rawText);
    if (text.empty()) {
        return Append::landed;
    }
    std::shared_ptr<AccessibleElement> target;
    std::optional<AccessibleElement::InsertionPoint> point;
    std::optional<std::string> app;
    {
        std::lock_guard lock(appendLock_);
        target = appendTarget_;
        point = appendPoint_;
        app = appendApp_;
        if (appendSingleLine_) {
            text = DeliveryText::lineBreaksAsSpaces(text);
        }
        // The session's first words meet the text that was before the caret.
        if (!appendJoined_) {
            text = CaretSpacing::spacedAtCaret(appendBeforeCaret_, text);
            appendJoined_ = true;
        }
    }
    if (!target) {
        return Append::refused;
    }
    auto focused = services_.accessibility->focusedElementForWriting();
    if (!focused || !focused->isSameElement(*target)) {
        return Append::refused;
    }
    target->setMessagingTimeout(messagingTimeout);
    // A chunk continues right after the previous one while the field holds just what that one
    // left: a toolkit that reports a stale caret, or selects the whole text on a late focus-in,
    // must not put the chunks out of order or replace them.
    auto write = point ? target->writeText(text, *point) : target->writeSelectedText(text);
    if (!write.accepted && write.answered) {
        rememberAppendPoint(target, std::nullopt);
        return Append::refused;
    }
    if (!write.before) {
        rememberAppendPoint(target, std::nullopt);
        return write.accepted ? Append::landed : Append::unconfirmed;
    }
    // Same stale-read care as a whole insert: a chunk that went in must not be sent again. One
    // whose answer never came is watched the same way, and is never counted as refused.
    auto [landed, dropped] = confirmOrWatch(*target, write.before, std::move(write.after), app, write.answered);
    if (dropped) {
        // Nothing reached the field, so the chunk may go in another way.
        rememberAppendPoint(target, std::nullopt);
        return Append::dropped;
    }
    if (landed && write.insertedAt) {
        rememberAppendPoint(target,
            AccessibleElement::InsertionPoint {
                *write.insertedAt + Support::Text::codePoints(text).size(), std::move(*landed) });
    } else {
        rememberAppendPoint(target, std::nullopt);
    }
    return landed ? Append::landed : Append::unconfirmed;
}

void AXTextInserter::rememberAppendPoint(
    const std::shared_ptr<AccessibleElement>& target, std::optional<AccessibleElement::InsertionPoint> point)
{
    std::lock_guard lock(appendLock_);
    // A session begun anew meanwhile keeps its own start.
    if (appendTarget_ == target) {
        appendPoint_ = std::move(point);
    }
}

void AXTextInserter::endAppendSession()
{
    std::lock_guard lock(appendLock_);
    appendTarget_.reset();
    appendPoint_.reset();
    appendSingleLine_ = false;
    appendApp_.reset();
    appendBeforeCaret_.reset();
    appendJoined_ = false;
}

void AXTextInserter::primeFrontmostApp()
{
    auto app = services_.frontmost->frontmost();
    {
        std::lock_guard lock(takeLock_);
        takeWindow_ = app ? app->windowId : std::nullopt;
    }
    if (!app || !app->processId) {
        return;
    }
    auto accessibility = services_.accessibility;
    auto pid = *app->processId;
    services_.executor->spawn([accessibility, pid](std::stop_token) {
        accessibility->setApplicationHint(pid, DictationCore::AccessibilityTree::ApplicationHint::manualAccessibility);
    });
}

std::optional<bool> AXTextInserter::probeForText(
    const std::shared_ptr<AccessibleElement>& root, std::string_view needle, const Support::Clock& clock)
{
    root->setMessagingTimeout(messagingTimeout);
    const auto start = clock.monotonicNow();
    std::deque<std::shared_ptr<AccessibleElement>> queue { root };
    std::size_t examined = 0;
    bool sawChildren = false;
    while (true) {
        if (queue.empty() || examined >= probeElementLimit) {
            return sawChildren ? std::optional<bool>(false) : std::nullopt;
        }
        if (secondsSince(clock, start) > probeBudgetSeconds) {
            return std::nullopt;
        }
        auto element = queue.front();
        queue.pop_front();
        if (PasteProbeMatch::matches(element->value(), needle)) {
            return true;
        }
        auto children = element->children();
        if (!children.empty()) {
            for (auto& child : children) {
                child->setMessagingTimeout(messagingTimeout);
                queue.push_back(std::move(child));
            }
            sawChildren = true;
        }
        ++examined;
    }
}

} // namespace DictationCore
