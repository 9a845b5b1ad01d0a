#pragma once

// Assistant view models for the chat views' tests: each over a memory store of its own, with an
// engine the test holds and releases, a clipboard and an export that record what reached them.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "CorvelleUI/Assistant/ZibboChatRows.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "EventLoopQueue.h"

class ChatModels : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString copiedText MEMBER copiedText_ NOTIFY changed)
    Q_PROPERTY(int turns READ turns NOTIFY changed)
    Q_PROPERTY(QStringList exported MEMBER exported_ NOTIFY changed)
    Q_PROPERTY(QVariantList openedSources MEMBER openedSources_ NOTIFY changed)
    // The next turn fails; with `keepQuestion` false its question is not stored either.
    Q_PROPERTY(bool failNext MEMBER failNext_ NOTIFY changed)
    Q_PROPERTY(bool keepQuestion MEMBER keepQuestion_ NOTIFY changed)
    Q_PROPERTY(bool exportFails MEMBER exportFails_ NOTIFY changed)
    Q_PROPERTY(QString reply MEMBER reply_ NOTIFY changed)

public:
    ~ChatModels() override
    {
        {
            std::lock_guard lock(mutex_);
            released_ += 100;
        }
        held_.notify_all();
        models_.clear();
    }

    // A model over a fresh store; `liveLabel` non-empty gives it a live call.
    Q_INVOKABLE QObject* make(const QString& liveLabel = QString())
    {
        store_ = std::make_shared<Store::MemoryStore>();
        copiedText_.clear();
        exported_.clear();
        openedSources_.clear();
        failNext_ = false;
        keepQuestion_ = true;
        exportFails_ = false;
        reply_ = QStringLiteral("We decided to ship the **aha loop** first and keep the build green.");
        Q_EMIT changed();
        CorvelleUI::ZibboViewModel::Services services;
        services.loadMessagePage = [store = store_](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                                       std::int64_t limit) { return store->messagePage(id, before, limit); };
        services.loadConversation = [store = store_](const std::string& id) { return store->conversation(id); };
        services.createConversation = [store = store_] {
            static int made = 0;
            const auto id = "C-made-" + std::to_string(++made);
            store->createConversation(id, Support::Date::now());
            return id;
        };
        services.renameConversation
            = [store = store_](const std::string& id, const std::string& title) { store->renameConversation(id, title); };
        services.sendMessage = [this, store = store_](const std::string& id, const std::string& question,
                                   const std::optional<std::string>&,
                                   const std::function<void(std::string_view)>& status, std::stop_token stop) {
            turn(store, id, question, status, stop);
        };
        services.ensureTitle = [store = store_](const std::string& id, std::stop_token) {
            if (const auto conversation = store->conversation(id); conversation && !conversation->title) {
                store->renameConversation(id, "Kickoff decisions");
            }
        };
        services.loadConversationPage
            = [store = store_](const Store::ConversationPageRequest& request) { return store->conversationPage(request); };
        services.countConversations
            = [store = store_](const Store::ConversationFilter& filter) { return store->conversationCount(filter); };
        services.deleteConversation = [store = store_](const std::string& id) { store->deleteConversation(id); };
        services.loadFolders = [store = store_] { return store->chatFolders(); };
        services.createFolderRow = [store = store_](const std::string& id, const std::string& name) {
            store->createChatFolder(id, name, Support::Date::now());
        };
        services.renameFolderRow
            = [store = store_](const std::string& id, const std::string& name) { store->renameChatFolder(id, name); };
        services.deleteFolderRow = [store = store_](const std::string& id) { store->deleteChatFolder(id); };
        services.assignFolderRow = [store = store_](const std::string& id, const std::optional<std::string>& folder) {
            store->moveConversation(id, folder);
        };
        if (!liveLabel.isEmpty()) {
            services.liveLabel = [label = liveLabel.toStdString()] { return std::optional(label); };
        }
        services.onOpenSource = [this](const Store::ZibboSource& source) {
            openedSources_.push_back(QString::fromStdString(source.id));
            Q_EMIT changed();
        };
        services.copyText = [this](const std::string& text) {
            copiedText_ = QString::fromStdString(text);
            Q_EMIT changed();
            return true;
        };
        // Called on the executor (after the UI thread set `exportFails`): what the view reads
        // changes on the UI thread.
        services.exportTo = [this](const std::string& path, const std::string&) -> std::optional<std::string> {
            if (exportFails_) {
                return std::string("Permission denied");
            }
            QMetaObject::invokeMethod(
                this,
                [this, path = QString::fromStdString(path)] {
                    exported_.push_back(path);
                    Q_EMIT changed();
                },
                Qt::QueuedConnection);
            return std::nullopt;
        };
        services.executor = executor_;
        services.mainQueue = mainQueue_;
        auto model = std::make_unique<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {}, services);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        models_.push_back(std::move(model));
        return models_.back().get();
    }

    // Stores a conversation with one question and its reply citing a recording, as earlier turns
    // would have; `question` and `answer` are stored as given.
    Q_INVOKABLE void seed(const QString& conversationID, const QString& title, const QString& question,
        const QString& answer, const QString& sourceTitle = QString())
    {
        const auto id = conversationID.toStdString();
        const auto now = Support::Date::now();
        store_->createConversation(id, now);
        if (!title.isEmpty()) {
            store_->renameConversation(id, title.toStdString());
        }
        store_->appendMessage({ id + "-q", id, Store::ZibboMessage::Role::user, question.toStdString(), now, {} });
        std::vector<Store::ZibboSource> sources;
        if (!sourceTitle.isEmpty()) {
            sources.push_back({ "rec-kickoff", "dictation", sourceTitle.toStdString(), now });
        }
        store_->appendMessage(
            { id + "-a", id, Store::ZibboMessage::Role::assistant, answer.toStdString(), now, sources });
    }

    // One more question and reply in a stored conversation, both `daysAgo` days before now.
    Q_INVOKABLE void appendExchange(
        const QString& conversationID, const QString& question, const QString& answer, int daysAgo)
    {
        const auto id = conversationID.toStdString();
        const auto when
            = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - daysAgo * 86400.0);
        const auto n = std::to_string(++appended_);
        store_->appendMessage(
            { id + "-xq" + n, id, Store::ZibboMessage::Role::user, question.toStdString(), when, {} });
        store_->appendMessage(
            { id + "-xa" + n, id, Store::ZibboMessage::Role::assistant, answer.toStdString(), when, {} });
    }

    // What an input method sends while the user composes: `preedit` under way, or `commit` typed.
    Q_INVOKABLE void inputMethod(QObject* item, const QString& preedit, const QString& commit = QString())
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty()) {
            event.setCommitString(commit);
        }
        QCoreApplication::sendEvent(item, &event);
    }

    // The list page's fixtures: a folder, and a conversation last updated `hoursAgo` hours ago
    // with one question, filed in `folderID` when given.
    Q_INVOKABLE void addFolder(const QString& id, const QString& name)
    {
        store_->createChatFolder(id.toStdString(), name.toStdString(), Support::Date::now());
    }
    Q_INVOKABLE void seedDated(const QString& conversationID, const QString& title, double hoursAgo,
        const QString& folderID = QString())
    {
        const auto id = conversationID.toStdString();
        const auto when = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - hoursAgo * 3600);
        store_->createConversation(id, when);
        if (!title.isEmpty()) {
            store_->renameConversation(id, title.toStdString());
        }
        if (!folderID.isEmpty()) {
            store_->moveConversation(id, folderID.toStdString());
        }
        store_->appendMessage({ id + "-q", id, Store::ZibboMessage::Role::user, "question of " + id, when, {} });
    }
    // What the store holds now: a conversation's title ("" for none), its folder ("" for none),
    // whether it is stored, and the folders' names, the oldest first.
    Q_INVOKABLE QString storedTitle(const QString& id) const
    {
        const auto conversation = store_->conversation(id.toStdString());
        return QString::fromStdString(conversation ? conversation->title.value_or("") : "");
    }
    Q_INVOKABLE QString storedFolder(const QString& id) const
    {
        const auto conversation = store_->conversation(id.toStdString());
        return QString::fromStdString(conversation ? conversation->folderID.value_or("") : "");
    }
    Q_INVOKABLE bool isStored(const QString& id) const { return store_->conversation(id.toStdString()).has_value(); }
    Q_INVOKABLE QStringList folderNames() const
    {
        QStringList names;
        for (const auto& folder : store_->chatFolders()) {
            names.append(QString::fromStdString(folder.name));
        }
        return names;
    }

    Q_INVOKABLE void release()
    {
        {
            std::lock_guard lock(mutex_);
            ++released_;
        }
        held_.notify_all();
    }
    int turns() const
    {
        std::lock_guard lock(mutex_);
        return turns_;
    }

Q_SIGNALS:
    void changed();

private:
    void turn(const std::shared_ptr<Store::MemoryStore>& store, const std::string& id, const std::string& question,
        const std::function<void(std::string_view)>& status, std::stop_token stop)
    {
        bool fail = false, keep = true;
        std::string reply;
        {
            std::unique_lock lock(mutex_);
            ++turns_;
            QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
            held_.wait(lock, stop, [&] { return released_ > 0; });
            if (released_ > 0) {
                --released_;
            }
            fail = failNext_;
            keep = keepQuestion_;
            reply = reply_.toStdString();
        }
        status("Searching your recordings…");
        const auto now = Support::Date::now();
        const auto n = std::to_string(turns());
        if (keep) {
            store->appendMessage({ "q-" + n, id, Store::ZibboMessage::Role::user, question, now, {} });
        }
        if (fail) {
            if (keep) {
                store->appendMessage({ "a-" + n, id, Store::ZibboMessage::Role::assistant,
                    CorvelleUI::ZibboChatRows::unreachableReplyText, now, {} });
            }
            throw std::runtime_error("offline");
        }
        store->appendMessage({ "a-" + n, id, Store::ZibboMessage::Role::assistant, reply, now,
            { Store::ZibboSource { "rec-kickoff", "dictation", std::string("Kickoff decision"), now } } });
    }

    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<Store::MemoryStore> store_;
    std::vector<std::unique_ptr<CorvelleUI::ZibboViewModel>> models_;
    mutable std::mutex mutex_;
    std::condition_variable_any held_;
    int turns_ = 0;
    int appended_ = 0;
    int released_ = 0;
    QString copiedText_;
    QStringList exported_;
    QVariantList openedSources_;
    bool failNext_ = false;
    bool keepQuestion_ = true;
    bool exportFails_ = false;
    QString reply_;
};
