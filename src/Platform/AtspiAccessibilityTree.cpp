#include "Platform/AtspiAccessibilityTree.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <atspi/atspi.h>

#include "Platform/AccessibilityBusStatus.h"
#include "Platform/AtspiCallBatch.h"
#include "Support/CallbackList.h"

namespace Platform {

namespace {

constexpr double defaultTimeoutSeconds = 0.25;
constexpr std::chrono::milliseconds busTimeout { 250 };
constexpr std::size_t focusSearchBudget = 400;
constexpr auto focusSearchTime = std::chrono::milliseconds(500);

// The one thread of the process that talks AT-SPI, with its own main context. AT-SPI can be
// initialised once per process, so the thread lives as long as the process once started.
class AtspiThread {
public:
    static AtspiThread& shared()
    {
        static AtspiThread* thread = new AtspiThread; // never destroyed: the thread outlives statics
        return *thread;
    }

    bool isAvailable() const { return available_; }

    // Runs `work` on the AT-SPI thread and waits for its result.
    template <class Work> auto call(Work work) -> decltype(work())
    {
        if (std::this_thread::get_id() == threadId_) {
            return work();
        }
        return start(std::move(work)).get();
    }

    // Starts `work` on the AT-SPI thread (at once when called there); its result comes through
    // the future.
    template <class Work> auto start(Work work) -> std::future<decltype(work())>
    {
        using Result = decltype(work());
        auto task = new std::packaged_task<Result()>(std::move(work));
        auto future = task->get_future();
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::packaged_task<Result()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::packaged_task<Result()>*>(data); });
        return future;
    }

    // Runs `work` on the AT-SPI thread later, without waiting.
    void post(std::function<void()> work)
    {
        auto task = new std::function<void()>(std::move(work));
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Event hooks, installed once on the thread; called on it.
    std::function<void(AtspiEvent*)> onFocus;
    std::function<void(AtspiEvent*)> onTextChange;

private:
    AtspiThread()
    {
        context_ = g_main_context_new();
        std::promise<void> started;
        thread_ = std::thread([this, &started] {
            threadId_ = std::this_thread::get_id();
            g_main_context_push_thread_default(context_);
            available_ = atspi_init() <= 1; // 1: already initialised
            // Only after init: set before it, the event connection never dispatches.
            atspi_set_main_context(context_);
            if (available_) {
                listen("object:state-changed:focused", [this](AtspiEvent* event) {
                    if (onFocus) {
                        onFocus(event);
                    }
                });
                textChanges_ = listener([this](AtspiEvent* event) {
                    if (onTextChange) {
                        onTextChange(event);
                    }
                });
            }
            GMainLoop* loop = g_main_loop_new(context_, FALSE);
            started.set_value();
            g_main_loop_run(loop);
        });
        started.get_future().wait();
    }

    // Text changes are listened to only while some value is watched: every application on the
    // desktop sends each change of its text to the bus as long as anyone listens, which slows
    // down every keystroke and insertion. On the AT-SPI thread.
public:
    void watchTextChanges()
    {
        if (textChangeWatchers_++ == 0 && textChanges_ != nullptr) {
            atspi_event_listener_register(textChanges_, "object:text-changed", nullptr);
        }
    }
    void unwatchTextChanges()
    {
        if (textChangeWatchers_ > 0 && --textChangeWatchers_ == 0 && textChanges_ != nullptr) {
            atspi_event_listener_deregister(textChanges_, "object:text-changed", nullptr);
        }
    }

private:
    static AtspiEventListener* listener(std::function<void(AtspiEvent*)> handler)
    {
        auto* stored = new std::function<void(AtspiEvent*)>(std::move(handler));
        return atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                (*static_cast<std::function<void(AtspiEvent*)>*>(data))(event);
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            stored, nullptr);
    }

    static void listen(const char* type, std::function<void(AtspiEvent*)> handler)
    {
        atspi_event_listener_register(listener(std::move(handler)), type, nullptr);
    }

    GMainContext* context_ = nullptr;
    AtspiEventListener* textChanges_ = nullptr;
    std::size_t textChangeWatchers_ = 0;
    std::thread thread_;
    std::thread::id threadId_;
    bool available_ = false;
};

void setTimeout(double seconds)
{
    const int milliseconds = std::max(1, static_cast<int>(seconds * 1000));
    atspi_set_timeout(milliseconds, std::max(milliseconds, 1000));
}

template <class T> T* take(T* value, GError* error)
{
    if (error != nullptr) {
        g_error_free(error);
    }
    return value;
}

bool hasState(AtspiAccessible* object, AtspiStateType type)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (states == nullptr) {
        return false;
    }
    const bool contains = atspi_state_set_contains(states, type) != FALSE;
    g_object_unref(states);
    return contains;
}

// The process behind an element's application. A bus name belongs to one connection, hence to one
// process, for the bus's life, so each is asked of the bus once (libatspi keys its applications
// by bus name the same way). On the AT-SPI thread only.
std::optional<pid_t> processOf(AtspiAccessible* object)
{
    static std::map<std::string, pid_t> known;
    const auto* base = reinterpret_cast<AtspiObject*>(object);
    const std::string busName
        = (base->app != nullptr && base->app->bus_name != nullptr) ? base->app->bus_name : std::string();
    if (!busName.empty()) {
        if (const auto found = known.find(busName); found != known.end()) {
            return found->second;
        }
    }
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!busName.empty()) {
        known.emplace(busName, static_cast<pid_t>(pid));
    }
    return static_cast<pid_t>(pid);
}

// An element's states as AT-SPI sends them: bit n is state n.
using StateBits = std::uint64_t;

bool contains(std::optional<StateBits> states, AtspiStateType type)
{
    return states && ((*states >> static_cast<unsigned>(type)) & 1U) != 0;
}

// Whether the element that had the focus last still has it, in the active application, from the
// states and process just read (absent: unanswered). An application busy with the keys just typed
// into it can leave a read unanswered within the timeout; an unanswered read is not taken for a
// focus change, which a focus-out event would have told.
bool stillFocused(
    std::optional<StateBits> states, std::optional<pid_t> process, std::optional<pid_t> activeProcess)
{
    const bool answered = states && *states != 0;
    if (contains(states, ATSPI_STATE_DEFUNCT) || (answered && !contains(states, ATSPI_STATE_FOCUSED))) {
        return false;
    }
    return !activeProcess || !process || *process == *activeProcess;
}

std::string camelCase(const std::string& words)
{
    std::string result;
    bool upper = true;
    for (const char c : words) {
        if (c == ' ' || c == '-' || c == '_') {
            upper = true;
        } else {
            result += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return result;
}

enum class TextUnit { codePoint, utf16 };

// Code points of UTF-8 text, with their UTF-16 lengths.
std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> points;
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
        points.push_back(g_utf8_get_char(p));
    }
    return points;
}

// Toolkit offset → code-point offset, clamped to the text.
std::size_t toCodePoints(const std::vector<char32_t>& points, long offset, TextUnit unit)
{
    if (offset <= 0) {
        return 0;
    }
    if (unit == TextUnit::codePoint) {
        return std::min(points.size(), static_cast<std::size_t>(offset));
    }
    long units = 0;
    for (std::size_t index = 0; index < points.size(); ++index) {
        if (units >= offset) {
            return index;
        }
        units += points[index] > 0xFFFF ? 2 : 1;
    }
    return points.size();
}

long toToolkit(const std::vector<char32_t>& points, std::size_t codePointOffset, TextUnit unit)
{
    codePointOffset = std::min(codePointOffset, points.size());
    if (unit == TextUnit::codePoint) {
        return static_cast<long>(codePointOffset);
    }
    long units = 0;
    for (std::size_t index = 0; index < codePointOffset; ++index) {
        units += points[index] > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string keyOf(AtspiAccessible* object)
{
    const auto* base = reinterpret_cast<AtspiObject*>(object);
    const char* bus = (base->app != nullptr && base->app->bus_name != nullptr) ? base->app->bus_name : "";
    return std::string(bus) + "\n" + (base->path != nullptr ? base->path : "");
}

class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiAccessible* object) // takes a reference
        : object_(object)
        , key_(keyOf(object))
    {
    }
    ~AtspiElement() override
    {
        AtspiThread::shared().post([object = object_] { g_object_unref(object); });
    }

    const std::string& key() const { return key_; }
    AtspiAccessible* object() const { return object_; }

    void setMessagingTimeout(double seconds) override { timeout_ = seconds; }

    std::optional<std::string> role() override
    {
        return run([this] { return attributesFrom(lookAt(Use::read)).role; });
    }

    std::optional<std::string> subrole() override
    {
        return run([this] { return subroleOf(rawRole()); });
    }

    std::optional<std::string> value() override
    {
        return run([this] { return readValue(); });
    }

    bool isValueSettable() override
    {
        return run([this] { return attributesFrom(lookAt(Use::read)).settable; });
    }

    Attributes attributes() override
    {
        {
            std::lock_guard lock(prefetchLock_);
            if (prefetched_.attributes && isFresh(prefetched_)) {
                auto read = std::move(*prefetched_.attributes);
                prefetched_.attributes.reset();
                return read;
            }
        }
        return run([this] { return attributesFrom(lookAt(Use::read)); });
    }

    // What the focus lookup asks of an element: its states only, or also what a write into it
    // reads first (its value and selection), kept for the reads that follow at once.
    enum class Use { read, write };

    // What one look at the remembered element found, for the focus check.
    struct FocusLook {
        std::optional<StateBits> states;
        std::optional<pid_t> process;
        Attributes attributes;
        bool hasText = false;
        std::optional<std::string> value;
        std::optional<std::pair<long, long>> selection;
    };

    // On the AT-SPI thread: one round trip, whatever `use` asks for.
    FocusLook lookForFocus(Use use)
    {
        auto look = lookAt(use);
        FocusLook found;
        found.states = look.states;
        found.process = processOf(object_);
        found.attributes = attributesFrom(look);
        found.hasText = look.hasText;
        found.value = std::move(look.value);
        found.selection = look.selection;
        return found;
    }

    // Keeps what a look for a write read, for the reads that follow at once. Any thread.
    void keepForWrite(FocusLook&& look)
    {
        std::lock_guard lock(prefetchLock_);
        prefetched_ = Prefetched { std::move(look.attributes), std::move(look.value), look.selection, look.hasText,
            std::chrono::steady_clock::now() };
    }

    std::optional<Range> selectedRange() override
    {
        return run([this]() -> std::optional<Range> {
            const auto text = readValue();
            const auto selection = readSelection();
            if (!text || !selection) {
                return std::nullopt;
            }
            const auto points = codePoints(*text);
            const auto unit = textUnit();
            const auto start = toCodePoints(points, selection->first, unit);
            const auto end = std::max(start, toCodePoints(points, selection->second, unit));
            return Range { start, end - start };
        });
    }

    std::optional<std::size_t> characterCount() override
    {
        return run([this]() -> std::optional<std::size_t> {
            const auto text = readValue();
            if (!text) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(g_utf8_strlen(text->c_str(), -1));
        });
    }

    bool setValue(std::string_view text) override
    {
        forgetPrefetched();
        return run([this, value = std::string(text)] {
            AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object_);
            if (editable == nullptr) {
                return false;
            }
            GError* error = nullptr;
            bool accepted = atspi_editable_text_set_text_contents(editable, value.c_str(), &error) != FALSE;
            if (error != nullptr) {
                g_error_free(error);
                accepted = false;
            }
            g_object_unref(editable);
            return accepted;
        });
    }

    bool setSelectedText(std::string_view text) override
    {
        return run([this, &text] { return replaceSelection(text, ReadBack::no).accepted; });
    }

    SelectedTextWrite writeSelectedText(std::string_view text) override
    {
        return run([this, &text] { return replaceSelection(text, ReadBack::yes); });
    }

    std::shared_ptr<AccessibleElement> parent() override
    {
        return run([this]() -> std::shared_ptr<AccessibleElement> {
            GError* error = nullptr;
            AtspiAccessible* parent = take(atspi_accessible_get_parent(object_, &error), error);
            if (parent == nullptr) {
                return nullptr;
            }
            return std::make_shared<AtspiElement>(parent);
        });
    }

    std::vector<std::shared_ptr<AccessibleElement>> children() override
    {
        return run([this] {
            std::vector<std::shared_ptr<AccessibleElement>> children;
            GError* error = nullptr;
            const gint count = atspi_accessible_get_child_count(object_, &error);
            if (error != nullptr) {
                g_error_free(error);
                return children;
            }
            for (gint index = 0; index < count; ++index) {
                GError* childError = nullptr;
                AtspiAccessible* child
                    = take(atspi_accessible_get_child_at_index(object_, index, &childError), childError);
                if (child != nullptr) {
                    children.push_back(std::make_shared<AtspiElement>(child));
                }
            }
            return children;
        });
    }

    bool isSameElement(const AccessibleElement& other) const override
    {
        const auto* atspi = dynamic_cast<const AtspiElement*>(&other);
        return atspi != nullptr && atspi->key_ == key_;
    }

private:
    template <class Work> auto run(Work work) -> decltype(work())
    {
        return AtspiThread::shared().call([this, &work] {
            setTimeout(timeout_);
            return work();
        });
    }

    // On the AT-SPI thread from here on.

    // An element's role does not change: it is asked once.
    std::optional<AtspiRole> rawRole()
    {
        if (!rawRole_) {
            GError* error = nullptr;
            const AtspiRole role = atspi_accessible_get_role(object_, &error);
            if (error != nullptr) {
                g_error_free(error);
                return std::nullopt;
            }
            rawRole_ = role;
        }
        return rawRole_;
    }

    struct Look {
        std::optional<StateBits> states;
        // With Use::write, for an element with text: its value and its selection (or the caret as
        // an empty range), in the toolkit's units.
        bool hasText = false;
        std::optional<std::string> value;
        std::optional<std::pair<long, long>> selection;
    };

    // The element's states (and its role, the first time), with Use::write also its value and
    // selection: all in one round trip.
    Look lookAt(Use use)
    {
        AtspiCallBatch batch(object_, timeoutMilliseconds());
        const auto statesCall = batch.getState();
        const auto roleCall = rawRole_ ? AtspiCallBatch::none : batch.getRole();
        const auto interfacesCall = interfaces_ ? AtspiCallBatch::none : batch.getInterfaces();
        // The text is asked for while it is not known whether there is any (then unanswered).
        const bool readText = use == Use::write && (!interfaces_ || interfaces_->text);
        const auto reads = readText ? queueValueAndSelection(batch) : ValueAndSelection {};
        const auto toolkitCall = readText && !knownTextUnit() ? batch.getToolkitName() : AtspiCallBatch::none;
        batch.run();
        Look look;
        look.states = batch.states(statesCall);
        if (const auto role = batch.unsignedInteger(roleCall)) {
            rawRole_ = static_cast<AtspiRole>(*role);
        }
        if (const auto names = batch.strings(interfacesCall)) {
            const auto implements = [&](std::string_view name) {
                return std::find(names->begin(), names->end(), name) != names->end();
            };
            interfaces_ = Interfaces { implements("org.a11y.atspi.Text"), implements("org.a11y.atspi.EditableText") };
        }
        if (toolkitCall != AtspiCallBatch::none) {
            learnTextUnit(batch.string(toolkitCall));
        }
        look.hasText = readText && hasTextInterface();
        if (look.hasText) {
            look.value = batch.string(reads.value);
            look.selection = selectionFrom(batch, reads);
        }
        return look;
    }

    struct ValueAndSelection {
        AtspiCallBatch::Call value = AtspiCallBatch::none;
        AtspiCallBatch::Call selections = AtspiCallBatch::none;
        AtspiCallBatch::Call selection = AtspiCallBatch::none;
        AtspiCallBatch::Call caret = AtspiCallBatch::none;
    };
    static ValueAndSelection queueValueAndSelection(AtspiCallBatch& batch)
    {
        ValueAndSelection calls;
        calls.value = batch.getText(0, -1);
        calls.selections = batch.getSelectionCount();
        calls.selection = batch.getSelection(0);
        calls.caret = batch.getCaretOffset();
        return calls;
    }
    // The first selection when there is a non-empty one, else the caret as an empty range.
    static std::optional<std::pair<long, long>> selectionFrom(const AtspiCallBatch& batch, const ValueAndSelection& calls)
    {
        if (batch.integer(calls.selections).value_or(0) > 0) {
            if (const auto selected = batch.range(calls.selection); selected && selected->second > selected->first) {
                return selected;
            }
        }
        if (const auto caret = batch.integer(calls.caret)) {
            return std::pair<long, long>(*caret, *caret);
        }
        return std::nullopt;
    }

    // The interfaces that matter here, once asked.
    struct Interfaces {
        bool text = false;
        bool editableText = false;
    };

    bool hasTextInterface()
    {
        if (interfaces_) {
            return interfaces_->text;
        }
        AtspiText* text = atspi_accessible_get_text_iface(object_);
        if (text == nullptr) {
            return false;
        }
        g_object_unref(text);
        return true;
    }

    bool hasEditableTextInterface()
    {
        if (interfaces_) {
            return interfaces_->editableText;
        }
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object_);
        if (editable == nullptr) {
            return false;
        }
        g_object_unref(editable);
        return true;
    }

    Attributes attributesFrom(const Look& look)
    {
        const auto raw = rawRole();
        Attributes read;
        read.role = raw ? mappedRole(*raw, look.states) : std::nullopt;
        read.subrole = subroleOf(raw);
        read.settable = settable(look.states);
        return read;
    }

    static std::optional<std::string> mappedRole(AtspiRole role, std::optional<StateBits> states)
    {
        switch (role) {
        case ATSPI_ROLE_ENTRY:
        case ATSPI_ROLE_SPIN_BUTTON:
        case ATSPI_ROLE_PASSWORD_TEXT:
            return "AXTextField";
        case ATSPI_ROLE_TEXT:
            // GTK 3 entries and Qt line edits both report the generic text role; only the
            // single-line state tells a field from an area.
            return contains(states, ATSPI_STATE_SINGLE_LINE) ? "AXTextField" : "AXTextArea";
        case ATSPI_ROLE_TERMINAL:
            return "AXTextArea";
        case ATSPI_ROLE_PARAGRAPH:
            if (contains(states, ATSPI_STATE_EDITABLE)) {
                return "AXTextArea";
            }
            break;
        case ATSPI_ROLE_COMBO_BOX:
            return "AXComboBox";
        case ATSPI_ROLE_DOCUMENT_WEB:
            return "AXWebArea";
        case ATSPI_ROLE_PUSH_BUTTON:
            return "AXButton";
        case ATSPI_ROLE_PANEL:
        case ATSPI_ROLE_SECTION:
            return "AXGroup";
        default:
            break;
        }
        gchar* name = atspi_role_get_name(role);
        std::string mapped = "AX" + camelCase(name != nullptr ? name : "unknown");
        g_free(name);
        return mapped;
    }

    static std::optional<std::string> subroleOf(std::optional<AtspiRole> role)
    {
        if (role == ATSPI_ROLE_PASSWORD_TEXT) {
            return "AXSecureTextField";
        }
        return std::nullopt;
    }

    bool settable(std::optional<StateBits> states)
    {
        return contains(states, ATSPI_STATE_EDITABLE) && hasEditableTextInterface();
    }

    // What the focus lookup read for a write that follows at once. Reads of the caller's thread
    // and of the AT-SPI thread both take it, so it has a lock of its own.
    struct Prefetched {
        std::optional<Attributes> attributes;
        std::optional<std::string> value;
        std::optional<std::pair<long, long>> selection;
        bool hasText = false;
        std::chrono::steady_clock::time_point at;
    };
    static constexpr auto prefetchLife = std::chrono::milliseconds(50);
    static bool isFresh(const Prefetched& prefetched)
    {
        return std::chrono::steady_clock::now() - prefetched.at <= prefetchLife;
    }
    std::optional<Prefetched> takePrefetched()
    {
        std::lock_guard lock(prefetchLock_);
        std::optional<Prefetched> taken;
        if (prefetched_.hasText && prefetched_.value && isFresh(prefetched_)) {
            taken = std::move(prefetched_);
        }
        prefetched_ = {};
        return taken;
    }
    void forgetPrefetched()
    {
        std::lock_guard lock(prefetchLock_);
        prefetched_ = {};
    }

    // Deletes the selection and inserts the text at its start (at the caret when nothing is
    // selected), reading the value before and, with ReadBack::yes, after. The reads before the
    // write go out together (or come from the focus lookup just made), and so do the insert and
    // the read after it.
    enum class ReadBack { no, yes };
    SelectedTextWrite replaceSelection(std::string_view text, ReadBack readBack)
    {
        SelectedTextWrite write;
        auto prefetched = takePrefetched();
        const std::string insert(text);
        if (!g_utf8_validate(insert.data(), static_cast<gssize>(insert.size()), nullptr)) {
            return write;
        }
        const auto unit = textUnit();
        AtspiCallBatch batch(object_, timeoutMilliseconds());
        std::optional<std::pair<long, long>> selection;
        if (prefetched) {
            write.before = std::move(prefetched->value);
            selection = prefetched->selection;
        } else {
            const auto reads = queueValueAndSelection(batch);
            batch.run();
            write.before = batch.string(reads.value);
            selection = selectionFrom(batch, reads);
        }
        if (!write.before) {
            return write;
        }
        // Offsets are recomputed from code points so that neither end lies past the text.
        const auto points = codePoints(*write.before);
        std::size_t start = points.size();
        std::size_t end = points.size();
        if (selection) {
            start = toCodePoints(points, selection->first, unit);
            end = std::max(start, toCodePoints(points, selection->second, unit));
        }
        if (end > start) {
            // The insert goes out only once the selection is gone.
            const auto deleteCall = batch.deleteText(toToolkit(points, start, unit), toToolkit(points, end, unit));
            batch.run();
            if (!batch.boolean(deleteCall).value_or(false)) {
                return write;
            }
        }
        if (insert.empty()) {
            write.accepted = true;
            if (readBack == ReadBack::yes) {
                write.after = readValue();
            }
            return write;
        }
        const auto inserted = codePoints(insert);
        const long length
            = unit == TextUnit::utf16 ? toToolkit(inserted, inserted.size(), unit) : static_cast<long>(insert.size());
        const auto insertCall = batch.insertText(toToolkit(points, start, unit), insert, length);
        const auto afterCall = readBack == ReadBack::yes ? batch.getText(0, -1) : AtspiCallBatch::none;
        batch.run();
        write.accepted = batch.boolean(insertCall).value_or(false);
        if (write.accepted) {
            write.after = batch.string(afterCall);
        }
        return write;
    }

    int timeoutMilliseconds() const { return std::max(1, static_cast<int>(timeout_ * 1000)); }

    std::optional<std::string> readValue()
    {
        AtspiText* text = atspi_accessible_get_text_iface(object_);
        if (text == nullptr) {
            return std::nullopt;
        }
        // One round trip: an end offset of -1 means the end of the text to GTK and Qt alike.
        GError* error = nullptr;
        std::optional<std::string> value;
        gchar* content = atspi_text_get_text(text, 0, -1, &error);
        if (error == nullptr && content != nullptr) {
            value = std::string(content);
        }
        g_free(content);
        if (error != nullptr) {
            g_error_free(error);
        }
        g_object_unref(text);
        return value;
    }

    // The selection (or the caret) in the toolkit's units.
    std::optional<std::pair<long, long>> readSelection()
    {
        AtspiText* text = atspi_accessible_get_text_iface(object_);
        if (text == nullptr) {
            return std::nullopt;
        }
        std::optional<std::pair<long, long>> range;
        GError* error = nullptr;
        const gint selections = atspi_text_get_n_selections(text, &error);
        if (error == nullptr && selections > 0) {
            AtspiRange* selected = atspi_text_get_selection(text, 0, &error);
            if (error == nullptr && selected != nullptr && selected->end_offset > selected->start_offset) {
                range = std::pair<long, long>(selected->start_offset, selected->end_offset);
            }
            g_free(selected);
        }
        if (error != nullptr) {
            g_error_free(error);
            error = nullptr;
        }
        if (!range) {
            const gint caret = atspi_text_get_caret_offset(text, &error);
            if (error == nullptr) {
                range = std::pair<long, long>(caret, caret);
            } else {
                g_error_free(error);
            }
        }
        g_object_unref(text);
        return range;
    }

    // The unit of the element's application, when it is known already.
    std::optional<TextUnit> knownTextUnit()
    {
        if (!unit_) {
            const auto& units = unitsByApplication();
            if (const auto found = units.find(busName()); found != units.end()) {
                unit_ = found->second;
            }
        }
        return unit_;
    }

    void learnTextUnit(const std::optional<std::string>& toolkit)
    {
        unit_ = (toolkit && g_ascii_strncasecmp(toolkit->c_str(), "qt", 2) == 0) ? TextUnit::utf16 : TextUnit::codePoint;
        if (toolkit) {
            unitsByApplication()[busName()] = *unit_;
        }
    }

    TextUnit textUnit()
    {
        if (!knownTextUnit()) {
            AtspiCallBatch batch(object_, timeoutMilliseconds());
            const auto toolkitCall = batch.getToolkitName();
            batch.run();
            learnTextUnit(batch.string(toolkitCall));
        }
        return *unit_;
    }

    // An application's toolkit, by its bus name, for the life of the process.
    static std::map<std::string, TextUnit>& unitsByApplication()
    {
        static std::map<std::string, TextUnit> units;
        return units;
    }

    std::string busName() const
    {
        const auto* base = reinterpret_cast<AtspiObject*>(object_);
        return (base->app != nullptr && base->app->bus_name != nullptr) ? base->app->bus_name : std::string();
    }

    AtspiAccessible* object_;
    std::string key_;
    std::atomic<double> timeout_ = defaultTimeoutSeconds;
    std::optional<TextUnit> unit_;
    std::optional<AtspiRole> rawRole_;
    std::optional<Interfaces> interfaces_;
    std::mutex prefetchLock_;
    Prefetched prefetched_;
};

} // namespace

struct AtspiAccessibilityTree::State {
    std::shared_ptr<Support::MainQueue> mainQueue;
    std::shared_ptr<FrontmostApplicationSource> frontmost;
    Support::CallbackList<std::shared_ptr<AccessibleElement>> focusListeners;

    // Only touched on the AT-SPI thread.
    std::shared_ptr<AtspiElement> lastFocused;
    struct ValueWatch {
        std::uint64_t id;
        std::string key;
        std::shared_ptr<Support::CallbackList<>> listeners;
    };
    std::vector<ValueWatch> valueWatches;
    std::uint64_t nextWatch = 1;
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
    thread.onFocus = [](AtspiEvent* event) {
        if (event->source == nullptr) {
            return;
        }
        if (event->detail1 != 1) {
            // The remembered element lost the focus: only a fresh look may name the next one.
            const auto key = keyOf(event->source);
            for (const auto& state : liveTrees()) {
                if (state->lastFocused != nullptr && state->lastFocused->key() == key) {
                    state->lastFocused.reset();
                }
            }
            return;
        }
        for (const auto& state : liveTrees()) {
            auto element = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
            state->lastFocused = element;
            if (state->mainQueue != nullptr) {
                state->mainQueue->post([weak = std::weak_ptr(state), element] {
                    if (auto alive = weak.lock()) {
                        alive->focusListeners.invokeAll(element);
                    }
                });
            }
        }
    };
    thread.onTextChange = [](AtspiEvent* event) {
        if (event->source == nullptr) {
            return;
        }
        const auto key = keyOf(event->source);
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
    std::shared_ptr<Support::MainQueue> mainQueue, std::shared_ptr<FrontmostApplicationSource> frontmost)
    : state_(std::make_shared<State>())
{
    state_->mainQueue = std::move(mainQueue);
    state_->frontmost = std::move(frontmost);
    auto& thread = AtspiThread::shared();
    thread.call([&thread] {
        if (!thread.onFocus) {
            installHooks(thread);
        }
        return true;
    });
    std::lock_guard lock(treesMutex);
    trees.push_back(state_);
}

AtspiAccessibilityTree::~AtspiAccessibilityTree()
{
    // The element handles must be dropped on the AT-SPI thread's terms.
    AtspiThread::shared().call([state = state_] {
        state->lastFocused.reset();
        for (std::size_t index = 0; index < state->valueWatches.size(); ++index) {
            AtspiThread::shared().unwatchTextChanges();
        }
        state->valueWatches.clear();
        return true;
    });
}

bool AtspiAccessibilityTree::isTrusted()
{
    if (!AtspiThread::shared().isAvailable()) {
        return false;
    }
    return AtspiThread::shared().call(
        [] { return AccessibilityBusStatus::read("IsEnabled", busTimeout).value_or(false); });
}

namespace {

std::shared_ptr<AccessibleElement> lookUpFocus(AtspiAccessibilityTree::State& tree, AtspiElement::Use use)
{
    auto& thread = AtspiThread::shared();
    if (!thread.isAvailable()) {
        return nullptr;
    }
    // The remembered element is looked at while the active window's process is read from the X
    // server: the two round trips overlap.
    using Remembered = std::pair<std::shared_ptr<AtspiElement>, AtspiElement::FocusLook>;
    auto remembered = thread.start([state = &tree, use]() -> Remembered {
        setTimeout(defaultTimeoutSeconds);
        auto last = state->lastFocused;
        if (last == nullptr) {
            return {};
        }
        auto look = last->lookForFocus(use);
        return { std::move(last), std::move(look) };
    });
    std::optional<pid_t> activeProcess;
    if (tree.frontmost != nullptr) {
        if (const auto application = tree.frontmost->frontmost()) {
            activeProcess = application->processId;
        }
    }
    if (auto [last, look] = remembered.get(); last != nullptr && stillFocused(look.states, look.process, activeProcess)) {
        if (use == AtspiElement::Use::write) {
            last->keepForWrite(std::move(look));
        }
        return last;
    }
    return thread.call([state = &tree, activeProcess]() -> std::shared_ptr<AccessibleElement> {
        setTimeout(defaultTimeoutSeconds);
        const auto belongs
            = [&](AtspiAccessible* object) { return !activeProcess || processOf(object) == activeProcess; };
        // No usable focus event (the focus moved before we listened, or the event was lost):
        // search the active application, its active window first.
        const auto deadline = std::chrono::steady_clock::now() + focusSearchTime;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (desktop == nullptr) {
            return nullptr;
        }
        std::deque<AtspiAccessible*> queue;
        GError* error = nullptr;
        const gint applications = atspi_accessible_get_child_count(desktop, &error);
        for (gint index = 0; error == nullptr && index < applications; ++index) {
            GError* childError = nullptr;
            AtspiAccessible* application
                = take(atspi_accessible_get_child_at_index(desktop, index, &childError), childError);
            if (application == nullptr) {
                continue;
            }
            if (!belongs(application)) {
                g_object_unref(application);
                continue;
            }
            queue.push_back(application);
        }
        if (error != nullptr) {
            g_error_free(error);
        }
        g_object_unref(desktop);
        std::shared_ptr<AtspiElement> found;
        std::size_t examined = 0;
        while (!queue.empty()) {
            AtspiAccessible* object = queue.front();
            queue.pop_front();
            if (found == nullptr && examined < focusSearchBudget && std::chrono::steady_clock::now() < deadline) {
                ++examined;
                if (hasState(object, ATSPI_STATE_FOCUSED)) {
                    found = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(object)));
                } else if (hasState(object, ATSPI_STATE_SHOWING)
                    || atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_APPLICATION) {
                    GError* countError = nullptr;
                    const gint count = atspi_accessible_get_child_count(object, &countError);
                    if (countError != nullptr) {
                        g_error_free(countError);
                    }
                    for (gint index = 0; index < count; ++index) {
                        GError* childError = nullptr;
                        AtspiAccessible* child
                            = take(atspi_accessible_get_child_at_index(object, index, &childError), childError);
                        if (child != nullptr) {
                            queue.push_back(child);
                        }
                    }
                }
            }
            g_object_unref(object);
        }
        if (found != nullptr) {
            state->lastFocused = found;
        }
        return found;
    });
}

} // namespace

std::shared_ptr<AccessibleElement> AtspiAccessibilityTree::focusedElement()
{
    return lookUpFocus(*state_, AtspiElement::Use::read);
}

std::shared_ptr<AccessibleElement> AtspiAccessibilityTree::focusedElementForWriting()
{
    return lookUpFocus(*state_, AtspiElement::Use::write);
}

void AtspiAccessibilityTree::setApplicationHint(pid_t, ApplicationHint)
{
    if (!AtspiThread::shared().isAvailable()) {
        return;
    }
    AtspiThread::shared().post([] {
        AccessibilityBusStatus::enable("IsEnabled", busTimeout);
        AccessibilityBusStatus::enable("ScreenReaderEnabled", busTimeout);
    });
}

Support::Subscription AtspiAccessibilityTree::observeFocus(
    std::function<void(const std::shared_ptr<AccessibleElement>&)> listener)
{
    return state_->focusListeners.add(std::move(listener)).subscription;
}

Support::Subscription AtspiAccessibilityTree::observeValue(
    const std::shared_ptr<AccessibleElement>& element, std::function<void()> listener)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(element.get());
    if (atspi == nullptr) {
        return {};
    }
    auto listeners = std::make_shared<Support::CallbackList<>>();
    auto registration = listeners->add([listener = std::move(listener)] { listener(); });
    const auto id = AtspiThread::shared().call([state = state_, key = atspi->key(), listeners] {
        const auto watch = state->nextWatch++;
        state->valueWatches.push_back({ watch, key, listeners });
        AtspiThread::shared().watchTextChanges();
        return watch;
    });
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
