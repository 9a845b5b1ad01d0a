#include "CorvelleUI/Library/NotepadViewModel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include <QTimer>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Kit/ListPager.h"
#include "CorvelleUI/Kit/NumberedPageRead.h"
#include "CorvelleUI/Library/NotePreview.h"
#include "CorvelleUI/Library/NoteTitle.h"
#include "Support/Log.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

using AppCore::Recording;

struct NotepadViewModel::Alive {
    NotepadViewModel* model = nullptr;
    Support::Generation loads;
    Support::Generation reveals;
};

template <class Work, class Then, class Failed> void NotepadViewModel::write(Work work, Then then, Failed failed)
{
    lastWrite_ = writes_.attempt(
        std::weak_ptr<Alive>(alive_), [work = std::move(work)](std::stop_token) mutable { return work(); },
        [then = std::move(then)](Alive& alive, auto&&... result) mutable {
            std::invoke(then, *alive.model, std::forward<decltype(result)>(result)...);
        },
        [failed = std::move(failed)](Alive& alive, const std::exception& error) mutable { failed(*alive.model, error); });
}

struct NotepadViewModel::Loaded {
    std::int64_t totalCount = 0;
    std::int64_t filteredCount = 0;
    int page = 1;
    std::vector<Recording> recordings;
    std::optional<std::vector<Store::NoteFolder>> folders;
    std::optional<std::string> revealed;
    std::optional<std::string> failure;
};

namespace {

    const QList<QByteArray> notepadRoleNames { "title", "rawTitle", "hasRawTitle", "timeLabel", "preview", "body",
        "createdAt", "folderID" };

    bool notepadIsBlank(const QString& text) { return text.trimmed().isEmpty(); }

    std::string notepadNewID() { return QString::fromStdString(Support::newUuidString()).toUpper().toStdString(); }

    // A folder change the store refused: the lists show what is stored.
    void reloadAfterFailure(NotepadViewModel& model, const std::exception& error)
    {
        Support::Log::error("Corvelle notepad: a folder change failed: {}", error.what());
        model.reload();
    }

    // A note as one text: its title, when it has one, over its body.
    std::string noteText(const std::optional<std::string>& title, const std::string& body)
    {
        if (!title || title->find_first_not_of(" \t\r\n") == std::string::npos)
            return body;
        return body.empty() ? *title : *title + "\n\n" + body;
    }

} // namespace

NotepadViewModel::NotepadViewModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , alive_(std::make_shared<Alive>())
    , writes_(std::make_shared<Support::SerialExecutor>(services_.executor), services_.mainQueue)
    , notes_(std::make_unique<HubListModel>(notepadRoleNames))
    , folders_(std::make_unique<NotepadFolders>([this] { loadFromFirstPage(std::nullopt); }))
    , notices_(std::make_unique<NotepadNotices>(services_.talkKeyName, services_.observeTalkKey))
{
    if (!services_.now)
        services_.now = [] { return Support::Date::now(); };
    if (!services_.schedule) {
        services_.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            QTimer::singleShot(delay, this, std::move(work));
        };
    }
    alive_->model = this;
    storeChanges_ = Store::reloadOnRecordingChanges(
        *services_.store, services_.mainQueue, [weak = std::weak_ptr<Alive>(alive_)] {
            if (const auto alive = weak.lock())
                alive->model->reload();
        });
}

NotepadViewModel::~NotepadViewModel()
{
    storeChanges_ = {};
    alive_.reset();
}

// ---- Filters ----

void NotepadViewModel::setDateFilter(const DateFilter& filter)
{
    if (filter == dateFilter_)
        return;
    dateFilter_ = filter;
    Q_EMIT dateFilterChanged();
    loadFromFirstPage(std::nullopt);
}

void NotepadViewModel::loadFromFirstPage(std::optional<std::string> revealID)
{
    if (page_ != 1) {
        page_ = 1;
        Q_EMIT pageChanged();
    }
    load(std::move(revealID));
}

void NotepadViewModel::setPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    Q_EMIT pageChanged();
    load(std::nullopt);
}

void NotepadViewModel::setPendingRevealID(std::optional<std::string> id)
{
    if (id == pendingRevealID_)
        return;
    pendingRevealID_ = std::move(id);
    Q_EMIT pendingRevealIDChanged();
}

QString NotepadViewModel::pendingRevealIDText() const
{
    return QString::fromStdString(pendingRevealID_.value_or(""));
}

void NotepadViewModel::setPendingRevealIDText(const QString& id)
{
    setPendingRevealID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

QDateTime NotepadViewModel::currentDate() const
{
    return toQDateTime(services_.now());
}

// ---- Reading ----

void NotepadViewModel::reload()
{
    load(std::nullopt);
}

void NotepadViewModel::load(std::optional<std::string> revealID)
{
    const auto now = services_.now();
    Store::RecordingPageRequest scope;
    scope.kind = Recording::Kind::note;
    auto filtered = scope;
    filtered.folderID = folders_->selectedID();
    if (const auto range = dateFilter_.range(now, services_.calendar)) {
        filtered.earliest = range->lower;
        filtered.latest = range->upper;
    }
    const auto request = ++loadsAsked_;
    flow_.runLatest(
        alive_, &Alive::loads,
        [store = services_.store, scope, filtered, page = page_, revealID, folders = folderRows.load](std::stop_token) {
            Loaded loaded;
            if (folders)
                loaded.folders = folders();
            try {
                loaded.totalCount = store->recordingCount(scope);
                auto read = readNumberedPage(*store, filtered, page, revealID, pageSize);
                loaded.filteredCount = read.count;
                loaded.page = read.page;
                loaded.recordings = std::move(read.recordings);
                loaded.revealed = revealID;
            } catch (const std::exception& error) {
                auto folders = std::move(loaded.folders);
                loaded = {};
                loaded.folders = std::move(folders);
                loaded.failure = error.what();
            }
            return loaded;
        },
        [request](Alive& alive, Loaded loaded) { alive.model->show(std::move(loaded), request); });
}

void NotepadViewModel::show(Loaded loaded, std::uint64_t request)
{
    if (loaded.failure)
        Support::Log::error("Corvelle notepad: the store could not be read: {}", *loaded.failure);
    if (loaded.folders)
        folders_->show(*loaded.folders);
    // An edit the store confirmed before this read was asked for is in what it read.
    for (auto entry = edits_.begin(); entry != edits_.end();) {
        if (entry->second.confirmed && request > entry->second.confirmedAtLoad)
            entry = edits_.erase(entry);
        else
            ++entry;
    }
    const auto now = services_.now();
    shown_.clear();
    QList<HubListRow> rows;
    rows.reserve(static_cast<qsizetype>(loaded.recordings.size()));
    for (auto& recording : loaded.recordings) {
        if (const auto edit = edits_.find(recording.id); edit != edits_.end()) {
            if (edit->second.title)
                recording.title = *edit->second.title;
            if (edit->second.body)
                recording.transcript = *edit->second.body;
        }
        rows.append(rowFor(recording, now));
        shown_.emplace(recording.id, std::move(recording));
    }
    notes_->setRows(std::move(rows));
    const auto pages = ListPager::pageCount(loaded.filteredCount, pageSize);
    const bool countsDiffer
        = pages != pageCount_ || loaded.filteredCount != filteredCount_ || loaded.totalCount != totalCount_;
    pageCount_ = pages;
    filteredCount_ = loaded.filteredCount;
    totalCount_ = loaded.totalCount;
    if (loaded.page != page_) {
        page_ = loaded.page;
        Q_EMIT pageChanged();
    }
    if (countsDiffer)
        Q_EMIT countsChanged();
    if (loaded.revealed)
        setPendingRevealID(loaded.revealed);
    ++publishedReloads_;
    Q_EMIT pageShown();
}

HubListRow NotepadViewModel::rowFor(const Recording& recording, Support::Date now) const
{
    const bool titled = recording.title && !recording.title->empty();
    return HubListRow { QString::fromStdString(recording.id),
        {
            QString::fromStdString(titled ? *recording.title : std::string(NoteTitle::untitled)),
            QString::fromStdString(recording.title.value_or("")),
            recording.title.has_value(),
            QString::fromStdString(DisplayFormatting::relativeTimeLabel(recording.createdAt, now, services_.calendar)),
            QString::fromStdString(NotePreview::make(recording.transcript)),
            QString::fromStdString(recording.transcript),
            toQDateTime(recording.createdAt),
            QString::fromStdString(recording.folderID.value_or("")),
        } };
}

// ---- Editing ----

void NotepadViewModel::saveTitle(const QString& id, const QString& title)
{
    auto& edit = edits_[id.toStdString()];
    edit.title = notepadIsBlank(title) ? std::optional<std::string>() : std::optional(title.toStdString());
    edited(id.toStdString());
}

void NotepadViewModel::saveBody(const QString& id, const QString& text)
{
    auto& edit = edits_[id.toStdString()];
    edit.body = text.toStdString();
    edited(id.toStdString());
}

void NotepadViewModel::edited(const std::string& id)
{
    auto& edit = edits_[id];
    edit.sequence = ++editSequence_;
    edit.queued = false;
    edit.confirmed = false;
    applyToRow(id);
    const auto ticket = ++pauseTicket_;
    services_.schedule(saveDelay, [weak = std::weak_ptr<Alive>(alive_), ticket] {
        const auto alive = weak.lock();
        if (alive && alive->model->pauseTicket_ == ticket)
            alive->model->flush();
    });
}

void NotepadViewModel::applyToRow(const std::string& id)
{
    const auto shown = shown_.find(id);
    const auto edit = edits_.find(id);
    if (shown == shown_.end() || edit == edits_.end())
        return;
    auto& recording = shown->second;
    if (edit->second.title)
        recording.title = *edit->second.title;
    if (edit->second.body)
        recording.transcript = *edit->second.body;
    auto rows = notes_->rows();
    const auto index = notes_->rowOf(QString::fromStdString(id));
    if (index < 0)
        return;
    rows[index] = rowFor(recording, services_.now());
    notes_->setRows(std::move(rows));
}

std::optional<std::string> NotepadViewModel::shownBody(const std::string& id) const
{
    if (const auto edit = edits_.find(id); edit != edits_.end() && edit->second.body)
        return edit->second.body;
    if (const auto shown = shown_.find(id); shown != shown_.end())
        return shown->second.transcript;
    return std::nullopt;
}

void NotepadViewModel::flush()
{
    ++pauseTicket_;
    for (auto& [id, edit] : edits_) {
        if (edit.queued || edit.confirmed)
            continue;
        edit.queued = true;
        // What the row shows, for `written` when the store cannot even be read.
        const auto shown = shown_.find(id);
        write(
            [store = services_.store, now = services_.now, written = services_.written, id = id, title = edit.title,
                body = edit.body, shownTitle = shown != shown_.end() ? shown->second.title : std::nullopt,
                shownBody = shown != shown_.end() ? shown->second.transcript : std::string()] {
                bool ok = false;
                bool gone = false;
                std::optional<std::string> keptTitle = title ? *title : shownTitle;
                std::string keptBody = body ? *body : shownBody;
                try {
                    if (auto recording = store->recording(id)) {
                        if (title)
                            recording->title = *title;
                        if (body)
                            recording->transcript = *body;
                        keptTitle = recording->title;
                        keptBody = recording->transcript;
                        recording->updatedAt = now();
                        store->saveRecording(*recording);
                        ok = true;
                    } else {
                        gone = true;
                        Support::Log::error("Corvelle notepad: the note to save is gone");
                    }
                } catch (const std::exception& error) {
                    Support::Log::error("Corvelle notepad: saving a note failed: {}", error.what());
                }
                // A note deleted meanwhile is not brought back.
                if (written && !gone)
                    written(id, noteText(keptTitle, keptBody), ok);
                return ok;
            },
            [id = id, sequence = edit.sequence](NotepadViewModel& model, bool ok) { model.saved(id, sequence, ok); },
            [id = id, sequence = edit.sequence](NotepadViewModel& model, const std::exception& error) {
                Support::Log::error("Corvelle notepad: saving a note failed: {}", error.what());
                model.saved(id, sequence, false);
            });
    }
}

void NotepadViewModel::saved(const std::string& id, std::uint64_t sequence, bool ok)
{
    const auto edit = edits_.find(id);
    if (edit == edits_.end() || edit->second.sequence != sequence)
        return; // typed again since: that edit's own write follows
    if (!ok) {
        // The text stays in the row and in the edit; the next keystroke writes it again.
        edit->second.queued = false;
        notices_->setSaveFailed(true);
        return;
    }
    edit->second.confirmed = true;
    edit->second.confirmedAtLoad = loadsAsked_;
    notices_->setSaveFailed(false);
}

bool NotepadViewModel::flushAndWait(std::chrono::milliseconds limit)
{
    flush();
    return waitForWrites(limit);
}

bool NotepadViewModel::waitForWrites(std::chrono::milliseconds limit)
{
    return lastWrite_.waitFor(limit);
}

std::function<void()> NotepadViewModel::flushForQuit(std::chrono::milliseconds limit)
{
    flush();
    return [last = lastWrite_, limit] {
        if (!last.waitFor(limit))
            Support::Log::error("Corvelle notepad: the last note writes did not finish before the quit");
    };
}

void NotepadViewModel::copyNote(const QString& id)
{
    if (!copyText)
        return;
    if (const auto body = shownBody(id.toStdString()))
        copyText(*body);
}

// ---- Notes and folders ----

QString NotepadViewModel::newNote()
{
    flush();
    const auto id = notepadNewID();
    const auto now = services_.now();
    Recording note;
    note.id = id;
    note.kind = Recording::Kind::note;
    note.durationSeconds = 0;
    note.createdAt = now;
    note.updatedAt = services_.now();
    note.title = std::string(NoteTitle::untitled);
    notices_->setCreateFailed(false);
    write([store = services_.store, note] { store->saveRecording(note); },
        [id](NotepadViewModel& model) {
            // Widened without reloads of their own: the one reload below lists the note first.
            if (model.dateFilter_ != DateFilter::all()) {
                model.dateFilter_ = DateFilter::all();
                Q_EMIT model.dateFilterChanged();
            }
            model.folders_->clearQuietly();
            model.loadFromFirstPage(id);
        },
        [](NotepadViewModel& model, const std::exception& error) {
            Support::Log::error("Corvelle notepad: creating a note failed: {}", error.what());
            model.notices_->setCreateFailed(true);
        });
    return QString::fromStdString(id);
}

void NotepadViewModel::deleteNote(const QString& id)
{
    const auto wanted = id.toStdString();
    edits_.erase(wanted);
    write([store = services_.store, wanted] { store->deleteRecording(wanted); }, &NotepadViewModel::reload,
        [](NotepadViewModel& model, const std::exception& error) {
            Support::Log::error("Corvelle: delete failed ({})", error.what());
            model.reload();
        });
}

QString NotepadViewModel::createFolder(const QString& name)
{
    const auto trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    const auto id = Support::newUuidString();
    write(
        [create = folderRows.create, id, name = trimmed.toStdString()] {
            if (create)
                create(id, name);
        },
        &NotepadViewModel::reload, reloadAfterFailure);
    return QString::fromStdString(id);
}

void NotepadViewModel::renameFolder(const QString& id, const QString& name)
{
    const auto trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    write(
        [rename = folderRows.rename, id = id.toStdString(), name = trimmed.toStdString()] {
            if (rename)
                rename(id, name);
        },
        &NotepadViewModel::reload, reloadAfterFailure);
}

void NotepadViewModel::deleteFolder(const QString& id)
{
    const auto folderGone = [id = id.toStdString()](NotepadViewModel& model) {
        if (model.folders_->selectedID() == id)
            model.folders_->select(std::nullopt);
        else
            model.reload();
    };
    write(
        [remove = folderRows.remove, id = id.toStdString()] {
            if (remove)
                remove(id);
        },
        folderGone, [folderGone](NotepadViewModel& model, const std::exception& error) {
            Support::Log::error("Corvelle notepad: a folder change failed: {}", error.what());
            folderGone(model);
        });
}

void NotepadViewModel::assignFolder(const QString& noteID, const QString& folderID)
{
    write(
        [assign = folderRows.assign, noteID = noteID.toStdString(),
            folderID = folderID.isEmpty() ? std::optional<std::string>() : std::optional(folderID.toStdString())] {
            if (assign)
                assign(noteID, folderID);
        },
        &NotepadViewModel::reload, reloadAfterFailure);
}

void NotepadViewModel::reveal(const QString& id)
{
    flow_.runLatest(
        alive_, &Alive::reveals,
        [store = services_.store, id = id.toStdString()](std::stop_token) -> std::optional<Recording> {
            try {
                return store->recording(id);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle notepad: the note to reveal could not be read: {}", error.what());
                return std::nullopt;
            }
        },
        [](Alive& alive, std::optional<Recording> found) {
            auto& model = *alive.model;
            if (!found || found->kind != Recording::Kind::note) {
                model.reload();
                return;
            }
            if (!model.dateFilter_.contains(found->createdAt, model.services_.now(), model.services_.calendar)) {
                model.dateFilter_ = DateFilter::all();
                Q_EMIT model.dateFilterChanged();
            }
            if (model.folders_->selectedID() && found->folderID != model.folders_->selectedID())
                model.folders_->clearQuietly();
            model.load(found->id);
        });
}

} // namespace CorvelleUI
