#include "Platform/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QThread>

#include <atomic>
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

struct QtPasteboard::Watch {
    std::atomic<std::int64_t> changes = 0;
    QMetaObject::Connection connection;
};

QtPasteboard::QtPasteboard(Selection selection)
    : selection_(selection)
    , watch_(std::make_unique<Watch>())
{
    if (auto* board = clipboard()) {
        auto count = [watch = watch_.get()] { ++watch->changes; };
        watch_->connection = selection_ == Selection::clipboard
            ? QObject::connect(board, &QClipboard::dataChanged, count)
            : QObject::connect(board, &QClipboard::selectionChanged, count);
    }
}

std::shared_ptr<Pasteboard> QtPasteboard::primarySelection()
{
    return onUiThread([this] { return primarySelectionHere(); });
}

std::shared_ptr<Pasteboard> QtPasteboard::primarySelectionHere()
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

std::vector<Pasteboard::Item> QtPasteboard::items()
{
    return onUiThread([this] { return itemsHere(); });
}

std::vector<Pasteboard::Item> QtPasteboard::itemsHere()
{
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
    board->setText(value, mode(selection_));
    return board->text(mode(selection_)) == value;
    });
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
