#pragma once

// The calls page's view tests: a calls model over a memory store of calls, driven and
// watched from QML.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "CorvelleUI/Calls/CallsPageSection.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

// A calls section whose phase the test sets and whose closures it reads back.
class CallsFixturePage : public QObject {
    Q_OBJECT
    Q_PROPERTY(CorvelleUI::CallsViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(int recordToggles READ recordToggles NOTIFY actionsChanged)
    Q_PROPERTY(QString retried READ retried NOTIFY actionsChanged)
    Q_PROPERTY(QString copied READ copied NOTIFY actionsChanged)
    // "callID lens", the lens "standard" for none.
    Q_PROPERTY(QString reanalysed READ reanalysed NOTIFY actionsChanged)
    // Every recap e-mail sent: "to1,to2|subject|body".
    Q_PROPERTY(QStringList recaps READ recaps NOTIFY actionsChanged)
    // Every share: "new <call> <channel> <type>" or "add <call> <session> <type>".
    Q_PROPERTY(QStringList shares READ shares NOTIFY actionsChanged)
    // What the next recap send answers: "sent", "failed" or "disconnected"; "hold" keeps it
    // sending until `releaseRecap`, then answers "sent".
    Q_PROPERTY(QString recapOutcome MEMBER recapOutcome_)

public:
    CallsFixturePage(std::shared_ptr<Store::MemoryStore> store, std::shared_ptr<Support::Executor> executor,
        std::shared_ptr<Support::MainQueue> mainQueue)
        : store_(std::move(store))
    {
        calls_ = std::make_shared<CorvelleUI::CallsViewModel>(CorvelleUI::CallsViewModel::Services {
            .store = store_,
            .now = [] { return fixtureNow(); },
            .calendar = Support::Calendar::named("UTC"),
            .executor = std::move(executor),
            .mainQueue = std::move(mainQueue),
        });
        QQmlEngine::setObjectOwnership(calls_.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(calls_->calls(), QQmlEngine::CppOwnership);
        calls_->actions.onRecordToggle = [this] {
            ++recordToggles_;
            Q_EMIT actionsChanged();
        };
        calls_->actions.onRetry = [this](const std::string& id) {
            retried_ = QString::fromStdString(id);
            Q_EMIT actionsChanged();
        };
        calls_->actions.copyText = [this](const std::string& text) {
            copied_ = QString::fromStdString(text);
            Q_EMIT actionsChanged();
        };
        calls_->actions.onReanalyze = [this](const std::string& id, const std::optional<std::string>& lens) {
            reanalysed_ = QString::fromStdString(id + " " + lens.value_or("standard"));
            Q_EMIT actionsChanged();
        };
        calls_->actions.googleConnected = [] { return true; };
        calls_->actions.sendRecapEmail = [this, hold = hold_](const std::vector<std::string>& to,
                                             const std::string& subject, const std::string& body) {
            // Called off the UI thread: the record is made on it.
            std::string joined;
            for (const auto& address : to)
                joined += (joined.empty() ? "" : ",") + address;
            const auto line = QString::fromStdString(joined + "|" + subject + "|" + body);
            std::string outcome;
            QMetaObject::invokeMethod(this, [this, line, &outcome] {
                recaps_.append(line);
                outcome = recapOutcome_.toStdString();
                Q_EMIT actionsChanged();
            }, Qt::BlockingQueuedConnection);
            if (outcome == "hold")
                hold->wait();
            return outcome == "failed" ? CorvelleUI::EmailRecapSendOutcome::failed
                : outcome == "disconnected" ? CorvelleUI::EmailRecapSendOutcome::disconnected
                                            : CorvelleUI::EmailRecapSendOutcome::sent;
        };
        calls_->actions.shareTargets = [] {
            return std::vector<CorvelleUI::ChannelShareTarget> { { "ch-sales", "sales", {} },
                { "ch-team", "team <b>", { { "t-sync", "Sync", "\U0001F91D" }, { std::nullopt, "Other", std::nullopt } } } };
        };
        calls_->shareOffer()->findCompatibleSession
            = [](const std::string&,
                  const std::string& channelID) -> std::optional<CorvelleUI::CallShareOffer::CompatibleSession> {
            if (channelID == "ch-team")
                return CorvelleUI::CallShareOffer::CompatibleSession { "s-1", "Monday sync" };
            return std::nullopt;
        };
        calls_->shareOffer()->onShareToChannel
            = [this](const std::string& call, const std::string& channel, const std::optional<std::string>& type) {
                  shares_.append(QString::fromStdString("new " + call + " " + channel + " " + type.value_or("-")));
                  Q_EMIT actionsChanged();
              };
        calls_->shareOffer()->onAddToSession
            = [this](const std::string& call, const std::string& session, const std::optional<std::string>& type) {
                  shares_.append(QString::fromStdString("add " + call + " " + session + " " + type.value_or("-")));
                  Q_EMIT actionsChanged();
              };
        calls_->actions.lenses = [] {
            return std::vector<AppCore::CallLens> { { .id = "lens_sales", .name = "Sales call" },
                { .id = "lens_rtl", .name = "\u05e4\u05d2\u05d9\u05e9\u05d4 <b>&amp;</b>" } };
        };
    }

    static Support::Date fixtureNow() { return Support::Date::fromSecondsSince1970(1'772'452'800); } // 2026-03-02 12:00Z

    CorvelleUI::CallsViewModel* viewModel() const { return calls_.get(); }
    int recordToggles() const { return recordToggles_; }
    const QString& retried() const { return retried_; }
    const QString& copied() const { return copied_; }
    const QString& reanalysed() const { return reanalysed_; }
    const QStringList& recaps() const { return recaps_; }
    const QStringList& shares() const { return shares_; }

    Q_INVOKABLE void setRecording(int seconds) { calls_->status()->setRecording(seconds, "live-call"); }
    // The call `id` of the list records, `seconds` in.
    Q_INVOKABLE void setRecordingCall(int seconds, const QString& id)
    {
        calls_->status()->setRecording(seconds, id.toStdString());
    }
    Q_INVOKABLE void setProcessing(const QString& label) { calls_->status()->setProcessing(label.toStdString()); }
    Q_INVOKABLE void setFailed(const QString& message)
    {
        calls_->status()->setFailed(message.toStdString(), std::nullopt);
    }
    Q_INVOKABLE void setIdle() { calls_->status()->setIdle(std::nullopt); }
    // Lets a held recap send, and every later one, answer.
    Q_INVOKABLE void releaseRecap() { hold_->release(); }

    ~CallsFixturePage() override { hold_->release(); }

Q_SIGNALS:
    void actionsChanged();

private:
    // Shared with the send, which may still wait on its worker when the page goes.
    struct RecapHold {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        void wait()
        {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return open; });
        }
        void release()
        {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            released.notify_all();
        }
    };

    std::shared_ptr<RecapHold> hold_ = std::make_shared<RecapHold>();
    std::shared_ptr<Store::MemoryStore> store_;
    std::shared_ptr<CorvelleUI::CallsViewModel> calls_;
    int recordToggles_ = 0;
    QString retried_;
    QString copied_;
    QString reanalysed_;
    QStringList recaps_;
    QStringList shares_;
    QString recapOutcome_ = QStringLiteral("sent");
};

class CallsFixtures : public QObject {
    Q_OBJECT

public:
    CallsFixtures()
        : executor_(std::make_shared<Support::ThreadPoolExecutor>(2))
        , mainQueue_(std::make_shared<QueuedCallsQueue>())
    {
    }
    ~CallsFixtures() override { pages_.clear(); }

    // A section over `count` calls, an hour apart back from now: the newest a full call (a
    // recap with every section, moments, notes with their expansion, both transcripts), one
    // needing a retry, the rest short. `transcriptLines` > 0 gives the newest that many lines.
    Q_INVOKABLE QObject* makePage(int count, int transcriptLines = 0)
    {
        auto store = std::make_shared<Store::MemoryStore>();
        for (int index = 0; index < count; ++index)
            store->saveRecording(call(index, transcriptLines));
        auto page = std::make_shared<CallsFixturePage>(store, executor_, mainQueue_);
        QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
        pages_.push_back(page);
        page->viewModel()->reload();
        return page.get();
    }

private:
    class QueuedCallsQueue final : public Support::MainQueue {
    public:
        void post(std::function<void()> work) override
        {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        }
    };

    static AppCore::Recording call(int index, int transcriptLines)
    {
        AppCore::Recording recording;
        recording.id = "call-" + std::to_string(index);
        recording.kind = AppCore::Recording::Kind::call;
        recording.createdAt = Support::Date::fromMicrosecondsSince1970(
            CallsFixturePage::fixtureNow().microsecondsSince1970() - (index + 1) * 3'600'000'000LL);
        recording.updatedAt = recording.createdAt;
        recording.durationSeconds = 45 + index * 60;
        recording.title = "Call " + std::to_string(index + 1);
        recording.transcript = "[00:01] Ann: hello\n[00:04] Bo: hi";
        recording.summary = "TL;DR: Short call " + std::to_string(index + 1) + ".";
        if (index == 0) {
            recording.title = "Quarterly <b>planning</b> &amp; \u05e9\u05dc\u05d5\u05dd review";
            recording.summary = "We met about the launch.\n\nTL;DR \u2014 Launch moves to Friday.\n\n"
                                "What went well:\n- The demo\n- \u2022 Clear owners\n\nTo improve:\n- Start on time\n\n"
                                "Decisions:\n- Ship Friday\n\nAction items:\n- Ann: book the room\n- Bo: send notes";
            std::string transcript = "[00:05] Ann: Let's start.\n[02:05] Bo: The launch moves to Friday.\n"
                                     "[02:30] Ann: Agreed.\n[10:00] Bo: Bye.";
            for (int line = 0; line < transcriptLines; ++line)
                transcript += "\n[" + std::to_string(11 + line / 60) + ":" + (line % 60 < 10 ? "0" : "")
                    + std::to_string(line % 60) + "] Ann: line " + std::to_string(line + 1);
            recording.transcript = transcript;
            recording.rawTranscript = "ann lets start bo the launch moves to friday";
            recording.highlights = std::vector<std::int64_t> { 125'000, 600'000 };
            recording.notes = "launch\n\n---expanded---\nlaunch\n\u2192 Bo: The launch moves to Friday.";
            recording.lensID = "lens_sales";
            recording.liveNotes = "## key_points\n- Launch moves to \u2039Friday\u203a @02:05\n## next_steps\n- Ann books the room";
        }
        if (index == 1) {
            recording.summary.reset();
            recording.audioRef = "/calls/call-1";
            recording.transcript.clear();
        }
        return recording;
    }

    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::vector<std::shared_ptr<CallsFixturePage>> pages_;
};
