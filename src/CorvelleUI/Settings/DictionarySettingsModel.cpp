#include "CorvelleUI/Settings/DictionarySettingsModel.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QVariant>

#include "CorvelleUI/Settings/DictionaryWordRule.h"
#include "Store/DictionaryStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

using AppCore::DictionaryEntry;

namespace {

// How a word or a query compares in the search: lower-cased, in its composed form, so that a
// letter with its accent as one character matches the same letter with a combining mark.
std::string dictionarySearchKey(std::string_view text)
{
    return Support::Text::nfc(Support::Text::lowercased(text));
}

// Starred first, then the newest, then the smaller id.
bool dictionaryListsBefore(const DictionaryEntry& a, const DictionaryEntry& b)
{
    if (a.starred != b.starred) {
        return a.starred;
    }
    if (a.createdAt != b.createdAt) {
        return b.createdAt < a.createdAt;
    }
    return a.id < b.id;
}

bool dictionaryKeyMatches(const std::string& rightKey, const std::string& wrongKey, const std::string& queryKey)
{
    return queryKey.empty() || rightKey.find(queryKey) != std::string::npos
        || wrongKey.find(queryKey) != std::string::npos;
}

DictionaryEntry::Kind dictionaryKindOf(const std::optional<std::string>& wrong)
{
    return wrong ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab;
}

} // namespace

DictionarySettingsModel::DictionarySettingsModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , lifetime_(std::make_shared<Lifetime>(Lifetime { this }))
    , rows_(std::make_unique<HubListModel>(QList<QByteArray> { "rightWord", "wrongWord", "starred", "learned" }))
    , notices_(std::make_unique<DictionaryNotices>())
{
    reload();
}

DictionarySettingsModel::~DictionarySettingsModel() = default;

std::vector<DictionaryEntry> DictionarySettingsModel::visible(
    const std::vector<DictionaryEntry>& entries, const std::string& query)
{
    const std::string queryKey = dictionarySearchKey(DictionaryWordRule::trimmedWord(query));
    std::vector<DictionaryEntry> shown;
    for (const auto& entry : entries) {
        if (entry.rejected) {
            continue;
        }
        if (dictionaryKeyMatches(
                dictionarySearchKey(entry.right), dictionarySearchKey(entry.wrong.value_or("")), queryKey)) {
            shown.push_back(entry);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), dictionaryListsBefore);
    return shown;
}

void DictionarySettingsModel::reload()
{
    const auto request = reads_.next();
    if (!services_.store) {
        applyRead(request, Prepared {});
        return;
    }
    auto applied = Support::onMainQueue(services_.mainQueue,
        Support::weakly(std::weak_ptr<Lifetime>(lifetime_),
            [request](Lifetime& alive, Read read) { alive.model->applyRead(request, std::move(read)); }));
    services_.worker->async([store = services_.store, reread = services_.rereadStore, applied] {
        // A copy that could not be read again is not shown as if it were current.
        applied(!reread || reread() ? readPrepared(*store) : std::nullopt);
    });
}

template <class Change, class Done> void DictionarySettingsModel::write(Change change, Done done)
{
    const auto request = reads_.next();
    auto settled = Support::onMainQueue(services_.mainQueue,
        Support::weakly(std::weak_ptr<Lifetime>(lifetime_),
            [request, done = std::move(done)](Lifetime& alive, bool changed, Read read) {
                done(*alive.model, changed);
                alive.model->applyRead(request, std::move(read));
            }));
    services_.worker->async(
        [store = services_.store, change = std::move(change), settled = std::move(settled)]() mutable {
            bool changed = false;
            try {
                change(*store);
                changed = true;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle dictionary page: save failed: {}", error.what());
            }
            settled(changed, readPrepared(*store));
        });
}

DictionarySettingsModel::Read DictionarySettingsModel::readPrepared(Store::DictionaryStore& store)
{
    Prepared prepared;
    try {
        prepared.entries = store.dictionaryEntries();
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle dictionary page: read failed: {}", error.what());
        return std::nullopt;
    }
    // The order is found over positions, so that sorting moves numbers rather than entries.
    std::vector<std::size_t> order;
    order.reserve(prepared.entries.size());
    for (std::size_t at = 0; at < prepared.entries.size(); ++at) {
        if (!prepared.entries[at].rejected) {
            order.push_back(at);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&entries = prepared.entries](std::size_t a, std::size_t b) {
        return dictionaryListsBefore(entries[a], entries[b]);
    });
    prepared.listed.reserve(order.size());
    for (const auto at : order) {
        const auto& entry = prepared.entries[at];
        const auto wrong = entry.wrong.value_or("");
        prepared.listed.push_back({ dictionarySearchKey(entry.right), dictionarySearchKey(wrong),
            HubListRow { QString::fromStdString(entry.id),
                { QString::fromStdString(entry.right), QString::fromStdString(wrong), entry.starred,
                    entry.source == DictionaryEntry::Source::correction } } });
    }
    return prepared;
}

void DictionarySettingsModel::applyRead(std::uint64_t request, Read read)
{
    if (!reads_.isCurrent(request)) {
        return;
    }
    if (!read) {
        // The list on show stays: a dictionary that could not be read is not an empty one.
        notices_->setFailures(notices_->saveFailed(), true);
        return;
    }
    entries_ = std::move(read->entries);
    listed_ = std::move(read->listed);
    hasRead_ = true;
    notices_->setFailures(notices_->saveFailed(), false);
    showRows(false);
    Q_EMIT entriesChanged();
}

void DictionarySettingsModel::showRows(bool newFilter)
{
    QList<HubListRow> rows;
    for (const auto& item : listed_) {
        if (dictionaryKeyMatches(item.rightKey, item.wrongKey, queryKey_)) {
            rows.append(item.row);
        }
    }
    // A new search is a new list: the words it shares at the top with the list on show stay, and
    // the rest goes in one removal and one insertion, more cheaply than a removal per row that no
    // longer matches. The rows on show while typing narrows or widens a search are often the same.
    if (newFilter) {
        rows_->replaceRows(std::move(rows));
    } else {
        rows_->setRows(std::move(rows));
    }
    const bool listsEntries = rows_->count() > 0;
    if (listsEntries != listsEntries_) {
        listsEntries_ = listsEntries;
        Q_EMIT listsEntriesChanged();
    }
}

const DictionaryEntry* DictionarySettingsModel::listed(const std::string& id) const
{
    const auto found
        = std::find_if(entries_.begin(), entries_.end(), [&](const DictionaryEntry& entry) { return entry.id == id; });
    return found == entries_.end() ? nullptr : &*found;
}

void DictionarySettingsModel::setQuery(std::string query)
{
    if (query == query_) {
        return;
    }
    query_ = std::move(query);
    auto key = dictionarySearchKey(DictionaryWordRule::trimmedWord(query_));
    Q_EMIT queryChanged();
    if (key == queryKey_) {
        return;
    }
    queryKey_ = std::move(key);
    showRows(true);
}

void DictionarySettingsModel::setDraftWrong(std::string word)
{
    setDraft(std::move(word), draftRight_, editingID_);
}

void DictionarySettingsModel::setDraftRight(std::string word)
{
    setDraft(draftWrong_, std::move(word), editingID_);
}

void DictionarySettingsModel::setDraft(std::string wrong, std::string right, std::optional<std::string> editingID)
{
    if (wrong == draftWrong_ && right == draftRight_ && editingID == editingID_) {
        return;
    }
    draftWrong_ = std::move(wrong);
    draftRight_ = std::move(right);
    editingID_ = std::move(editingID);
    const auto trimmedRight = DictionaryWordRule::trimmedWord(draftRight_);
    draftHasRight_ = !trimmedRight.empty();
    draftRefused_ = !DictionaryWordRule::takes(trimmedRight)
        || !DictionaryWordRule::takes(DictionaryWordRule::trimmedWord(draftWrong_));
    Q_EMIT draftChanged();
}

void DictionarySettingsModel::startEditing(const QString& id)
{
    const auto* entry = listed(id.toStdString());
    if (entry == nullptr) {
        return;
    }
    notices_->setFailures(false, notices_->readFailed());
    setDraft(entry->wrong.value_or(""), entry->right, entry->id);
}

void DictionarySettingsModel::cancelEditing()
{
    notices_->setFailures(false, notices_->readFailed());
    setDraft({}, {}, std::nullopt);
}

void DictionarySettingsModel::saveDraft()
{
    if (!canSave() || saving_) {
        return;
    }
    const std::string right = DictionaryWordRule::trimmedWord(draftRight_);
    std::optional<std::string> wrong = DictionaryWordRule::trimmedWord(draftWrong_);
    if (wrong->empty()) {
        wrong.reset();
    }
    std::optional<DictionaryEntry> entry;
    if (editingID_) {
        if (const auto* edited = listed(*editingID_)) {
            entry = *edited;
            entry->wrong = wrong;
            entry->right = right;
            entry->kind = dictionaryKindOf(wrong);
        }
    }
    if (!entry) {
        // Not editing, or the edited entry is gone meanwhile: a new word of the user's own.
        entry = DictionaryEntry(Support::newUuidString(), wrong, right, dictionaryKindOf(wrong),
            DictionaryEntry::Source::manual, 0, 0, false, false,
            services_.clock ? services_.clock->now() : Support::Date::now(), std::nullopt);
    }
    const DraftSnapshot taken { draftWrong_, draftRight_, editingID_ };
    if (!services_.store) {
        finishSave(true, taken);
        return;
    }
    saving_ = true;
    write([entry = *entry](Store::DictionaryStore& store) { store.saveDictionaryEntry(entry); },
        [taken](DictionarySettingsModel& model, bool saved) { model.finishSave(saved, taken); });
}

void DictionarySettingsModel::finishSave(bool saved, const DraftSnapshot& taken)
{
    saving_ = false;
    if (!saved) {
        // The word stays in the fields, as typed, for another try.
        notices_->setFailures(true, notices_->readFailed());
        return;
    }
    notices_->setFailures(false, notices_->readFailed());
    notices_->setChangeFailure(nullptr);
    // What the user typed after pressing Add is theirs to keep.
    if (DraftSnapshot { draftWrong_, draftRight_, editingID_ } == taken) {
        setDraft({}, {}, std::nullopt);
    }
}

void DictionarySettingsModel::toggleStar(const QString& id)
{
    const auto* entry = listed(id.toStdString());
    if (entry == nullptr || !services_.store) {
        return;
    }
    DictionaryEntry starred = *entry;
    starred.starred = !starred.starred;
    write([starred](Store::DictionaryStore& store) { store.saveDictionaryEntry(starred); },
        [](DictionarySettingsModel& model, bool saved) {
            model.notices_->setChangeFailure(saved ? nullptr : DictionaryNotices::starFailedText);
        });
}

void DictionarySettingsModel::remove(const QString& id)
{
    const std::string removed = id.toStdString();
    if (editingID_ == removed) {
        setDraft({}, {}, std::nullopt);
    }
    if (!services_.store) {
        return;
    }
    write([removed](Store::DictionaryStore& store) { store.deleteDictionaryEntry(removed); },
        [](DictionarySettingsModel& model, bool deleted) {
            model.notices_->setChangeFailure(deleted ? nullptr : DictionaryNotices::removeFailedText);
        });
}

void DictionarySettingsModel::setSyncedWithAccount(bool synced)
{
    notices_->setSyncedWithAccount(synced);
}

QString DictionarySettingsModel::wordRuleLine() const
{
    return draftRefused_ ? QString::fromUtf8(DictionaryWordRule::refusalLine) : QString();
}

} // namespace CorvelleUI
