#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "AppCore/Recording.h"
#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Library/NotepadFolders.h"
#include "CorvelleUI/Library/NotepadNotices.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The notes page's state: the user's free notes, newest first by creation, narrowed by a date
// filter and an optional folder, one page of 20 at a time, with the note folders.
//
// Typing never waits on the store: each edit of a title or a body changes the row at once and is
// written by one serial writer, in order, once the user has paused for `saveDelay`, or at once on
// `flush` (another note selected, the page left, the window closed, the program quitting). A
// reload never puts back older text over an edit the store has not confirmed. A failed save
// keeps the text and shows the notices' `saveError` until a later save of it succeeds. Reads run off the UI
// thread through `AsyncFlow`, the newest reload wins; the model reloads after every committed
// change of the store's recordings. UI thread only.
class NotepadViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the notepad's model")
    // The current page's notes; see `Roles`.
    Q_PROPERTY(CorvelleUI::HubListModel* notes READ notes CONSTANT)
    // The folders and the one whose notes alone are listed (NotepadFolders).
    Q_PROPERTY(CorvelleUI::NotepadFolders* folders READ folders CONSTANT)
    Q_PROPERTY(CorvelleUI::DateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY countsChanged)
    Q_PROPERTY(qint64 filteredCount READ filteredCount NOTIFY countsChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY countsChanged)
    // A note the page should open; the page takes it over and writes it back to empty.
    Q_PROPERTY(QString pendingRevealID READ pendingRevealIDText WRITE setPendingRevealIDText NOTIFY pendingRevealIDChanged)
    // A failed save, a failed creation and the talk key's name (NotepadNotices).
    Q_PROPERTY(CorvelleUI::NotepadNotices* notices READ notices CONSTANT)

public:
    enum Roles {
        titleRole = HubListModel::firstRowRole, // the display title, "Untitled note" for none (QString)
        rawTitleRole, // the title as stored, empty for none (QString)
        hasRawTitleRole, // whether a title is stored at all (bool)
        timeLabelRole, // "9:05 AM", "Yesterday", "Mar 4" (QString)
        previewRole, // the first meaningful line (QString)
        bodyRole, // the whole text (QString)
        createdAtRole, // (QDateTime)
        folderIDRole, // empty outside every folder (QString)
    };

    // Runs `work` once `delay` has passed; the application's form is a single-shot timer.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

    // What the model runs on; `store`, `executor` and `mainQueue` are required.
    struct Services {
        std::shared_ptr<Store::RecordingStore> store;
        std::function<Support::Date()> now;
        Support::Calendar calendar = Support::Calendar::current();
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Qt's timer on the UI thread when absent.
        Scheduler schedule;
        // The talk key's name, read when the page asks; the default key's when empty.
        std::function<std::string()> talkKeyName;
        // Calls its argument on the UI thread after the talk key changed, while the token lasts;
        // empty, the key is taken as fixed.
        std::function<Support::Subscription(std::function<void()>)> observeTalkKey;
        // Told after each write of a note's edit, on the writer's thread: the note's id, its
        // title and text as the edit left them, and whether the library took it.
        std::function<void(const std::string& id, const std::string& text, bool saved)> written;
    };

    static constexpr std::chrono::milliseconds saveDelay { 500 };
    static constexpr int pageSize = 20;

    explicit NotepadViewModel(Services services, QObject* parent = nullptr);
    ~NotepadViewModel() override;

    // The folder functions the application assigns; each runs on the serial writer.
    struct FolderRows {
        std::function<std::vector<Store::NoteFolder>()> load;
        std::function<void(const std::string& id, const std::string& name)> create;
        std::function<void(const std::string& id, const std::string& name)> rename;
        std::function<void(const std::string& id)> remove;
        std::function<void(const std::string& noteID, const std::optional<std::string>& folderID)> assign;
    };
    FolderRows folderRows;
    // Puts a text on the clipboard (UI thread); none copies nothing.
    std::function<void(const std::string&)> copyText;

    HubListModel* notes() const { return notes_.get(); }
    NotepadFolders* folders() const { return folders_.get(); }
    DateFilter dateFilter() const { return dateFilter_; }
    void setDateFilter(const DateFilter& filter);
    int page() const { return page_; }
    void setPage(int page);
    int pageCount() const { return pageCount_; }
    qint64 filteredCount() const { return filteredCount_; }
    qint64 totalCount() const { return totalCount_; }
    const std::optional<std::string>& pendingRevealID() const { return pendingRevealID_; }
    void setPendingRevealID(std::optional<std::string> id);
    QString pendingRevealIDText() const;
    void setPendingRevealIDText(const QString& id);
    NotepadNotices* notices() const { return notices_.get(); }
    Q_INVOKABLE QDateTime currentDate() const;

    // Reads the folders and the current page again.
    Q_INVOKABLE void reload();
    // Creates an empty note on the writer; once stored the filters and the page reset so that it
    // is the first row of page 1, and `pendingRevealID` names it. A failure selects nothing and
    // shows the notices' `createError`. Returns the id it will have.
    Q_INVOKABLE QString newNote();
    // Deletes the note after the writes queued before it; a failure writes
    // "Corvelle: delete failed (<cause>)".
    Q_INVOKABLE void deleteNote(const QString& id);
    // Takes the title or the text as typed: the row changes at once, the store after a pause.
    // A title of only white space is stored as none.
    Q_INVOKABLE void saveTitle(const QString& id, const QString& title);
    Q_INVOKABLE void saveBody(const QString& id, const QString& text);
    // Hands every edit not yet written to the writer now.
    Q_INVOKABLE void flush();
    // Flushes and waits until the writer has nothing left, at most `limit`: for the quit.
    // Returns whether it finished.
    bool flushAndWait(std::chrono::milliseconds limit);
    // Waits, at most `limit`, until the writer has run everything queued so far.
    bool waitForWrites(std::chrono::milliseconds limit);
    // Flushes now and gives what waits, on any thread, at most `limit`, for those writes.
    std::function<void()> flushForQuit(std::chrono::milliseconds limit);
    // The folder's id, or empty for a blank name.
    Q_INVOKABLE QString createFolder(const QString& name);
    Q_INVOKABLE void renameFolder(const QString& id, const QString& name);
    Q_INVOKABLE void deleteFolder(const QString& id);
    // Files the note in the folder, or in none for an empty id, and reloads.
    Q_INVOKABLE void assignFolder(const QString& noteID, const QString& folderID);
    // Widens the filters where they hide the note, moves to its page and names it in
    // `pendingRevealID`; an id that is no note only reloads.
    Q_INVOKABLE void reveal(const QString& id);
    // Copies the body of a listed note as it shows, unsaved edits included.
    Q_INVOKABLE void copyNote(const QString& id);

    // The text an edit left in the row, whether or not the store has it yet.
    std::optional<std::string> shownBody(const std::string& id) const;
    // How many reloads have published since the model was made.
    std::int64_t publishedReloads() const { return publishedReloads_; }

Q_SIGNALS:
    void dateFilterChanged();
    void pageChanged();
    void countsChanged();
    void pendingRevealIDChanged();
    void pageShown();

private:
    struct Alive;
    struct Loaded;
    struct Edit {
        std::optional<std::optional<std::string>> title;
        std::optional<std::string> body;
        std::uint64_t sequence = 0;
        bool queued = false;
        // Written as of `sequence`; dropped once a reload asked for after that publishes.
        bool confirmed = false;
        std::uint64_t confirmedAtLoad = 0;
    };

    void load(std::optional<std::string> revealID);
    // Back to page 1 (a filter changed, or a reveal widened them), then `load`.
    void loadFromFirstPage(std::optional<std::string> revealID);
    void show(Loaded loaded, std::uint64_t request);
    void edited(const std::string& id);
    void applyToRow(const std::string& id);
    void saved(const std::string& id, std::uint64_t sequence, bool ok);
    // `work` (blocking: may throw) on the model's write lane after every write asked before, then
    // `then(model, result)` or `failed(model, error)` on the UI thread while the model lives.
    template <class Work, class Then, class Failed> void write(Work work, Then then, Failed failed);
    HubListRow rowFor(const AppCore::Recording& recording, Support::Date now) const;

    Services services_;
    Support::AsyncFlow flow_;
    std::shared_ptr<Alive> alive_;
    // The writes, one at a time in the order asked, and the last one asked.
    Support::AsyncFlow writes_;
    Support::TaskHandle lastWrite_;
    std::unique_ptr<HubListModel> notes_;
    std::unique_ptr<NotepadFolders> folders_;
    std::unique_ptr<NotepadNotices> notices_;
    Support::Subscription storeChanges_;

    DateFilter dateFilter_ = DateFilter::all();
    int page_ = 1;
    int pageCount_ = 1;
    qint64 filteredCount_ = 0;
    qint64 totalCount_ = 0;
    std::optional<std::string> pendingRevealID_;
    std::map<std::string, Edit> edits_;
    std::map<std::string, AppCore::Recording> shown_;
    std::uint64_t editSequence_ = 0;
    std::uint64_t pauseTicket_ = 0;
    std::uint64_t loadsAsked_ = 0;
    std::int64_t publishedReloads_ = 0;
};

} // namespace CorvelleUI
