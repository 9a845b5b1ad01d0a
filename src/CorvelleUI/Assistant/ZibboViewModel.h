#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboChatModel.h"
#include "CorvelleUI/Assistant/ZibboChatRowsModel.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/Observable.h"

namespace Support {
class MainQueue;
}

namespace CorvelleUI {

// The state behind an assistant chat: the selected conversation and its rows, the reply phase
// with its status texts, the reply to reveal, sending a question through the engine, copy and
// export, the conversation list with its folders; and the drafts a reply proposes, which
// `drafts` carries out.
//
// Main thread only: every member is called there and every signal is emitted there. The draft
// closures and the main-thread services are called there, synchronously; the store and engine
// services run on the executor, and their results come back through the main queue to this
// instance while it lives (a later load of the messages wins over an earlier one). A running
// turn is asked to stop when the instance goes.
class ZibboViewModel : public QObject, public ZibboChatModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The assistant's view model is made by the application")
    // The drafts the replies propose: the ids saved, committed and dismissed, the user's own
    // address, the cards' state and the reduce-motion setting the cards follow.
    Q_PROPERTY(CorvelleUI::ZibboDrafts* drafts READ drafts CONSTANT)
    // Empty for a new chat that is not stored yet.
    Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY selectedIDChanged)
    // While a turn runs: true, with the engine's latest status text ("Thinking…" first).
    Q_PROPERTY(bool thinking READ thinking NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseStatus READ phaseStatus NOTIFY phaseChanged)
    // The reply whose reveal is to play; the pane writes "" when its reveal is over.
    Q_PROPERTY(QString revealingMessageID READ revealingMessageIDText WRITE setRevealingMessageIDText NOTIFY
            revealingMessageIDChanged)
    Q_PROPERTY(CorvelleUI::ZibboChatRowsModel* chatRows READ chatRows CONSTANT)
    // Nothing selected, or the selected conversation has no message.
    Q_PROPERTY(bool isEmptyChat READ isEmptyChat NOTIFY emptyChatChanged)
    // The selected conversation's title, or "New conversation".
    Q_PROPERTY(QString selectedTitle READ selectedTitleText NOTIFY selectedTitleChanged)
    // The call being recorded ("Zoom · 3:07"), for the live-call banner; empty when none.
    Q_PROPERTY(QString liveLabel READ liveLabelText NOTIFY liveLabelChanged)
    // A question of a failed turn that the store does not hold: handed back to the composer.
    Q_PROPERTY(QString unsentQuestion READ unsentQuestion NOTIFY unsentQuestionChanged)
    // The conversation has messages older than the ones loaded.
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY hasOlderMessagesChanged)
    // The conversations the date and folder filters take, the most recently updated first,
    // read a page at a time (the first `conversationPageSize`, as many more each time the view
    // asks). Roles after `rowId` (the conversation's id):
    //   title        the stored title, or "New conversation" (QString)
    //   storedTitle  the stored title, empty without one (QString)
    //   timeLabel    when it was last updated: "9:05 AM", "Yesterday", "Mar 5" (QString)
    //   folderID     its folder, empty when unfiled (QString)
    //   selected     it is the selected conversation (bool)
    Q_PROPERTY(CorvelleUI::HubListModel* conversations READ conversations CONSTANT)
    // The list's date filter; a different value reads the list again.
    Q_PROPERTY(CorvelleUI::DateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    // The folder the list is narrowed to, empty for all chats; a different value reads the list
    // again.
    Q_PROPERTY(
        QString selectedFolderID READ selectedFolderIDText WRITE setSelectedFolderIDText NOTIFY selectedFolderIDChanged)
    // Every stored conversation, and those the filters take, at the last read of the list.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countsChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY countsChanged)
    // The chat folders, the oldest first: { id, name } each.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY foldersChanged)
    // "All chats", or the name of the folder the list is narrowed to.
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY workspaceNameChanged)
    // The list has been read at least once (until then the page shows no empty text).
    Q_PROPERTY(bool listLoaded READ listLoaded NOTIFY listLoadedChanged)

public:
    static constexpr const char* thinkingText = "Thinking…";
    static constexpr const char* newConversationTitle = "New conversation";
    static constexpr const char* liveCallTitle = "Live call";
    static constexpr const char* exportFailedText = "Couldn't save the conversation.";
    // Messages loaded at a time: the newest when a conversation is shown, older ones on asking.
    static constexpr std::int64_t messagePageSize = 100;
    // Conversations the list reads at a time.
    static constexpr std::int64_t conversationPageSize = 50;
    static constexpr const char* allChatsName = "All chats";

    // The services of the chat half. The blocking ones run on the executor and may throw the
    // store's or the engine's error; the others are called on the main thread. An unset one is
    // inert: a load gives nothing, a write fails, a label is none.
    struct Services {
        // Executor: the conversation's newest `limit` messages created before the cursor (the
        // newest of all without one), oldest first, each with its sources.
        std::function<std::vector<Store::ZibboMessage>(
            const std::string& conversationID, const std::optional<Store::ChatPageCursor>& before, std::int64_t limit)>
            loadMessagePage;
        // Executor: one conversation; none when it is not stored.
        std::function<std::optional<Store::ChatConversation>(const std::string& conversationID)> loadConversation;
        // Executor: stores a new untitled conversation and gives its id.
        std::function<std::string()> createConversation;
        // Executor: stores a conversation's title.
        std::function<void(const std::string& conversationID, const std::string& title)> renameConversation;
        // Executor: a page of the conversations a filter takes, and how many it takes.
        std::function<std::vector<Store::ChatConversation>(const Store::ConversationPageRequest& request)>
            loadConversationPage;
        std::function<std::int64_t(const Store::ConversationFilter& filter)> countConversations;
        // Executor: removes a conversation with its messages.
        std::function<void(const std::string& conversationID)> deleteConversation;
        // Executor: the chat folders, the oldest first, and their changes; deleting a folder
        // unfiles its conversations; a folder id of none unfiles a conversation.
        std::function<std::vector<Store::ChatFolder>()> loadFolders;
        std::function<void(const std::string& folderID, const std::string& name)> createFolderRow;
        std::function<void(const std::string& folderID, const std::string& name)> renameFolderRow;
        std::function<void(const std::string& folderID)> deleteFolderRow;
        std::function<void(const std::string& conversationID, const std::optional<std::string>& folderID)>
            assignFolderRow;
        // Executor: one turn of the engine, which stores the question and the reply; `status`
        // may be called any number of times on the calling thread.
        std::function<void(const std::string& conversationID, const std::string& question,
            const std::optional<std::string>& liveContext, const std::function<void(std::string_view)>& status,
            std::stop_token stop)>
            sendMessage;
        // Executor: titles the conversation when it has no title yet; never throws.
        std::function<void(const std::string& conversationID, std::stop_token stop)> ensureTitle;
        // Main thread: the live call's context and label; set only on the in-call instance.
        std::function<std::optional<std::string>()> liveContext;
        std::function<std::optional<std::string>()> liveLabel;
        // Main thread: opens a cited recording.
        std::function<void(const Store::ZibboSource& source)> onOpenSource;
        // Main thread: puts the text on the clipboard; false when the clipboard refused it.
        std::function<bool(const std::string& text)> copyText;
        // Main thread: writes the text to the local file; the failure's cause, or none.
        std::function<std::optional<std::string>(const std::string& path, const std::string& text)> exportTo;
        // The clock and the calendar of the rows' labels; the system's when unset.
        std::function<Support::Date()> now;
        std::function<Support::Calendar()> calendar;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    // The closures that carry out the drafts; see ZibboDrafts.
    using DraftActions = ZibboDrafts::Actions;

    explicit ZibboViewModel(DraftActions actions, QObject* parent = nullptr);
    ZibboViewModel(DraftActions actions, Services services, QObject* parent = nullptr);
    ~ZibboViewModel() override;

    // ---- The chat (ZibboViewModelChat.cpp) ----

    // ZibboChatModel.
    std::optional<std::string> selectedID() const override { return selectedID_; }
    ZibboPhase phase() const override { return phase_.value(); }
    std::optional<std::string> revealingMessageID() const override { return revealing_.value(); }
    Support::Subscription observePhase(std::function<void(const ZibboPhase&)> changed) override;
    Support::Subscription observeRevealingMessageID(
        std::function<void(const std::optional<std::string>&)> changed) override;
    // Selects the conversation and loads its messages; the same one again changes nothing.
    void selectConversation(const std::string& id) override;
    // Leaves the conversation for an empty chat that is stored with its first question.
    Q_INVOKABLE void startNewChat() override;
    QObject* viewObject() override { return this; }

    Q_INVOKABLE void selectConversation(const QString& id) { selectConversation(id.toStdString()); }
    // Starts one turn with the question; false when it is blank or a turn is running (the
    // question is dropped then).
    Q_INVOKABLE bool send(const QString& question);
    bool sendQuestion(const std::string& question) override { return send(QString::fromStdString(question)); }
    // Loads the selected conversation's messages again; a new chat has none.
    Q_INVOKABLE void reloadMessages();
    // The list was scrolled to its top: the page of messages before the first one shown.
    Q_INVOKABLE void loadOlderMessages();
    bool hasOlderMessages() const { return hasOlderMessages_; }
    // The reveal is over.
    Q_INVOKABLE void finishReveal();
    // Puts the message's text on the clipboard; false for an unknown id or a refusing clipboard.
    Q_INVOKABLE bool copyMessage(const QString& messageID);
    // Opens the message's cited recording at `index`; nothing for an unknown one.
    Q_INVOKABLE void openSource(const QString& messageID, int index);
    // The conversation as Markdown, written to a local file off the UI thread; false (with the
    // cause logged) when the address is not a local file. A write that fails afterwards is
    // logged and told by exportFailed.
    Q_INVOKABLE bool exportConversation(const QUrl& file);
    // The name the save dialog proposes: the title made safe, with ".md".
    Q_INVOKABLE QString exportFileName() const;
    // The live label may have changed (a call started, stopped or ticked).
    Q_INVOKABLE void refreshLiveLabel() override;

    const std::vector<Store::ZibboMessage>& messages() const { return messages_; }
    ZibboChatRowsModel* chatRows() { return &rows_; }
    bool thinking() const { return phase_.value().thinking; }
    QString phaseStatus() const { return QString::fromStdString(phase_.value().status); }
    QString selectedIDText() const { return QString::fromStdString(selectedID_.value_or("")); }
    QString revealingMessageIDText() const { return QString::fromStdString(revealing_.value().value_or("")); }
    void setRevealingMessageIDText(const QString& id);
    bool isEmptyChat() const { return !selectedID_ || messages_.empty(); }
    std::string selectedTitle() const;
    QString selectedTitleText() const { return QString::fromStdString(selectedTitle()); }
    QString liveLabelText() const;
    QString unsentQuestion() const { return unsentQuestion_; }

    // ---- The conversation list and the folders (ZibboViewModelList.cpp) ----
    //
    // Every operation returns at once: its store work runs on the executor, one piece at a time
    // in call order, and the list, the counts and the folders it read back land after it.

    // Reads the folders, the list and the selected conversation's messages again.
    Q_INVOKABLE void reload() override;
    // Stores a new conversation ("Live call" while a call is recorded), puts the date filter
    // back to every date and selects the conversation once stored (unless another was chosen
    // meanwhile); the folder filter stays, so it may be selected without being listed.
    Q_INVOKABLE void newConversation();
    // Stores the title trimmed; a blank one changes nothing.
    Q_INVOKABLE void rename(const QString& conversationID, const QString& title);
    // Deletes the conversation; when it was selected, the first listed conversation is
    // selected, else the first of all, else none. The messages are read again.
    Q_INVOKABLE void deleteConversation(const QString& conversationID);
    // Files the conversation in the folder, or unfiles it for an empty id; the selection stays.
    Q_INVOKABLE void move(const QString& conversationID, const QString& folderID);
    // Stores a folder under the trimmed name and gives its new id; empty (and nothing stored)
    // for a blank name. The folder is not selected.
    Q_INVOKABLE QString createFolder(const QString& name);
    // Renames with the trimmed name; a blank one changes nothing.
    Q_INVOKABLE void renameFolder(const QString& folderID, const QString& name);
    // Deletes the folder (its conversations are unfiled); the list shows all chats again when it
    // was the selected one.
    Q_INVOKABLE void deleteFolder(const QString& folderID);
    // "1 chat", "0 chats", "12 chats".
    Q_INVOKABLE QString chatCountText(int count) const;
    // When the conversation was last updated, as the list labels it.
    std::string conversationTimeLabel(const Store::ChatConversation& conversation) const;

    HubListModel* conversations() { return &conversationRows_; }
    const std::vector<Store::ChatConversation>& listedConversations() const { return listed_; }
    DateFilter dateFilter() const { return dateFilter_; }
    void setDateFilter(const DateFilter& filter);
    const std::optional<std::string>& selectedFolderID() const { return selectedFolderID_; }
    void setSelectedFolderID(std::optional<std::string> folderID);
    QString selectedFolderIDText() const { return QString::fromStdString(selectedFolderID_.value_or("")); }
    void setSelectedFolderIDText(const QString& folderID);
    int totalCount() const { return totalCount_; }
    int filteredCount() const { return filteredCount_; }
    const std::vector<Store::ChatFolder>& chatFolders() const { return folders_; }
    QVariantList folders() const;
    QString workspaceName() const;
    bool listLoaded() const { return listLoaded_; }

    // Which message of a freshly loaded list is revealed: the last one when it is a reply that is
    // not the model-failure text.
    static std::optional<std::string> revealCandidate(const std::vector<Store::ZibboMessage>& messages);

    ZibboDrafts* drafts() { return &drafts_; }
    // The e-mail or event draft did not reach the mail client or calendar after all.
    void draftActionFailed(const std::string& draftID) override { drafts_.draftActionFailed(draftID); }

Q_SIGNALS:
    void selectedIDChanged();
    void phaseChanged();
    void revealingMessageIDChanged();
    void emptyChatChanged();
    void selectedTitleChanged();
    void liveLabelChanged();
    void unsentQuestionChanged();
    void hasOlderMessagesChanged();
    void dateFilterChanged();
    void selectedFolderIDChanged();
    void countsChanged();
    void foldersChanged();
    void workspaceNameChanged();
    void listLoadedChanged();
    // The export's file could not be written.
    void exportFailed();

private:
    struct Lifetime;
    struct Loaded;
    void setPhase(ZibboPhase phase);
    void setRevealing(std::optional<std::string> id);
    void setSelected(std::optional<std::string> id);
    void setMessages(std::vector<Store::ZibboMessage> messages);
    void setSelectedConversation(std::optional<Store::ChatConversation> conversation);
    void setUnsentQuestion(const QString& question);
    // Loads the selected conversation; `then` runs on the main thread after the result landed,
    // when this load is still the latest.
    void loadSelected(std::function<void()> then = {});
    void runTurn(std::optional<std::string> conversationID, std::string question,
        std::optional<std::string> liveContext, bool titledLive);
    void conversationCreated(const std::string& id);
    void turnEnded(const std::string& conversationID, const std::string& question, bool succeeded);
    void titleTurn(const std::string& conversationID);
    Support::Date now() const;
    Support::Calendar calendar() const;

    // The list's side (ZibboViewModelList.cpp).
    struct ListRead;
    enum class ListPlacement { replace, append };
    // What a list job does on the executor before the list is read back (may throw).
    using ListWrite = std::function<void()>;
    Store::ConversationFilter listFilter() const;
    // Queues a write (or none) followed by a read of the list, the counts and, when asked, the
    // folders; `landed` runs on the main thread after the result was shown.
    void queueListJob(ListWrite write, bool readFolders, std::function<void(const ListRead&)> landed = {});
    void runNextListJob();
    void showList(ListRead read);
    void refreshListRows();
    void fetchMoreConversations();
    bool canFetchMoreConversations() const;
    bool passesListFilter(const Store::ChatConversation& conversation) const;
    // The list read again when it has been read before (a turn changed the store).
    void refreshListIfLoaded();

    Services services_;
    std::shared_ptr<Lifetime> lifetime_;
    std::optional<std::string> selectedID_;
    std::optional<Store::ChatConversation> selectedConversation_;
    std::vector<Store::ZibboMessage> messages_;
    ZibboChatRowsModel rows_;
    Support::Observable<ZibboPhase> phase_;
    Support::Observable<std::optional<std::string>> revealing_;
    QString unsentQuestion_;
    // A first question is creating the conversation it goes to; a selection ends the wait.
    bool awaitingCreatedConversation_ = false;
    // The id of the question shown before the store had it.
    std::string localMessageID_;
    bool hasOlderMessages_ = false;
    bool loadingOlder_ = false;
    void setHasOlderMessages(bool older);
    Support::TaskHandle turn_;
    ZibboDrafts drafts_;

    HubListModel conversationRows_;
    std::vector<Store::ChatConversation> listed_;
    DateFilter dateFilter_ = DateFilter::all();
    std::optional<std::string> selectedFolderID_;
    int totalCount_ = 0;
    int filteredCount_ = 0;
    std::vector<Store::ChatFolder> folders_;
    bool listLoaded_ = false;
    // The list's jobs, one at a time in call order, so that a read always sees the writes asked
    // for before it and the last result shown is the newest.
    std::vector<std::function<void()>> listJobs_;
    bool listJobRunning_ = false;
    // Counts the list's replacements: a further page read for an older list is dropped.
    std::uint64_t listVersion_ = 0;
    bool listExhausted_ = true;
    bool fetchingConversations_ = false;
};

} // namespace CorvelleUI
