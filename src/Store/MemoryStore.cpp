#include "Store/MemoryStore.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <tuple>

#include "Store/SQLiteStatement.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace Store {

namespace {

using AppCore::DictionaryEntry;
using AppCore::Recording;

template <class Value> std::vector<Value> valuesOf(const std::map<std::string, Value>& map)
{
    std::vector<Value> values;
    values.reserve(map.size());
    for (const auto& [key, value] : map)
        values.push_back(value);
    return values;
}

// Equal after the default (locale-independent) lower-case mapping, as text: the comparison
// the database form of `rejectCorrection` makes.
bool memoryEqualIgnoringCase(const std::string& a, const std::string& b)
{
    return Support::Text::canonicallyEqual(Support::Text::lowercased(a), Support::Text::lowercased(b));
}

bool wrongFormsMatch(const std::optional<std::string>& stored, const std::optional<std::string>& given)
{
    if (!stored || !given)
        return !stored && !given;
    return memoryEqualIgnoringCase(*stored, *given);
}

} // namespace

MemoryStore::MemoryStore()
{
    for (auto& lens : AppCore::BuiltinCallLenses::all())
        lensesByID.emplace(lens.id, lens);
}

// ---- RecordingStore ----

void MemoryStore::saveRecording(const Recording& recording)
{
    {
        std::lock_guard guard(lock);
        auto stored
            = std::find_if(items.begin(), items.end(), [&](const Recording& r) { return r.id == recording.id; });
        if (stored != items.end())
            *stored = recording;
        else
            items.push_back(recording);
    }
    notifyRecordingsChanged();
}

std::vector<Recording> MemoryStore::recordingsNewestFirst() const
{
    auto sorted = items;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Recording& a, const Recording& b) { return a.createdAt > b.createdAt; });
    return sorted;
}

std::vector<Recording> MemoryStore::allRecordings()
{
    std::lock_guard guard(lock);
    return recordingsNewestFirst();
}

std::vector<Recording> MemoryStore::recordingsInPeriod(const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, const std::vector<Recording::Kind>& kinds, std::int64_t limit)
{
    std::lock_guard guard(lock);
    return selectInPeriod(recordingsNewestFirst(), earliest, latest, kinds, limit);
}

std::vector<Support::Date> MemoryStore::recordingCreationTimes(
    const std::vector<Recording::Kind>& kinds, const std::optional<Support::Date>& before, std::int64_t limit)
{
    std::vector<Support::Date> times;
    {
        std::lock_guard guard(lock);
        for (const auto& item : items) {
            if (before && item.createdAt >= *before)
                continue;
            if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end())
                continue;
            times.push_back(item.createdAt);
        }
    }
    std::sort(times.begin(), times.end(), std::greater<>());
    if (limit >= 0 && times.size() > static_cast<std::size_t>(limit))
        times.resize(static_cast<std::size_t>(limit));
    return times;
}

std::optional<Recording> MemoryStore::recording(const std::string& id)
{
    std::lock_guard guard(lock);
    for (const auto& item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<Recording> MemoryStore::latestRecording(Recording::Kind kind)
{
    std::lock_guard guard(lock);
    for (auto& item : recordingsNewestFirst()) {
        if (item.kind == kind)
            return std::move(item);
    }
    return std::nullopt;
}

namespace {

    // Newest first, equal times in descending id order: the order the cursor walks.
    bool comesFirst(const Support::Date& createdAt, const std::string& id, const Recording& other)
    {
        return createdAt > other.createdAt || (createdAt == other.createdAt && id > other.id);
    }

    // Which recordings a page request selects, before its limit and offset; the phrase is
    // folded once, as `searchRecordings` folds its query.
    class PageSelector {
    public:
        explicit PageSelector(const RecordingPageRequest& request)
            : request_(request)
        {
            if (request.phrase) {
                const auto& phrase = *request.phrase;
                phrase_ = Support::Text::lowercased(phrase.substr(0, phrase.find('\0')));
            }
        }

        bool operator()(const Recording& item) const
        {
            if (request_.kind && item.kind != *request_.kind)
                return false;
            if (!request_.kinds.empty()
                && std::find(request_.kinds.begin(), request_.kinds.end(), item.kind) == request_.kinds.end())
                return false;
            if (request_.folderID && item.folderID != request_.folderID)
                return false;
            if ((request_.earliest && item.createdAt < *request_.earliest)
                || (request_.latest && item.createdAt > *request_.latest))
                return false;
            if (request_.after && !comesFirst(request_.after->createdAt, request_.after->id, item))
                return false;
            return !phrase_
                || (!phrase_->empty() && Support::Text::lowercased(item.transcript).find(*phrase_) != std::string::npos);
        }

    private:
        const RecordingPageRequest& request_;
        std::optional<std::string> phrase_;
    };

} // namespace

std::vector<Recording> MemoryStore::recordingPage(const RecordingPageRequest& request)
{
    std::lock_guard guard(lock);
    const PageSelector isSelected(request);
    std::vector<Recording> page;
    for (const auto& item : items) {
        if (isSelected(item))
            page.push_back(item);
    }
    std::sort(page.begin(), page.end(),
        [&](const Recording& a, const Recording& b) { return comesFirst(a.createdAt, a.id, b); });
    if (request.offset > 0)
        page.erase(page.begin(), page.begin() + std::min<std::ptrdiff_t>(request.offset, std::ssize(page)));
    if (request.limit >= 0 && page.size() > static_cast<std::size_t>(request.limit))
        page.resize(static_cast<std::size_t>(request.limit));
    return page;
}

std::int64_t MemoryStore::recordingCount(const RecordingPageRequest& request)
{
    std::lock_guard guard(lock);
    return std::count_if(items.begin(), items.end(), PageSelector(request));
}

std::optional<std::int64_t> MemoryStore::recordingPosition(const RecordingPageRequest& request, const std::string& id)
{
    std::lock_guard guard(lock);
    const PageSelector isSelected(request);
    const auto found
        = std::find_if(items.begin(), items.end(), [&](const Recording& item) { return item.id == id; });
    if (found == items.end() || !isSelected(*found))
        return std::nullopt;
    return std::count_if(items.begin(), items.end(), [&](const Recording& item) {
        return item.id != id && isSelected(item) && comesFirst(item.createdAt, item.id, *found);
    });
}

std::vector<Recording> MemoryStore::searchRecordings(const std::string& query)
{
    std::lock_guard guard(lock);
    // The database's phrase of no words matches nothing; a plain substring test would match
    // everything.
    if (query.empty())
        return {};
    const auto wanted = Support::Text::lowercased(query);
    std::vector<Recording> found;
    for (const auto& item : items) {
        if (Support::Text::lowercased(item.transcript).find(wanted) != std::string::npos)
            found.push_back(item);
    }
    std::stable_sort(
        found.begin(), found.end(), [](const Recording& a, const Recording& b) { return a.createdAt > b.createdAt; });
    return found;
}

void MemoryStore::deleteRecording(const std::string& id)
{
    {
        std::lock_guard guard(lock);
        std::erase_if(items, [&](const Recording& item) { return item.id == id; });
    }
    notifyRecordingsChanged();
}

std::vector<NoteFolder> MemoryStore::noteFolders()
{
    std::lock_guard guard(lock);
    auto folders = valuesOf(noteFoldersByID);
    std::stable_sort(folders.begin(), folders.end(),
        [](const NoteFolder& a, const NoteFolder& b) { return a.createdAt < b.createdAt; });
    return folders;
}

NoteFolder MemoryStore::createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    std::lock_guard guard(lock);
    NoteFolder folder { id, name, createdAt };
    noteFoldersByID.insert_or_assign(id, folder);
    return folder;
}

void MemoryStore::renameNoteFolder(const std::string& id, const std::string& name)
{
    std::lock_guard guard(lock);
    if (auto folder = noteFoldersByID.find(id); folder != noteFoldersByID.end())
        folder->second.name = name;
}

void MemoryStore::deleteNoteFolder(const std::string& id)
{
    {
        std::lock_guard guard(lock);
        for (auto& item : items) {
            if (item.folderID == id)
                item.folderID.reset();
        }
        noteFoldersByID.erase(id);
    }
    notifyRecordingsChanged();
}

void MemoryStore::moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID)
{
    {
        std::lock_guard guard(lock);
        for (auto& item : items) {
            if (item.id == recordingID) {
                item.folderID = folderID;
                break;
            }
        }
    }
    notifyRecordingsChanged();
}

// ---- ChatStoring ----

ChatConversation MemoryStore::createConversation(const std::string& id, Support::Date createdAt)
{
    std::lock_guard guard(lock);
    ChatConversation conversation { id, std::nullopt, std::nullopt, createdAt, createdAt };
    conversationsByID.insert_or_assign(id, conversation);
    return conversation;
}

std::vector<ChatConversation> MemoryStore::conversations()
{
    std::lock_guard guard(lock);
    auto listed = valuesOf(conversationsByID);
    std::stable_sort(listed.begin(), listed.end(),
        [](const ChatConversation& a, const ChatConversation& b) { return a.updatedAt > b.updatedAt; });
    return listed;
}

std::optional<ChatConversation> MemoryStore::conversation(const std::string& id)
{
    std::lock_guard guard(lock);
    if (auto found = conversationsByID.find(id); found != conversationsByID.end())
        return found->second;
    return std::nullopt;
}

namespace {

bool passes(const ChatConversation& conversation, const ConversationFilter& filter)
{
    return (!filter.folderID || conversation.folderID == filter.folderID)
        && (!filter.earliest || conversation.updatedAt >= *filter.earliest)
        && (!filter.latest || conversation.updatedAt <= *filter.latest);
}

} // namespace

std::vector<ChatConversation> MemoryStore::conversationPage(const ConversationPageRequest& request)
{
    std::lock_guard guard(lock);
    std::vector<ChatConversation> listed;
    for (const auto& [id, conversation] : conversationsByID) {
        const bool afterCursor = !request.after
            || std::tie(conversation.updatedAt, conversation.id) < std::tie(request.after->date, request.after->id);
        if (passes(conversation, request.filter) && afterCursor)
            listed.push_back(conversation);
    }
    std::sort(listed.begin(), listed.end(), [](const ChatConversation& a, const ChatConversation& b) {
        return std::tie(a.updatedAt, a.id) > std::tie(b.updatedAt, b.id);
    });
    if (request.limit >= 0 && listed.size() > static_cast<std::size_t>(request.limit))
        listed.resize(static_cast<std::size_t>(request.limit));
    return listed;
}

std::int64_t MemoryStore::conversationCount(const ConversationFilter& filter)
{
    std::lock_guard guard(lock);
    return std::count_if(conversationsByID.begin(), conversationsByID.end(),
        [&](const auto& entry) { return passes(entry.second, filter); });
}

std::vector<ZibboMessage> MemoryStore::messagePage(
    const std::string& conversationID, const std::optional<ChatPageCursor>& before, std::int64_t limit)
{
    std::lock_guard guard(lock);
    auto list = messagesByConversationID.find(conversationID);
    if (list == messagesByConversationID.end())
        return {};
    // Messages of one time keep the order they were stored in, as `messages` gives them.
    auto kept = list->second;
    std::stable_sort(kept.begin(), kept.end(),
        [](const ZibboMessage& a, const ZibboMessage& b) { return a.createdAt < b.createdAt; });
    if (before) {
        const auto cursor = std::find_if(
            kept.begin(), kept.end(), [&](const ZibboMessage& message) { return message.id == before->id; });
        kept.erase(cursor, kept.end());
    }
    if (limit >= 0 && kept.size() > static_cast<std::size_t>(limit))
        kept.erase(kept.begin(), kept.end() - limit);
    return kept;
}

void MemoryStore::renameConversation(const std::string& id, const std::string& title)
{
    std::lock_guard guard(lock);
    if (auto conversation = conversationsByID.find(id); conversation != conversationsByID.end())
        conversation->second.title = title;
}

void MemoryStore::deleteConversation(const std::string& id)
{
    std::lock_guard guard(lock);
    messagesByConversationID.erase(id);
    conversationsByID.erase(id);
}

void MemoryStore::appendMessage(const ZibboMessage& message)
{
    std::lock_guard guard(lock);
    // A message id is unique across every conversation, as the database's primary key makes
    // it; a second message under a used id would make the two indistinguishable to sync.
    for (const auto& [conversationID, list] : messagesByConversationID) {
        for (const auto& stored : list) {
            if (stored.id == message.id)
                throw StoreError::sql("UNIQUE constraint failed: chat_messages.id");
        }
    }
    messagesByConversationID[message.conversationID].push_back(message);
    if (auto conversation = conversationsByID.find(message.conversationID); conversation != conversationsByID.end())
        conversation->second.updatedAt = message.createdAt;
}

std::vector<ZibboMessage> MemoryStore::messages(const std::string& conversationID)
{
    std::lock_guard guard(lock);
    auto list = messagesByConversationID.find(conversationID);
    if (list == messagesByConversationID.end())
        return {};
    auto sorted = list->second;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const ZibboMessage& a, const ZibboMessage& b) { return a.createdAt < b.createdAt; });
    return sorted;
}

std::vector<ChatFolder> MemoryStore::chatFolders()
{
    std::lock_guard guard(lock);
    auto folders = valuesOf(foldersByID);
    std::stable_sort(folders.begin(), folders.end(),
        [](const ChatFolder& a, const ChatFolder& b) { return a.createdAt < b.createdAt; });
    return folders;
}

ChatFolder MemoryStore::createChatFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    std::lock_guard guard(lock);
    ChatFolder folder { id, name, createdAt };
    foldersByID.insert_or_assign(id, folder);
    return folder;
}

void MemoryStore::renameChatFolder(const std::string& id, const std::string& name)
{
    std::lock_guard guard(lock);
    if (auto folder = foldersByID.find(id); folder != foldersByID.end())
        folder->second.name = name;
}

void MemoryStore::deleteChatFolder(const std::string& id)
{
    std::lock_guard guard(lock);
    for (auto& [conversationID, conversation] : conversationsByID) {
        if (conversation.folderID == id)
            conversation.folderID.reset();
    }
    foldersByID.erase(id);
}

void MemoryStore::moveConversation(const std::string& id, const std::optional<std::string>& folderID)
{
    std::lock_guard guard(lock);
    if (auto conversation = conversationsByID.find(id); conversation != conversationsByID.end())
        conversation->second.folderID = folderID;
}

// ---- IdentityStore ----

AppCore::GhostIdentityRow& MemoryStore::seededIdentity()
{
    if (!ghostIdentity) {
        const auto now = Support::Date::now();
        ghostIdentity = AppCore::GhostIdentityRow { std::nullopt, now, now, "skin_common", std::nullopt, false };
    }
    return *ghostIdentity;
}

AppCore::GhostIdentityRow MemoryStore::loadIdentity()
{
    std::lock_guard guard(lock);
    return seededIdentity();
}

void MemoryStore::saveIdentity(const IdentityChange& change)
{
    std::lock_guard guard(lock);
    auto row = seededIdentity();
    change(row);
    ghostIdentity = std::move(row);
}

// ---- SkinStateStore ----

std::vector<AppCore::OwnedSkin> MemoryStore::ownedSkins()
{
    std::lock_guard guard(lock);
    auto skins = valuesOf(ownedSkinsByID); // skin id order, the tie-break
    std::stable_sort(skins.begin(), skins.end(),
        [](const AppCore::OwnedSkin& a, const AppCore::OwnedSkin& b) { return a.unlockedAt < b.unlockedAt; });
    return skins;
}

void MemoryStore::grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext)
{
    std::lock_guard guard(lock);
    // try_emplace leaves an owned skin, with its first unlock time and story, untouched.
    ownedSkinsByID.try_emplace(skinID, AppCore::OwnedSkin { skinID, Support::Date::now(), storyContext });
}

// ---- MissionStore ----

std::vector<AppCore::MissionRow> MemoryStore::missions()
{
    std::lock_guard guard(lock);
    return valuesOf(missionsByID); // a map by mission id: already ascending
}

void MemoryStore::saveMission(const AppCore::MissionRow& row)
{
    std::lock_guard guard(lock);
    missionsByID.insert_or_assign(row.mID, row);
}

void MemoryStore::pinMission(const std::optional<std::string>& missionID)
{
    std::lock_guard guard(lock);
    for (auto& [id, row] : missionsByID)
        row.pinned = false;
    if (missionID) {
        if (auto row = missionsByID.find(*missionID); row != missionsByID.end())
            row->second.pinned = true;
    }
}

// ---- CeremonyQueueStore ----

std::vector<AppCore::QueuedCeremony> MemoryStore::pendingCeremonies()
{
    std::lock_guard guard(lock);
    std::vector<AppCore::QueuedCeremony> pending;
    for (const auto& entry : ceremonies) {
        if (!entry.playedAt)
            pending.push_back(entry.ceremony);
    }
    return pending;
}

void MemoryStore::enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload)
{
    std::lock_guard guard(lock);
    ceremonies.push_back({ AppCore::QueuedCeremony { nextCeremonyID, cerID, payload, Support::Date::now() }, {} });
    ++nextCeremonyID;
}

void MemoryStore::markCeremonyPlayed(std::int64_t queueID)
{
    std::lock_guard guard(lock);
    for (auto& entry : ceremonies) {
        if (entry.ceremony.id == queueID) {
            entry.playedAt = Support::Date::now();
            return;
        }
    }
}

// ---- EventLog ----

void MemoryStore::logEvent(const std::string& name, const std::map<std::string, std::string>& props)
{
    std::lock_guard guard(lock);
    events.push_back({ name, props, Support::Date::now() });
}

std::vector<LoggedEvent> MemoryStore::recentEvents(const std::optional<std::string>& name, std::int64_t limit)
{
    std::lock_guard guard(lock);
    std::vector<LoggedEvent> window;
    for (const auto& event : events) {
        if (!name || event.name == *name)
            window.push_back(event);
    }
    if (limit >= 0 && window.size() > static_cast<std::size_t>(limit))
        window.erase(window.begin(), window.end() - limit);
    return window;
}

void MemoryStore::pruneEvents(Support::Date cutoff)
{
    std::lock_guard guard(lock);
    std::erase_if(events, [&](const LoggedEvent& event) { return event.at < cutoff; });
}

// ---- CallLensStore ----

std::vector<AppCore::CallLens> MemoryStore::lenses()
{
    std::lock_guard guard(lock);
    auto listed = valuesOf(lensesByID); // id order, the last tie-break
    std::stable_sort(listed.begin(), listed.end(), [](const AppCore::CallLens& a, const AppCore::CallLens& b) {
        if (a.builtin != b.builtin)
            return a.builtin;
        return a.createdAt < b.createdAt;
    });
    return listed;
}

void MemoryStore::saveLens(const AppCore::CallLens& lens)
{
    if (lens.builtin || AppCore::BuiltinCallLenses::isBuiltin(lens.id))
        throw CallLensStoreError();
    std::lock_guard guard(lock);
    lensesByID.insert_or_assign(lens.id, lens);
}

void MemoryStore::deleteLens(const std::string& id)
{
    if (AppCore::BuiltinCallLenses::isBuiltin(id))
        throw CallLensStoreError();
    std::lock_guard guard(lock);
    if (auto lens = lensesByID.find(id); lens != lensesByID.end() && !lens->second.builtin)
        lensesByID.erase(lens);
}

// ---- DictionaryStore ----

std::vector<DictionaryEntry> MemoryStore::entriesInOrder() const
{
    // Sorted by reference and copied once: an entry is too large to move about in a sort.
    std::vector<const DictionaryEntry*> order;
    order.reserve(dictionaryByID.size());
    for (const auto& [id, entry] : dictionaryByID) // id order, the tie-break
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
        [](const DictionaryEntry* a, const DictionaryEntry* b) { return a->createdAt < b->createdAt; });
    std::vector<DictionaryEntry> entries;
    entries.reserve(order.size());
    for (const DictionaryEntry* entry : order)
        entries.push_back(*entry);
    return entries;
}

std::vector<DictionaryEntry> MemoryStore::dictionaryEntries()
{
    std::lock_guard guard(lock);
    return entriesInOrder();
}

void MemoryStore::saveDictionaryEntry(const DictionaryEntry& entry)
{
    std::lock_guard guard(lock);
    dictionaryByID.insert_or_assign(entry.id, entry);
}

void MemoryStore::deleteDictionaryEntry(const std::string& id)
{
    std::lock_guard guard(lock);
    dictionaryByID.erase(id);
}

void MemoryStore::markDictionaryApplied(const std::string& id)
{
    std::lock_guard guard(lock);
    if (auto entry = dictionaryByID.find(id); entry != dictionaryByID.end()) {
        entry->second.timesApplied += 1;
        entry->second.lastUsedAt = Support::Date::now();
    }
}

void MemoryStore::rejectCorrection(const std::optional<std::string>& wrong, const std::string& right)
{
    std::lock_guard guard(lock);
    for (const auto& candidate : entriesInOrder()) {
        if (memoryEqualIgnoringCase(candidate.right, right) && wrongFormsMatch(candidate.wrong, wrong)) {
            auto& entry = dictionaryByID.at(candidate.id);
            if (entry.rejected)
                entry.timesSeen += 1;
            entry.rejected = true;
            return;
        }
    }
    DictionaryEntry entry(Support::newUuidString(), wrong, right,
        wrong ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab, DictionaryEntry::Source::correction,
        1, 0, false, true, Support::Date::now(), std::nullopt);
    dictionaryByID.insert_or_assign(entry.id, entry);
}

// ---- SettingsStore ----

std::optional<std::string> MemoryStore::setting(const std::string& key)
{
    std::lock_guard guard(lock);
    if (auto value = settingsKV.find(key); value != settingsKV.end())
        return value->second;
    return std::nullopt;
}

void MemoryStore::setSetting(const std::string& value, const std::string& key)
{
    std::lock_guard guard(lock);
    settingsKV.insert_or_assign(key, value);
}

void MemoryStore::removeSetting(const std::string& key)
{
    std::lock_guard guard(lock);
    settingsKV.erase(key);
}

} // namespace Store
