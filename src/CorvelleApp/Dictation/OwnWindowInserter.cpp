#include "CorvelleApp/Dictation/OwnWindowInserter.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>

#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

OwnWindowInserter::OwnWindowInserter(Services services)
    : services_(std::move(services))
{
}

pid_t OwnWindowInserter::currentProcess()
{
    return ::getpid();
}

bool OwnWindowInserter::ownWindowIsActive() const
{
    const auto front = services_.frontmost ? services_.frontmost->frontmost() : std::nullopt;
    return front && front->processId && *front->processId == services_.ownProcess;
}

bool OwnWindowInserter::insertIntoFocusedQtControl(const std::string& text)
{
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        return false;
    }
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    QCoreApplication::sendEvent(focus, &query);
    if (!query.value(Qt::ImEnabled).toBool() || query.value(Qt::ImReadOnly).toBool()) {
        return false;
    }
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdString(text));
    QCoreApplication::sendEvent(focus, &commit);
    return true;
}

DictationCore::InsertionOutcome OwnWindowInserter::insert(std::string_view text, std::function<void()> onLateFailure)
{
    if (!ownWindowIsActive()) {
        return services_.desktop->insert(text, std::move(onLateFailure));
    }
    struct Wait {
        std::mutex lock;
        std::condition_variable done;
        std::optional<bool> inserted;
        bool abandoned = false;
    };
    auto wait = std::make_shared<Wait>();
    services_.mainQueue->post([wait, text = std::string(text), insert = services_.insertIntoFocused] {
        {
            // Its text already went to the notepad.
            std::lock_guard hold(wait->lock);
            if (wait->abandoned) {
                return;
            }
        }
        const bool inserted = insert && insert(text);
        std::lock_guard hold(wait->lock);
        wait->inserted = inserted;
        wait->done.notify_all();
    });
    std::unique_lock hold(wait->lock);
    if (!wait->done.wait_for(hold, services_.patience, [&] { return wait->inserted.has_value(); })) {
        wait->abandoned = true;
        // The UI thread is busy: the text goes to the notepad rather than being typed late.
        Support::Log::info("Corvelle insert path=own-window result=timed-out");
        return DictationCore::InsertionOutcome::routedToNotepad();
    }
    Support::Log::info("Corvelle insert path=own-window result={}", *wait->inserted ? "inserted" : "no-field");
    return *wait->inserted ? DictationCore::InsertionOutcome::inserted(std::nullopt)
                           : DictationCore::InsertionOutcome::routedToNotepad();
}

OwnWindowAwareTyper::OwnWindowAwareTyper(
    std::shared_ptr<DictationCore::IncrementalTextTyping> desktop, std::shared_ptr<OwnWindowInserter> own)
    : desktop_(std::move(desktop))
    , own_(std::move(own))
{
}

bool OwnWindowAwareTyper::beginSession(const std::optional<std::string>& expectedBundleID)
{
    if (own_->ownWindowIsActive()) {
        return false;
    }
    return desktop_->beginSession(expectedBundleID);
}

} // namespace CorvelleApp
