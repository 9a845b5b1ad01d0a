#include "Platform/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

bool onTheUiThread()
{
    const auto* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

// Every use of QClipboard begins here, so the assertion guards each of them.
QClipboard* clipboard()
{
    Q_ASSERT_X(onTheUiThread(), "QtPasteboard", "QClipboard used off the UI thread");
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

QClipboard::Mode mode(QtPasteboard::Selection selection)
{
    return selection == QtPasteboard::Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace

// The calls that other threads hand to the UI thread, for one application. The UI thread serves
// them from its event loop; once that loop has ended (the program is quitting, and its UI thread
// may be waiting for those very threads to finish) it serves none: the waiting callers are let go
// and new ones are answered at once as by a clipboard that cannot be read or written. Serving
// resumes when the UI thread runs an event loop again.
struct QtPasteboard::UiThreadCalls : std::enable_shared_from_this<UiThreadCalls> {
    struct Call {
        std::function<void()> work;
        bool finished = false;
        bool abandoned = false;
    };

    std::mutex mutex;
    std::condition_variable settled;
    bool serving = true;
    std::vector<std::shared_ptr<Call>> pending;

    // Runs `work` on the UI thread and waits for it: true once it ran, false when the UI thread
    // serves no calls (then it never runs). Not on the UI thread.
    bool run(QCoreApplication* application, std::function<void()> work)
    {
        auto call = std::make_shared<Call>();
        call->work = std::move(work);
        {
            std::lock_guard lock(mutex);
            if (!serving) {
                return false;
            }
            pending.push_back(call);
        }
        QMetaObject::invokeMethod(application, Posted { shared_from_this(), call }, Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        settled.wait(lock, [&] { return call->finished || call->abandoned; });
        std::erase(pending, call);
        return call->finished;
    }

    // The main loop is ending (QCoreApplication::aboutToQuit, on the UI thread).
    void stopServing(QCoreApplication* application)
    {
        {
            std::lock_guard lock(mutex);
            serving = false;
            for (const auto& call : pending) {
                call->abandoned = true;
            }
        }
        settled.notify_all();
        // Runs only if the UI thread serves events again.
        QMetaObject::invokeMethod(
            application,
            [self = shared_from_this()] {
                std::lock_guard lock(self->mutex);
                self->serving = true;
            },
            Qt::QueuedConnection);
    }

private:
    // The posted event of one call. A call is abandoned and run only on the UI thread, so the two
    // never overlap: once abandoned (its caller has returned) its work is never run. An event
    // discarded unrun (the application destroyed first) abandons its call too.
    struct Posted {
        std::shared_ptr<UiThreadCalls> calls;
        std::shared_ptr<Call> call;

        Posted(std::shared_ptr<UiThreadCalls> calls, std::shared_ptr<Call> call)
            : calls(std::move(calls))
            , call(std::move(call))
        {
        }
        Posted(Posted&& other) noexcept = default;
        Posted(const Posted&) = delete;
        Posted& operator=(const Posted&) = delete;
        Posted& operator=(Posted&&) = delete;
        ~Posted()
        {
            if (call) {
                settle(false);
            }
        }

        void operator()()
        {
            {
                std::lock_guard lock(calls->mutex);
                if (call->abandoned) {
                    return;
                }
            }
            call->work();
            settle(true);
            call.reset();
        }

        void settle(bool ran)
        {
            {
                std::lock_guard lock(calls->mutex);
                (ran ? call->finished : call->abandoned) = true;
            }
            calls->settled.notify_all();
        }
    };
};

namespace {

// The one UiThreadCalls of the running application, made on the UI thread with the first
// pasteboard and living as long as the application (a child of it).
class UiThreadCallsHolder final : public QObject {
public:
    explicit UiThreadCallsHolder(QCoreApplication* application)
        : QObject(application)
        , calls(std::make_shared<QtPasteboard::UiThreadCalls>())
    {
        QObject::connect(application, &QCoreApplication::aboutToQuit, this,
            [calls = calls, application] { calls->stopServing(application); });
    }

    const std::shared_ptr<QtPasteboard::UiThreadCalls> calls;
};

std::shared_ptr<QtPasteboard::UiThreadCalls> uiThreadCallsOf(QCoreApplication* application)
{
    if (application == nullptr) {
        return nullptr;
    }
    Q_ASSERT(onTheUiThread());
    for (auto* child : application->children()) {
        if (auto* holder = dynamic_cast<UiThreadCallsHolder*>(child)) {
            return holder->calls;
        }
    }
    return (new UiThreadCallsHolder(application))->calls;
}

} // namespace

// Counts the requests for the offered formats of the text we set, once our own check of it is
// done: Qt answers another client's TARGETS request from QMimeData::formats() on the UI thread.
struct QtPasteboard::Asked {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t generation = 0;
    bool asked = false;
};

namespace {

// Set while this process reads its own selection (on the UI thread), which is nobody's request.
bool readingOurOwn = false;

class ReadingOurOwn {
public:
    ReadingOurOwn() { readingOurOwn = true; }
    ~ReadingOurOwn() { readingOurOwn = false; }
    ReadingOurOwn(const ReadingOurOwn&) = delete;
    ReadingOurOwn& operator=(const ReadingOurOwn&) = delete;
};

class AskedMimeData final : public QMimeData {
public:
    AskedMimeData(std::shared_ptr<QtPasteboard::Asked> asked, std::uint64_t generation)
        : asked_(std::move(asked))
        , generation_(generation)
    {
    }

    void arm() { armed_ = true; }

    QStringList formats() const override
    {
        if (armed_ && !readingOurOwn) {
            std::lock_guard lock(asked_->mutex);
            if (asked_->generation == generation_ && !asked_->asked) {
                asked_->asked = true;
                asked_->changed.notify_all();
            }
        }
        return QMimeData::formats();
    }

private:
    std::shared_ptr<QtPasteboard::Asked> asked_;
    std::uint64_t generation_;
    bool armed_ = false;
};

} // namespace

struct QtPasteboard::Watch {
    std::atomic<std::int64_t> changes = 0;
    QMetaObject::Connection connection;
};

QtPasteboard::QtPasteboard(Selection selection)
    : selection_(selection)
    , watch_(std::make_shared<Watch>())
    , asked_(std::make_shared<Asked>())
    , uiThreadCalls_(uiThreadCallsOf(QCoreApplication::instance()))
{
    if (auto* board = clipboard()) {
        // The connection holds the count, so a change signalled while this pasteboard goes away
        // on another thread still has it.
        auto count = [watch = watch_] { ++watch->changes; };
        watch_->connection = selection_ == Selection::clipboard
            ? QObject::connect(board, &QClipboard::dataChanged, count)
            : QObject::connect(board, &QClipboard::selectionChanged, count);
    }
}

QtPasteboard::~QtPasteboard()
{
    QObject::disconnect(watch_->connection);
}

// QClipboard lives on the UI thread, and its X11 selection is served by that thread's event loop:
// there a call runs at once; from another thread (an insert, the end of a progressive take) it is
// handed to the UI thread, and the caller waits for it. The UI thread never waits on such a caller
// while its loop runs; once the loop has ended the work is not run (see UiThreadCalls).
void QtPasteboard::onUiThread(const std::function<void()>& work)
{
    if (onTheUiThread() || uiThreadCalls_ == nullptr) {
        work();
        return;
    }
    uiThreadCalls_->run(QCoreApplication::instance(), work);
}

std::shared_ptr<DictationCore::Pasteboard> QtPasteboard::primarySelection()
{
    std::shared_ptr<DictationCore::Pasteboard> primary;
    onUiThread([&] { primary = primarySelectionHere(); });
    return primary;
}

std::shared_ptr<DictationCore::Pasteboard> QtPasteboard::primarySelectionHere()
{
    if (selection_ == Selection::primary) {
        return nullptr;
    }
    if (primary_ == nullptr) {
        auto* board = clipboard();
        if (board == nullptr || !board->supportsSelection()) {
            return nullptr;
        }
        primary_ = std::make_shared<QtPasteboard>(Selection::primary);
    }
    return primary_;
}

std::vector<DictationCore::Pasteboard::Item> QtPasteboard::items()
{
    std::vector<Item> items;
    onUiThread([&] { items = itemsHere(); });
    return items;
}

std::vector<DictationCore::Pasteboard::Item> QtPasteboard::itemsHere()
{
    const ReadingOurOwn own;
    auto* board = clipboard();
    const QMimeData* data = board != nullptr ? board->mimeData(mode(selection_)) : nullptr;
    if (data == nullptr) {
        return {};
    }
    Item item;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        item.push_back(
            { format.toStdString(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())) });
    }
    if (item.empty()) {
        return {};
    }
    return { item };
}

std::optional<std::string> QtPasteboard::string()
{
    std::optional<std::string> text;
    onUiThread([&] { text = stringHere(); });
    return text;
}

std::optional<std::string> QtPasteboard::stringHere()
{
    const ReadingOurOwn own;
    auto* board = clipboard();
    const QMimeData* data = board != nullptr ? board->mimeData(mode(selection_)) : nullptr;
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text().toStdString();
}

void QtPasteboard::clear()
{
    onUiThread([this] {
        if (auto* board = clipboard()) {
            board->clear(mode(selection_));
        }
    });
}

bool QtPasteboard::setString(std::string_view text)
{
    bool set = false;
    onUiThread([&] { set = setStringHere(text); });
    return set;
}

bool QtPasteboard::setStringHere(std::string_view text)
{
    auto* board = clipboard();
    if (board == nullptr) {
        return false;
    }
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(asked_->mutex);
        generation = ++asked_->generation;
        asked_->asked = false;
    }
    auto* data = new AskedMimeData(asked_, generation);
    data->setText(value);
    board->setMimeData(data, mode(selection_)); // takes ownership
    if (board->text(mode(selection_)) != value) {
        return false;
    }
    // Our own read above is done: from now on a request for the formats is another program's.
    data->arm();
    return true;
}

bool QtPasteboard::waitUntilAskedForTargets(std::chrono::milliseconds limit)
{
    if (QCoreApplication::instance() == nullptr || onTheUiThread()) {
        return false; // the UI thread answers the request, so it cannot wait for it
    }
    // Touches no QClipboard: the request is counted on the UI thread by AskedMimeData.
    std::unique_lock lock(asked_->mutex);
    return asked_->changed.wait_for(lock, limit, [this] { return asked_->asked; });
}

void QtPasteboard::writeItems(const std::vector<Item>& items)
{
    onUiThread([this, &items] {
        auto* board = clipboard();
        if (board == nullptr || items.empty()) {
            return;
        }
        auto* data = new QMimeData;
        for (const auto& representation : items.front()) {
            data->setData(QString::fromStdString(representation.type),
                QByteArray(representation.data.data(), static_cast<qsizetype>(representation.data.size())));
        }
        board->setMimeData(data, mode(selection_)); // takes ownership
    });
}

std::int64_t QtPasteboard::changeCount()
{
    // Counted by the clipboard's signals on the UI thread; read here without touching QClipboard.
    return watch_->changes;
}

} // namespace Platform
