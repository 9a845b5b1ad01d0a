#include "Platform/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <type_traits>

namespace Platform {

namespace {

QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

QClipboard::Mode mode(QtPasteboard::Selection selection)
{
    return selection == QtPasteboard::Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

// QClipboard lives on the UI thread, and its X11 selection is served by that thread's event loop:
// a worker (an insert or the end of a progressive take) hands the call there and waits for it.
// The UI thread never waits on such a worker, so the wait cannot deadlock.
template <typename Work>
auto onUiThread(Work work) -> std::invoke_result_t<Work>
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return work();
    }
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
        QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
    } else {
        std::invoke_result_t<Work> result {};
        QMetaObject::invokeMethod(application, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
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
    , watch_(std::make_unique<Watch>())
    , asked_(std::make_shared<Asked>())
{
    if (auto* board = clipboard()) {
        auto count = [watch = watch_.get()] { ++watch->changes; };
        watch_->connection = selection_ == Selection::clipboard
            ? QObject::connect(board, &QClipboard::dataChanged, count)
            : QObject::connect(board, &QClipboard::selectionChanged, count);
    }
}

std::shared_ptr<DictationCore::Pasteboard> QtPasteboard::primarySelection()
{
    return onUiThread([this] { return primarySelectionHere(); });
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

QtPasteboard::~QtPasteboard()
{
    QObject::disconnect(watch_->connection);
}

std::vector<DictationCore::Pasteboard::Item> QtPasteboard::items()
{
    return onUiThread([this] { return itemsHere(); });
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
    return onUiThread([this]() -> std::optional<std::string> {
    const ReadingOurOwn own;
    auto* board = clipboard();
    const QMimeData* data = board != nullptr ? board->mimeData(mode(selection_)) : nullptr;
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text().toStdString();
    });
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
    return onUiThread([this, text] {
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
    });
}

bool QtPasteboard::waitUntilAskedForTargets(std::chrono::milliseconds limit)
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return false; // the UI thread answers the request, so it cannot wait for it
    }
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
    return watch_->changes;
}

} // namespace Platform
