#include "Platform/AtspiAccessibilityTree.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "Platform/AccessibilityBusStatus.h"
#include "Platform/AtspiCallBatch.h"
#include "Platform/AtspiElement.h"
#include "Platform/AtspiRoles.h"
#include "Platform/AtspiThread.h"
#include "Support/CallbackList.h"

namespace Platform {

namespace AtspiTreeSearch {

constexpr std::chrono::milliseconds statusBusTimeout { 250 };
constexpr std::size_t focusSearchBudget = 400;
constexpr auto focusSearchTime = std::chrono::milliseconds(1500);
// Qt 5 marks a few elements of a window focused at once; a handful is plenty to pick from.
constexpr int collectionMatchLimit = 16;

int timeoutFor(const AtspiReference& object)
{
    return AtspiThread::shared().callTimeoutFor(object.busName);
}

// Whether the element holds the state; an unanswered read holds none.
bool holds(const AtspiReference& object, AtspiState state)
{
    AtspiCallBatch batch(object, timeoutFor(object));
    const auto call = batch.getState();
    batch.run();
    const auto states = batch.states(call);
    return states && hasState(*states, state);
}

std::optional<AtspiRole> roleOf(const AtspiReference& object)
{
    AtspiCallBatch batch(object, timeoutFor(object));
    const auto call = batch.getRole();
    batch.run();
    if (const auto role = batch.unsignedInteger(call)) {
        return static_cast<AtspiRole>(*role);
    }
    return std::nullopt;
}

// A window's frame or pane: some toolkits (LibreOffice's) report the focus on it last when
// their window becomes active, while the element the keys go to, inside it, keeps the focused
// state. The focus is then looked for inside it.
bool isContainerRole(AtspiRole role)
{
    switch (role) {
    case AtspiRole::rootPane:
    case AtspiRole::frame:
    case AtspiRole::window:
    case AtspiRole::layeredPane:
    case AtspiRole::internalFrame:
    case AtspiRole::filler:
    case AtspiRole::panel:
    case AtspiRole::scrollPane:
    case AtspiRole::splitPane:
        return true;
    default:
        return false;
    }
}

// An unanswered role counts as no container.
bool isContainer(const AtspiReference& object)
{
    const auto role = roleOf(object);
    return role && isContainerRole(*role);
}

// The elements of the subtree under `root` that hold the focused state, in the tree's order, as
// the application itself finds them (AT-SPI's Collection: one round trip however deep the
// element sits). Absent when the application does not answer it (Qt's bridge offers no
// collection): the tree is then walked element by element.
std::optional<std::vector<AtspiReference>> focusedInSubtree(const AtspiReference& root)
{
    AtspiCallBatch batch(root, timeoutFor(root));
    const auto call = batch.getMatchesWithStates(
        AtspiStateBits(1) << static_cast<unsigned>(AtspiState::focused), collectionMatchLimit);
    batch.run();
    return batch.references(call);
}

// The focused elements of an application as `focusedInSubtree` finds them, in its active window
// when it has one: a window that is not in front (another document of the same application) may
// still mark the element of its own caret focused.
std::optional<std::vector<AtspiReference>> focusedInApplication(const AtspiReference& application)
{
    std::vector<AtspiReference> active;
    for (auto& window : atspiChildrenOf(application, timeoutFor(application))) {
        if (holds(window, AtspiState::active)) {
            active.push_back(std::move(window));
        }
    }
    if (active.empty()) {
        return focusedInSubtree(application);
    }
    std::optional<std::vector<AtspiReference>> found;
    for (const auto& window : active) {
        if (!found || found->empty()) {
            found = focusedInSubtree(window);
        }
    }
    return found;
}

// The desktop's applications, each noted as met; empty when the registry does not answer.
std::vector<AtspiReference> desktopApplications()
{
    const auto desktop = AtspiReference::desktop();
    auto applications = atspiChildrenOf(desktop, timeoutFor(desktop));
    for (const auto& application : applications) {
        AtspiThread::shared().noteApplication(application.busName);
    }
    return applications;
}

} // namespace AtspiTreeSearch

using namespace AtspiTreeSearch;

struct AtspiAccessibilityTree::State {
    std::shared_ptr<Support::MainQueue> mainQueue;
    std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost;
    Support::CallbackList<std::shared_ptr<DictationCore::AccessibleElement>> focusListeners;

    // Only touched on the AT-SPI thread.
    std::shared_ptr<AtspiElement> lastFocused;
    // The remembered element once a search has found nothing better beside it: it is not
    // searched beside again while it keeps the focus (a terminal, a button, a window's only
    // focused element), so a focus check between chunks stays one round trip.
    std::shared_ptr<AtspiElement> settled;
    struct ValueWatch {
        std::uint64_t id;
        std::string key;
        std::shared_ptr<Support::CallbackList<>> listeners;
    };
    std::vector<ValueWatch> valueWatches;
    std::uint64_t nextWatch = 1;
    // The focus listeners that hold the thread's focus watch open.
    std::size_t focusWatches = 0;
};

namespace {

// The trees of the process, for the thread's event hooks (there is normally one).
std::mutex treesMutex;
std::vector<std::weak_ptr<AtspiAccessibilityTree::State>> trees;

std::vector<std::shared_ptr<AtspiAccessibilityTree::State>> liveTrees()
{
    std::lock_guard lock(treesMutex);
    std::vector<std::shared_ptr<AtspiAccessibilityTree::State>> live;
    std::erase_if(trees, [](const auto& tree) { return tree.expired(); });
    for (const auto& tree : trees) {
        if (auto state = tree.lock()) {
            live.push_back(std::move(state));
        }
    }
    return live;
}

void installHooks(AtspiThread& thread)
{
    thread.onFocus = [](const AtspiReference& source, bool gained) {
        if (!gained) {
            // The remembered element lost the focus: only a fresh look may name the next one.
            const auto key = source.key();
            for (const auto& state : liveTrees()) {
                if (state->lastFocused != nullptr && state->lastFocused->key() == key) {
                    state->lastFocused.reset();
                }
            }
            return;
        }
        // An element of this process is answered by our own UI thread, which may be the one
        // waiting for the lookup: it is never the remembered element (our own windows take text
        // their own way).
        const bool own = AtspiElement::processOf(source) == ::getpid();
        for (const auto& state : liveTrees()) {
            auto element = std::make_shared<AtspiElement>(source);
            if (!own) {
                state->lastFocused = element;
            }
            if (state->mainQueue != nullptr) {
                state->mainQueue->post([weak = std::weak_ptr(state), element] {
                    if (auto alive = weak.lock()) {
                        alive->focusListeners.invokeAll(element);
                    }
                });
            }
        }
    };
    thread.onTextChange = [](const AtspiReference& source) {
        const auto key = source.key();
        for (const auto& state : liveTrees()) {
            for (const auto& watch : state->valueWatches) {
                if (watch.key == key && state->mainQueue != nullptr) {
                    state->mainQueue->post([listeners = watch.listeners] { listeners->invokeAll(); });
                }
            }
        }
    };
}

} // namespace

AtspiAccessibilityTree::AtspiAccessibilityTree(
    std::shared_ptr<Support::MainQueue> mainQueue, std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost)
    : state_(std::make_shared<State>())
{
    state_->mainQueue = std::move(mainQueue);
    state_->frontmost = std::move(frontmost);
    startThread();
    std::lock_guard lock(treesMutex);
    trees.push_back(state_);
}

void AtspiAccessibilityTree::startThread()
{
    auto& thread = AtspiThread::shared();
    thread.call([&thread] {
        if (!thread.onFocus) {
            installHooks(thread);
        }
        return true;
    });
}

AtspiAccessibilityTree::~AtspiAccessibilityTree()
{
    // The element handles must be dropped on the AT-SPI thread's terms.
    AtspiThread::shared().call([state = state_] {
        state->lastFocused.reset();
        state->settled.reset();
        for (std::size_t index = 0; index < state->valueWatches.size(); ++index) {
            AtspiThread::shared().unwatchTextChanges();
        }
        state->valueWatches.clear();
        for (; state->focusWatches > 0; --state->focusWatches) {
            AtspiThread::shared().unwatchFocus();
        }
        return true;
    });
}

bool AtspiAccessibilityTree::isTrusted()
{
    if (!AtspiThread::shared().isAvailable()) {
        return false;
    }
    return AtspiThread::shared().call(
        [] { return AccessibilityBusStatus::read("IsEnabled", statusBusTimeout).value_or(false); });
}

namespace {

// Appends the element's children to the queue.
void queueChildren(const AtspiReference& object, std::deque<AtspiReference>& queue)
{
    for (auto& child : atspiChildrenOf(object, timeoutFor(object))) {
        queue.push_back(std::move(child));
    }
}

enum class Prefer { anyFocused, editable };

std::shared_ptr<DictationCore::AccessibleElement> searchFocus(AtspiAccessibilityTree::State& tree,
    std::optional<pid_t> activeProcess, std::shared_ptr<AtspiElement> gone, Prefer prefer);

std::shared_ptr<DictationCore::AccessibleElement> lookUpFocus(
    AtspiAccessibilityTree::State& tree, AtspiElement::Use use)
{
    auto& thread = AtspiThread::shared();
    if (!thread.isAvailable()) {
        return nullptr;
    }
    // The remembered element is looked at while the active window's process is read from the X
    // server: the two round trips overlap.
    struct Remembered {
        std::shared_ptr<AtspiElement> element;
        AtspiElement::FocusLook found;
        bool settled = false;
        bool terminal = false;
    };
    auto remembered = thread.start([state = &tree, use]() -> Remembered {
        AtspiThread::setCallTimeout(AtspiElement::defaultTimeoutSeconds);
        auto last = state->lastFocused;
        if (last == nullptr) {
            return {};
        }
        auto look = last->lookForFocus(use);
        // The role comes with the look just made. A call of its own can wait out its timeout more
        // than once on a busy desktop while the first chunk of a take waits for this lookup; an
        // unanswered role counts as no container, as a timed-out call would.
        const auto role = last->roleAsRead();
        if (role && isContainerRole(*role)) {
            return {}; // the element inside it is looked for below
        }
        const bool settled = state->settled == last;
        return { std::move(last), std::move(look), settled, role == AtspiRole::terminal };
    });
    std::optional<pid_t> activeProcess;
    if (tree.frontmost != nullptr) {
        if (const auto application = tree.frontmost->frontmost()) {
            activeProcess = application->processId;
        }
    }
    auto [last, found, settled, terminal] = remembered.get();
    // An element of a process that has exited is forgotten, so later looks do not ask it again.
    std::shared_ptr<AtspiElement> gone;
    if (last != nullptr) {
        const bool alive = found.process && AtspiElement::isProcessAlive(*found.process);
        if (AtspiElement::stillFocused(found.look.states, found.process, activeProcess, alive)) {
            const bool editable = found.look.states && hasState(*found.look.states, AtspiState::editable);
            // A terminal's screen takes typed text without being editable.
            if (editable || terminal || settled) {
                if (use == AtspiElement::Use::write) {
                    last->keepForWrite(std::move(found));
                }
                return last;
            }
            // Qt 5 marks many of a window's elements focused at once (its tab and status buttons
            // beside the editor): one that takes no text is used only when no focused element
            // that does is found.
            if (auto editor = searchFocus(tree, activeProcess, nullptr, Prefer::editable)) {
                return editor;
            }
            thread.post([state = &tree, last] {
                if (state->lastFocused == last) {
                    state->settled = last;
                }
            });
            if (use == AtspiElement::Use::write) {
                last->keepForWrite(std::move(found));
            }
            return last;
        }
        if (!alive) {
            gone = last;
        }
    }
    return searchFocus(tree, activeProcess, gone, Prefer::anyFocused);
}

std::shared_ptr<DictationCore::AccessibleElement> searchFocus(AtspiAccessibilityTree::State& tree,
    std::optional<pid_t> activeProcess, std::shared_ptr<AtspiElement> gone, Prefer prefer)
{
    return AtspiThread::shared().call(
        [state = &tree, activeProcess, gone, prefer]() -> std::shared_ptr<DictationCore::AccessibleElement> {
            if (gone != nullptr && state->lastFocused == gone) {
                state->lastFocused.reset();
            }
            AtspiThread::setCallTimeout(AtspiElement::defaultTimeoutSeconds);
            // Never our own windows: their answers come from the UI thread, which may be waiting here.
            const auto belongs = [&](const AtspiReference& object) {
                const auto process = AtspiElement::processOf(object);
                return process != ::getpid() && (!activeProcess || process == activeProcess);
            };
            // No usable focus event (the focus moved before we listened, or the event was lost):
            // search the active application, its active window first.
            const auto deadline = std::chrono::steady_clock::now() + focusSearchTime;
            std::deque<AtspiReference> queue;
            for (auto& application : desktopApplications()) {
                if (belongs(application)) {
                    queue.push_back(std::move(application));
                }
            }
            std::shared_ptr<AtspiElement> found;
            // A focused element that takes no text, in case none that does is focused.
            std::shared_ptr<AtspiElement> firstFocused;
            // A focused window or pane, in case nothing inside it has the focus.
            std::shared_ptr<AtspiElement> focusedContainer;
            // Each application is first asked for its focused elements itself; only one that cannot
            // say (or names none) is walked below.
            std::deque<AtspiReference> unanswered;
            for (auto& application : queue) {
                auto focusedElements = focusedInApplication(application);
                if (!focusedElements || focusedElements->empty()) {
                    unanswered.push_back(std::move(application));
                    continue;
                }
                for (auto& object : *focusedElements) {
                    if (found != nullptr) {
                        break;
                    }
                    const bool container = isContainer(object);
                    if (!container && holds(object, AtspiState::editable)) {
                        found = std::make_shared<AtspiElement>(std::move(object));
                    } else if (!container && firstFocused == nullptr) {
                        firstFocused = std::make_shared<AtspiElement>(std::move(object));
                    } else if (container && focusedContainer == nullptr) {
                        focusedContainer = std::make_shared<AtspiElement>(std::move(object));
                    }
                }
            }
            queue = std::move(unanswered);
            std::size_t examined = 0;
            // What was queued outside a focused container, looked at once its inside has been.
            std::vector<std::deque<AtspiReference>> deferred;
            while (!queue.empty() || !deferred.empty()) {
                if (queue.empty()) {
                    queue = std::move(deferred.back());
                    deferred.pop_back();
                    continue;
                }
                AtspiReference object = std::move(queue.front());
                queue.pop_front();
                if (found != nullptr || examined >= focusSearchBudget || std::chrono::steady_clock::now() >= deadline) {
                    continue;
                }
                ++examined;
                // The element's states and role in one round trip.
                AtspiCallBatch batch(object, timeoutFor(object));
                const auto statesCall = batch.getState();
                const auto roleCall = batch.getRole();
                batch.run();
                const auto states = batch.states(statesCall);
                const auto rawRole = batch.unsignedInteger(roleCall);
                const auto role = rawRole ? std::optional(static_cast<AtspiRole>(*rawRole)) : std::nullopt;
                const bool focused = states && hasState(*states, AtspiState::focused);
                const bool container = role && isContainerRole(*role);
                if (focused && !container) {
                    const bool editable = hasState(*states, AtspiState::editable);
                    auto element = std::make_shared<AtspiElement>(std::move(object));
                    if (editable) {
                        found = std::move(element);
                    } else if (firstFocused == nullptr) {
                        // Another focused element may take text (Qt 5 marks several focused).
                        firstFocused = std::move(element);
                    }
                } else if (focused) {
                    // The focus is inside it: its own elements are looked at first, the rest only
                    // after them (Qt 5 marks several panes of one window focused).
                    if (focusedContainer == nullptr) {
                        focusedContainer = std::make_shared<AtspiElement>(object);
                    }
                    deferred.push_back(std::move(queue));
                    queue.clear();
                    queueChildren(object, queue);
                } else if ((states && hasState(*states, AtspiState::showing)) || role == AtspiRole::application) {
                    queueChildren(object, queue);
                }
            }
            if (prefer == Prefer::editable) {
                if (found != nullptr) {
                    state->lastFocused = found;
                    state->settled = found;
                }
                return found;
            }
            if (found == nullptr) {
                found = firstFocused != nullptr ? std::move(firstFocused) : std::move(focusedContainer);
            }
            if (found != nullptr) {
                state->lastFocused = found;
                state->settled = found;
            }
            return found;
        });
}

} // namespace

std::shared_ptr<DictationCore::AccessibleElement> AtspiAccessibilityTree::focusedElement()
{
    return lookUpFocus(*state_, AtspiElement::Use::read);
}

std::shared_ptr<DictationCore::AccessibleElement> AtspiAccessibilityTree::focusedElementForWriting()
{
    return lookUpFocus(*state_, AtspiElement::Use::write);
}

bool AtspiAccessibilityTree::exposesApplication(pid_t processId)
{
    if (!AtspiThread::shared().isAvailable()) {
        return false;
    }
    return AtspiThread::shared().call([processId] {
        AtspiThread::setCallTimeout(AtspiElement::defaultTimeoutSeconds);
        for (const auto& application : desktopApplications()) {
            if (AtspiElement::processOf(application) == processId) {
                return true;
            }
        }
        return false;
    });
}

void AtspiAccessibilityTree::setApplicationHint(pid_t processId, ApplicationHint)
{
    if (!AtspiThread::shared().isAvailable()) {
        return;
    }
    AtspiThread::shared().post([processId] {
        AccessibilityBusStatus::enable("IsEnabled", statusBusTimeout);
        // Our own windows are answered by our UI thread, which may be waiting on this thread.
        if (processId == ::getpid()) {
            return;
        }
        AtspiThread::setCallTimeout(AtspiElement::defaultTimeoutSeconds);
        // Chromium, and every browser and Electron application on its engine, shows its windows
        // on the bus but builds their contents only once a screen reader is there, which it
        // tells by a reader asking one of its objects for its attributes. The bus's
        // "ScreenReaderEnabled" status is not asked for that (and on GNOME, setting it starts the
        // desktop's screen reader, which then speaks over everything).
        for (const auto& application : desktopApplications()) {
            if (AtspiElement::processOf(application) == processId) {
                AtspiCallBatch batch(application, timeoutFor(application));
                batch.getAttributes();
                batch.run();
            }
        }
    });
}

Support::Subscription AtspiAccessibilityTree::observeFocus(
    std::function<void(const std::shared_ptr<DictationCore::AccessibleElement>&)> listener)
{
    auto registration = state_->focusListeners.add(std::move(listener));
    if (!AtspiThread::shared().isAvailable()) {
        return std::move(registration.subscription);
    }
    // Focus events are listened to only while someone wants them.
    AtspiThread::shared().call([state = state_] {
        ++state->focusWatches;
        AtspiThread::shared().watchFocus();
        return true;
    });
    return Support::Subscription(
        [state = std::weak_ptr(state_),
            inner = std::make_shared<Support::Subscription>(std::move(registration.subscription))] {
            inner->cancel();
            if (auto alive = state.lock()) {
                AtspiThread::shared().post([alive] {
                    if (alive->focusWatches > 0) {
                        --alive->focusWatches;
                        AtspiThread::shared().unwatchFocus();
                    }
                });
            }
        });
}

Support::Subscription AtspiAccessibilityTree::observeValue(
    const std::shared_ptr<DictationCore::AccessibleElement>& element, std::function<void()> listener)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(element.get());
    if (atspi == nullptr) {
        return {};
    }
    auto listeners = std::make_shared<Support::CallbackList<>>();
    auto registration = listeners->add([listener = std::move(listener)] { listener(); });
    const auto id = AtspiThread::shared().call([state = state_, key = atspi->key(), listeners] {
        if (!AtspiThread::shared().watchTextChanges()) {
            // Nothing would tell of a change: the caller watches its own way.
            AtspiThread::shared().unwatchTextChanges();
            return std::uint64_t { 0 };
        }
        const auto watch = state->nextWatch++;
        state->valueWatches.push_back({ watch, key, listeners });
        return watch;
    });
    if (id == 0) {
        return {};
    }
    return Support::Subscription(
        [state = std::weak_ptr(state_), id,
            inner = std::make_shared<Support::Subscription>(std::move(registration.subscription))] {
            inner->cancel();
            if (auto alive = state.lock()) {
                AtspiThread::shared().post([alive, id] {
                    if (std::erase_if(alive->valueWatches, [id](const auto& watch) { return watch.id == id; }) > 0) {
                        AtspiThread::shared().unwatchTextChanges();
                    }
                });
            }
        });
}

} // namespace Platform
