#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboServices.h"
#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"

namespace CorvelleUI {

// The assistant's conversation list: the conversations under the date and folder filters, read
// a page at a time, their counts, the chat folders, and renaming, moving and deleting, each
// through the store off the UI thread. The chat that owns it tells it the selected conversation
// and is told when the selection has to move, when its header's title may change and what the
// store holds now for the selected conversation.
//
// Every operation returns at once: its store work runs on the executor, one piece at a time in
// call order, and the list, the counts and the folders it read back land after it. Main thread
// only, like the chat; results land while the instance lives.
class ZibboConversationList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation list is made with the assistant's view model")
    // The conversations the date and folder filters take, the most recently updated first,
    // read a page at a time (the first `pageSize`, as many more each time the view asks). Roles
    // after `rowId` (the conversation's id):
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
    // Conversations the list reads at a time.
    static constexpr std::int64_t pageSize = 50;
    static constexpr const char* allChatsName = "All chats";

    // What the list asks of the chat that owns it; all called on the main thread.
    struct Hooks {
        // The selected conversation, none for a new chat.
        std::function<std::optional<std::string>()> selectedID;
        // The selected conversation was deleted: selects `next` instead (none for a new chat).
        std::function<void(std::optional<std::string> next)> select;
        // Runs a change of the filters, which may hide the selected conversation's title.
        std::function<void(const std::function<void()>& change)> changingFilters;
        // A read of the list found the selected conversation as stored now (none when gone).
        std::function<void(std::optional<Store::ChatConversation> conversation)> selectedRead;
        // A conversation is about to be deleted, and its deletion landed (or failed).
        std::function<void()> deleting;
        std::function<void()> deleted;
    };

    // What one job of the list read back, on the executor.
    struct Read {
        bool appended = false;
        std::vector<Store::ChatConversation> page;
        std::int64_t limit = 0;
        std::int64_t total = 0;
        std::int64_t filtered = 0;
        std::optional<std::vector<Store::ChatFolder>> folders;
        // The selected conversation as stored now, when one was selected.
        std::optional<std::string> selectedID;
        std::optional<Store::ChatConversation> selected;
        // When the filters take none: the most recently updated conversation of all (one
        // limited read), where a deleted selection falls back to.
        std::optional<std::string> firstOfAll;
        std::optional<std::string> failure;
    };
    // What a job does on the executor before the list is read back (may throw).
    using Write = std::function<void()>;

    // The services are the owner's and outlive the list.
    ZibboConversationList(const ZibboServices& services, Hooks hooks, QObject* parent = nullptr);
    ~ZibboConversationList() override;

    // Queues a write (or none) followed by a read of the list, the counts and, when asked, the
    // folders; `landed` runs on the main thread after the result was shown.
    void queueJob(Write write, bool readFolders, std::function<void(const Read&)> landed = {});
    // The list read again when it has been read before (a turn changed the store).
    void refreshIfLoaded();
    // The rows made again from the conversations listed (the selection moved).
    void refreshRows();
    // The date filter back to every date without a read: the job queued next reads the list.
    void showAllDates();
    // The conversation is one the filters take.
    bool passesFilter(const Store::ChatConversation& conversation) const;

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
    std::string timeLabel(const Store::ChatConversation& conversation) const;

    HubListModel* conversations() { return &rows_; }
    const std::vector<Store::ChatConversation>& listed() const { return listed_; }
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

Q_SIGNALS:
    void dateFilterChanged();
    void selectedFolderIDChanged();
    void countsChanged();
    void foldersChanged();
    void workspaceNameChanged();
    void listLoadedChanged();

private:
    struct Lifetime;
    Store::ConversationFilter filter() const;
    void runNextJob();
    void show(Read read);
    void fetchMore();
    bool canFetchMore() const;
    Support::Date now() const;
    Support::Calendar calendar() const;

    const ZibboServices& services_;
    Hooks hooks_;
    std::shared_ptr<Lifetime> lifetime_;
    HubListModel rows_;
    std::vector<Store::ChatConversation> listed_;
    DateFilter dateFilter_ = DateFilter::all();
    std::optional<std::string> selectedFolderID_;
    int totalCount_ = 0;
    int filteredCount_ = 0;
    std::vector<Store::ChatFolder> folders_;
    bool listLoaded_ = false;
    // The list's jobs, one at a time in call order, so that a read always sees the writes asked
    // for before it and the last result shown is the newest.
    std::vector<std::function<void()>> jobs_;
    bool jobRunning_ = false;
    // Counts the list's replacements: a further page read for an older list is dropped.
    std::uint64_t version_ = 0;
    bool exhausted_ = true;
    bool fetching_ = false;
};

} // namespace CorvelleUI
