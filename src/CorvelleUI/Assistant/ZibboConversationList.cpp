#include "CorvelleUI/Assistant/ZibboConversationList.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QVariantMap>

#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

// What the list's work on the executor reaches it through: gone with the instance, so that a
// late result lands nowhere.
struct ZibboConversationList::Lifetime {
    ZibboConversationList* list = nullptr;
};

namespace {

std::optional<std::string> zibboListOptionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
}

} // namespace

ZibboConversationList::ZibboConversationList(const ZibboServices& services, Hooks hooks, QObject* parent)
    : QObject(parent)
    , services_(services)
    , hooks_(std::move(hooks))
    , lifetime_(std::make_shared<Lifetime>(Lifetime { this }))
    , rows_({ "title", "storedTitle", "timeLabel", "folderID", "selected" })
{
    // The rows are this object's own: the closures go with them.
    rows_.setFetching([this] { return canFetchMore(); }, [this] { fetchMore(); });
}

ZibboConversationList::~ZibboConversationList() = default;

Support::Date ZibboConversationList::now() const
{
    return services_.now ? services_.now() : Support::Date::now();
}

Support::Calendar ZibboConversationList::calendar() const
{
    return services_.calendar ? services_.calendar() : Support::Calendar::current();
}

QString ZibboConversationList::chatCountText(int count) const
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" chat") : QStringLiteral(" chats"));
}

std::string ZibboConversationList::timeLabel(const Store::ChatConversation& conversation) const
{
    return DisplayFormatting::relativeTimeLabel(conversation.updatedAt, now(), calendar());
}

Store::ConversationFilter ZibboConversationList::filter() const
{
    Store::ConversationFilter filter;
    filter.folderID = selectedFolderID_;
    if (const auto range = dateFilter_.range(now(), calendar())) {
        filter.earliest = range->lower;
        filter.latest = range->upper;
    }
    return filter;
}

bool ZibboConversationList::passesFilter(const Store::ChatConversation& conversation) const
{
    if (const auto range = dateFilter_.range(now(), calendar())) {
        if (conversation.updatedAt < range->lower || range->upper < conversation.updatedAt) {
            return false;
        }
    }
    return !selectedFolderID_ || conversation.folderID == selectedFolderID_;
}

void ZibboConversationList::setDateFilter(const DateFilter& filter)
{
    if (filter == dateFilter_) {
        return;
    }
    hooks_.changingFilters([&] {
        dateFilter_ = filter;
        Q_EMIT dateFilterChanged();
    });
    queueJob({}, false);
}

void ZibboConversationList::showAllDates()
{
    if (dateFilter_ == DateFilter::all()) {
        return;
    }
    hooks_.changingFilters([&] {
        dateFilter_ = DateFilter::all();
        Q_EMIT dateFilterChanged();
    });
}

void ZibboConversationList::setSelectedFolderID(std::optional<std::string> folderID)
{
    if (folderID == selectedFolderID_) {
        return;
    }
    hooks_.changingFilters([&] {
        selectedFolderID_ = std::move(folderID);
        Q_EMIT selectedFolderIDChanged();
        Q_EMIT workspaceNameChanged();
    });
    queueJob({}, false);
}

void ZibboConversationList::setSelectedFolderIDText(const QString& folderID)
{
    setSelectedFolderID(zibboListOptionalText(folderID));
}

QVariantList ZibboConversationList::folders() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(folders_.size()));
    for (const auto& folder : folders_) {
        list.append(QVariantMap {
            { QStringLiteral("id"), QString::fromStdString(folder.id) },
            { QStringLiteral("name"), QString::fromStdString(folder.name) },
        });
    }
    return list;
}

QString ZibboConversationList::workspaceName() const
{
    if (selectedFolderID_) {
        const auto found = std::find_if(folders_.begin(), folders_.end(),
            [&](const Store::ChatFolder& folder) { return folder.id == *selectedFolderID_; });
        if (found != folders_.end()) {
            return QString::fromStdString(found->name);
        }
    }
    return QString::fromUtf8(allChatsName);
}

void ZibboConversationList::refreshIfLoaded()
{
    if (listLoaded_) {
        queueJob({}, false);
    }
}

void ZibboConversationList::rename(const QString& conversationID, const QString& title)
{
    const auto trimmed = Support::Text::trimmed(title.toStdString());
    if (trimmed.empty() || conversationID.isEmpty()) {
        return;
    }
    queueJob(
        [id = conversationID.toStdString(), trimmed, rename = services_.renameConversation] {
            if (rename) {
                rename(id, trimmed);
            }
        },
        false);
}

void ZibboConversationList::deleteConversation(const QString& conversationID)
{
    if (conversationID.isEmpty()) {
        return;
    }
    hooks_.deleting();
    const auto id = conversationID.toStdString();
    queueJob(
        [id, remove = services_.deleteConversation] {
            if (!remove) {
                throw std::runtime_error("no conversation store");
            }
            remove(id);
        },
        false,
        [this, id](const Read& read) {
            if (!read.failure && hooks_.selectedID() == id) {
                std::optional<std::string> next;
                if (!read.page.empty()) {
                    next = read.page.front().id;
                } else {
                    next = read.firstOfAll;
                }
                hooks_.select(next);
            }
            hooks_.deleted();
        });
}

void ZibboConversationList::move(const QString& conversationID, const QString& folderID)
{
    if (conversationID.isEmpty()) {
        return;
    }
    queueJob(
        [id = conversationID.toStdString(), folder = zibboListOptionalText(folderID),
            assign = services_.assignFolderRow] {
            if (assign) {
                assign(id, folder);
            }
        },
        false);
}

QString ZibboConversationList::createFolder(const QString& name)
{
    const auto trimmed = Support::Text::trimmed(name.toStdString());
    if (trimmed.empty()) {
        return {};
    }
    const auto id = Support::newUuidString();
    queueJob(
        [id, trimmed, create = services_.createFolderRow] {
            if (!create) {
                throw std::runtime_error("no folder store");
            }
            create(id, trimmed);
        },
        true);
    return QString::fromStdString(id);
}

void ZibboConversationList::renameFolder(const QString& folderID, const QString& name)
{
    const auto trimmed = Support::Text::trimmed(name.toStdString());
    if (trimmed.empty() || folderID.isEmpty()) {
        return;
    }
    queueJob(
        [id = folderID.toStdString(), trimmed, rename = services_.renameFolderRow] {
            if (rename) {
                rename(id, trimmed);
            }
        },
        true);
}

void ZibboConversationList::deleteFolder(const QString& folderID)
{
    if (folderID.isEmpty()) {
        return;
    }
    const auto id = folderID.toStdString();
    // The list shows all chats again at once; the read after the deletion lists them.
    if (selectedFolderID_ == id) {
        hooks_.changingFilters([&] {
            selectedFolderID_.reset();
            Q_EMIT selectedFolderIDChanged();
            Q_EMIT workspaceNameChanged();
        });
    }
    queueJob(
        [id, remove = services_.deleteFolderRow] {
            if (remove) {
                remove(id);
            }
        },
        true);
}

void ZibboConversationList::queueJob(Write write, bool readFolders, std::function<void(const Read&)> landed)
{
    if (!services_.executor || !services_.mainQueue) {
        return;
    }
    jobs_.push_back([this, write = std::move(write), readFolders, landed = std::move(landed)]() mutable {
        const auto filter = this->filter();
        const auto limit = std::max<std::int64_t>(pageSize, rows_.count());
        const auto selected = hooks_.selectedID();
        auto work
            = [write = std::move(write), readFolders, filter, limit, selected, page = services_.loadConversationPage,
                  count = services_.countConversations, loadFolders = services_.loadFolders,
                  loadConversation = services_.loadConversation](std::stop_token) {
                  Read read;
                  read.limit = limit;
                  read.selectedID = selected;
                  try {
                      if (write) {
                          write();
                      }
                      if (page) {
                          read.page = page(Store::ConversationPageRequest { filter, std::nullopt, limit });
                          if (read.page.empty()) {
                              const auto first = page(Store::ConversationPageRequest { {}, std::nullopt, 1 });
                              if (!first.empty()) {
                                  read.firstOfAll = first.front().id;
                              }
                          }
                      }
                      if (count) {
                          read.total = count(Store::ConversationFilter {});
                          read.filtered = filter == Store::ConversationFilter {} ? read.total : count(filter);
                      }
                      if (readFolders && loadFolders) {
                          read.folders = loadFolders();
                      }
                      if (selected && loadConversation) {
                          read.selected = loadConversation(*selected);
                      }
                  } catch (const std::exception& error) {
                      read.failure = error.what();
                  }
                  return read;
              };
        Support::AsyncFlow(services_.executor, services_.mainQueue)
            .runWeakly(lifetime_, std::move(work), [landed = std::move(landed)](Lifetime& lifetime, Read read) {
                auto& list = *lifetime.list;
                list.jobRunning_ = false;
                list.show(read);
                if (landed) {
                    landed(read);
                }
                list.runNextJob();
            });
    });
    runNextJob();
}

void ZibboConversationList::runNextJob()
{
    if (jobRunning_ || jobs_.empty()) {
        return;
    }
    auto job = std::move(jobs_.front());
    jobs_.erase(jobs_.begin());
    jobRunning_ = true;
    job();
}

void ZibboConversationList::fetchMore()
{
    if (!canFetchMore() || !services_.loadConversationPage) {
        return;
    }
    fetching_ = true;
    const auto version = version_;
    jobs_.push_back([this, version] {
        // A read of the whole list waits behind this one: it reads at least as much, so a
        // further page of the list on show now would be stale when it lands.
        if (version != version_ || !jobs_.empty() || listed_.empty()) {
            fetching_ = false;
            jobRunning_ = false;
            runNextJob();
            return;
        }
        const Store::ConversationPageRequest request { filter(),
            Store::ChatPageCursor { listed_.back().updatedAt, listed_.back().id }, pageSize };
        Support::AsyncFlow(services_.executor, services_.mainQueue)
            .runWeakly(
                lifetime_,
                [request, page = services_.loadConversationPage](std::stop_token) {
                    Read read;
                    read.appended = true;
                    read.limit = request.limit;
                    try {
                        read.page = page(request);
                    } catch (const std::exception& error) {
                        read.failure = error.what();
                    }
                    return read;
                },
                [version](Lifetime& lifetime, Read read) {
                    auto& list = *lifetime.list;
                    list.jobRunning_ = false;
                    list.fetching_ = false;
                    if (version == list.version_) {
                        list.show(std::move(read));
                    }
                    list.runNextJob();
                });
    });
    runNextJob();
}

bool ZibboConversationList::canFetchMore() const
{
    return listLoaded_ && !exhausted_ && !fetching_ && !listed_.empty();
}

void ZibboConversationList::show(Read read)
{
    if (read.failure) {
        Support::Log::error("Corvelle assistant: conversations not read reason={}", *read.failure);
        return;
    }
    if (read.appended) {
        exhausted_ = static_cast<std::int64_t>(read.page.size()) < read.limit;
        listed_.insert(listed_.end(), read.page.begin(), read.page.end());
        refreshRows();
        return;
    }
    ++version_;
    exhausted_ = static_cast<std::int64_t>(read.page.size()) < read.limit;
    listed_ = std::move(read.page);
    refreshRows();
    const auto total = static_cast<int>(read.total);
    const auto filtered = static_cast<int>(read.filtered);
    if (total != totalCount_ || filtered != filteredCount_) {
        totalCount_ = total;
        filteredCount_ = filtered;
        Q_EMIT countsChanged();
    }
    if (read.folders && *read.folders != folders_) {
        folders_ = std::move(*read.folders);
        Q_EMIT foldersChanged();
        Q_EMIT workspaceNameChanged();
    }
    if (read.selectedID && read.selectedID == hooks_.selectedID()) {
        hooks_.selectedRead(std::move(read.selected));
    }
    if (!listLoaded_) {
        listLoaded_ = true;
        Q_EMIT listLoadedChanged();
    }
}

void ZibboConversationList::refreshRows()
{
    if (!listLoaded_ && listed_.empty()) {
        return;
    }
    const auto selectedID = hooks_.selectedID();
    QList<HubListRow> rows;
    rows.reserve(static_cast<qsizetype>(listed_.size()));
    for (const auto& conversation : listed_) {
        const auto title = QString::fromStdString(conversation.title.value_or(""));
        rows.append(HubListRow { QString::fromStdString(conversation.id),
            {
                conversation.title ? title : QString::fromUtf8(ZibboViewModel::newConversationTitle),
                title,
                QString::fromStdString(timeLabel(conversation)),
                QString::fromStdString(conversation.folderID.value_or("")),
                selectedID == conversation.id,
            } });
    }
    rows_.setRows(std::move(rows));
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboConversationList.cpp"
