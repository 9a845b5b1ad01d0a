#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "AppCore/DictionaryEntry.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Settings/DictionaryNotices.h"
#include "Support/AsyncFlow.h"

namespace Store {
class DictionaryStore;
}
namespace Support {
class Clock;
class SerialQueue;
} // namespace Support

namespace CorvelleUI {

// The personal dictionary page's model: every entry the store holds, the page's search, and the
// two-word draft with which the user adds a word or edits an entry; it adds, edits, stars and
// removes entries and reads the whole list again after each change.
//
// The store is called only on `worker`, one call after another in the order the user asked for
// them, never on the UI thread; results come back through the main queue, the newest read wins.
// The store given by the application is the dictionary the takes read from memory, so a change
// saved here reaches the next take. A failed read keeps the list shown and says so in the card;
// a failed save keeps the draft and the editing state and says so in the add row; a word the
// dictionary would not take (see DictionaryWordRule) keeps Add dimmed with its line shown.
// UI thread only; made when the page first shows and kept while the hub lives.
class DictionarySettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ queryText WRITE setQueryText NOTIFY queryChanged)
    Q_PROPERTY(QString draftWrong READ draftWrongText WRITE setDraftWrongText NOTIFY draftChanged)
    Q_PROPERTY(QString draftRight READ draftRightText WRITE setDraftRightText NOTIFY draftChanged)
    // The id of the entry being edited; empty while adding.
    Q_PROPERTY(QString editingID READ editingIDText NOTIFY draftChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)
    // "Words are single lines of at most 100 characters." while a draft word breaks the rule.
    Q_PROPERTY(QString wordRuleLine READ wordRuleLine NOTIFY draftChanged)
    // The failure lines and the footnote beside the list.
    Q_PROPERTY(CorvelleUI::DictionaryNotices* notices READ notices CONSTANT)
    // The entries the page lists: roles "rightWord", "wrongWord" (empty without one), "starred",
    // "learned" (learned from a correction), keyed by the entry's id.
    Q_PROPERTY(CorvelleUI::HubListModel* visibleEntries READ visibleEntries CONSTANT)
    // Whether `visibleEntries` holds a row, told once the list has settled: a search that
    // replaces one list of words with another never passes through an empty list here.
    Q_PROPERTY(bool listsEntries READ listsEntries NOTIFY listsEntriesChanged)
    // Whether the first read has come back, so the page does not call a dictionary empty
    // before it has been read.
    Q_PROPERTY(bool hasRead READ hasRead NOTIFY entriesChanged)

public:
    struct Services {
        // None: the list stays empty and the draft's actions only change the draft.
        std::shared_ptr<Store::DictionaryStore> store;
        // Where every store call runs, in call order.
        std::shared_ptr<Support::SerialQueue> worker;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The creation time of a new entry.
        std::shared_ptr<Support::Clock> clock;
        // Reads the store's kept copy again from where it is kept, before each reload, so that a
        // change made around the copy (a pulled word) shows; false when that read failed. Runs
        // on the worker. None: the store is read as it answers.
        std::function<bool()> rereadStore;
    };

    // Starts the first read.
    explicit DictionarySettingsModel(Services services, QObject* parent = nullptr);
    ~DictionarySettingsModel() override;

    // Reads the store's list again; the newest read wins.
    Q_INVOKABLE void reload();
    // Puts the words of the listed entry with that id into the draft and edits it; an unknown id
    // changes nothing.
    Q_INVOKABLE void startEditing(const QString& id);
    // Leaves editing and empties the draft.
    Q_INVOKABLE void cancelEditing();
    // Adds a new entry from the draft, or saves the edited one, while `canSave`; the draft
    // empties once the save went through. A second press while a save runs adds nothing more.
    Q_INVOKABLE void saveDraft();
    // Inverts the star of the listed entry with that id and saves it.
    Q_INVOKABLE void toggleStar(const QString& id);
    // Deletes the entry with that id, at once; editing it ends.
    Q_INVOKABLE void remove(const QString& id);

    // The page's list: the entries that are not rejected, those whose lower-cased right or wrong
    // word holds the trimmed, lower-cased query (canonically equivalent spellings match),
    // starred first, then the newest first, then by id.
    static std::vector<AppCore::DictionaryEntry> visible(
        const std::vector<AppCore::DictionaryEntry>& entries, const std::string& query);

    // Whether the account's library sync carries the dictionary: signed in, it is synced; the
    // notices' footnote says so.
    void setSyncedWithAccount(bool synced);

    const std::vector<AppCore::DictionaryEntry>& entries() const { return entries_; }
    const std::string& query() const { return query_; }
    const std::string& draftWrong() const { return draftWrong_; }
    const std::string& draftRight() const { return draftRight_; }
    const std::optional<std::string>& editingID() const { return editingID_; }
    void setQuery(std::string query);
    void setDraftWrong(std::string word);
    void setDraftRight(std::string word);

    QString queryText() const { return QString::fromStdString(query_); }
    void setQueryText(const QString& text) { setQuery(text.toStdString()); }
    QString draftWrongText() const { return QString::fromStdString(draftWrong_); }
    void setDraftWrongText(const QString& text) { setDraftWrong(text.toStdString()); }
    QString draftRightText() const { return QString::fromStdString(draftRight_); }
    void setDraftRightText(const QString& text) { setDraftRight(text.toStdString()); }
    QString editingIDText() const { return QString::fromStdString(editingID_.value_or("")); }
    bool isEditing() const { return editingID_.has_value(); }
    bool canSave() const { return draftHasRight_ && !draftRefused_; }
    QString wordRuleLine() const;
    HubListModel* visibleEntries() const { return rows_.get(); }
    DictionaryNotices* notices() const { return notices_.get(); }
    bool listsEntries() const { return listsEntries_; }
    bool hasRead() const { return hasRead_; }

Q_SIGNALS:
    void queryChanged();
    void draftChanged();
    void entriesChanged();
    void listsEntriesChanged();

private:
    // One listed entry, kept in the page's order with its words lower-cased and its row made
    // once per read.
    struct Listed {
        std::string rightKey;
        std::string wrongKey;
        HubListRow row;
    };
    // A read of the store as the page uses it, made ready on the worker.
    struct Prepared {
        std::vector<AppCore::DictionaryEntry> entries;
        std::vector<Listed> listed;
    };
    // What one read of the store gave, or none when it failed.
    using Read = std::optional<Prepared>;
    // The draft as a save took it, to tell whether the user changed it meanwhile.
    struct DraftSnapshot {
        std::string wrong;
        std::string right;
        std::optional<std::string> editingID;
        bool operator==(const DraftSnapshot&) const = default;
    };
    // Lets results posted to the main queue find the model while it lives.
    struct Lifetime {
        DictionarySettingsModel* model;
    };

    // Reads the store and sorts, keys and rows what it gave; on the worker.
    static Read readPrepared(Store::DictionaryStore& store);
    // Runs `change` on the worker, then reads the list; `done(changed)` and the read's result
    // come back on the UI thread.
    template <class Change, class Done> void write(Change change, Done done);
    void applyRead(std::uint64_t request, Read read);
    void finishSave(bool saved, const DraftSnapshot& taken);
    void setDraft(std::string wrong, std::string right, std::optional<std::string> editingID);
    const AppCore::DictionaryEntry* listed(const std::string& id) const;
    void showRows(bool newFilter);

    Services services_;
    std::shared_ptr<Lifetime> lifetime_;
    Support::Generation reads_;
    std::unique_ptr<HubListModel> rows_;
    std::unique_ptr<DictionaryNotices> notices_;

    std::vector<AppCore::DictionaryEntry> entries_;
    std::vector<Listed> listed_;
    std::string query_;
    std::string queryKey_;
    std::string draftWrong_;
    std::string draftRight_;
    std::optional<std::string> editingID_;
    bool draftHasRight_ = false;
    bool draftRefused_ = false;
    bool hasRead_ = false;
    bool listsEntries_ = false;
    bool saving_ = false;
};

} // namespace CorvelleUI
