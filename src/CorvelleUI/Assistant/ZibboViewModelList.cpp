// The list half of the assistant's view model: the conversations under the date and folder
// filters, read a page at a time, their counts, the chat folders, and renaming, moving and
// deleting, each through the store off the UI thread.
#include "CorvelleUI/Assistant/ZibboViewModel.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QVariantMap>

#include "CorvelleUI/Assistant/ZibboViewModelLifetime.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

// What one job of the list read back, on the executor.
struct ZibboViewModel::ListRead {
    ListPlacement placement = ListPlacement::replace;
    std::vector<Store::ChatConversation> page;
    std::int64_t limit = 0;
    std::int64_t total = 0;
    std::int64_t filtered = 0;
    std::optional<std::vector<Store::ChatFolder>> folders;
    // The selected conversation as stored now, when one was selected.
    std::optional<std::string> selectedID;
    std::optional<Store::ChatConversation> selected;
    // When the filters take none: the most recently updated conversation of all (one limited
    // read), where a deleted selection falls back to.
    std::optional<std::string> firstOfAll;
    std::optional<std::string> failure;
};

namespace {

std::optional<std::string> zibboListOptionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
}

} // namespace

QString ZibboViewModel::chatCountText(int count) const
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" chat") : QStringLiteral(" chats"));
}

std::string ZibboViewModel::conversationTimeLabel(const Store::ChatConversation& conversation) const
{
    return DisplayFormatting::relativeTimeLabel(conversation.updatedAt, now(), calendar());
}

Store::ConversationFilter ZibboViewModel::listFilter() const
{
    Store::ConversationFilter filter;
    filter.folderID = selectedFolderID_;
    if (const auto range = dateFilter_.range(now(), calendar())) {
        filter.earliest = range->lower;
        filter.latest = range->upper;
    }
    return filter;
}

bool ZibboViewModel::passesListFilter(const Store::ChatConversation& conversation) const
{
    if (const auto range = dateFilter_.range(now(), calendar())) {
        if (conversation.updatedAt < range->lower || range->upper < conversation.updatedAt) {
            return false;
        }
    }
    return !selectedFolderID_ || conversation.folderID == selectedFolderID_;
}

void ZibboViewModel::setDateFilter(const DateFilter& filter)
{
    if (filter == dateFilter_) {
        return;
    }
    const auto oldTitle = selectedTitle();
    dateFilter_ = filter;
    Q_EMIT dateFilterChanged();
    if (oldTitle != selectedTitle()) {
        Q_EMIT selectedTitleChanged();
    }
    queueListJob({}, false);
}

void ZibboViewModel::setSelectedFolderID(std::optional<std::string> folderID)
{
    if (folderID == selectedFolderID_) {
        return;
    }
    const auto oldTitle = selectedTitle();
    selectedFolderID_ = std::move(folderID);
    Q_EMIT selectedFolderIDChanged();
    Q_EMIT workspaceNameChanged();
    if (oldTitle != selectedTitle()) {
        Q_EMIT selectedTitleChanged();
    }
    queueListJob({}, false);
}

void ZibboViewModel::setSelectedFolderIDText(const QString& folderID)
{
    setSelectedFolderID(zibboListOptionalText(folderID));
}

QVariantList ZibboViewModel::folders() const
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

QString ZibboViewModel::workspaceName() const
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

void ZibboViewModel::reload()
{
    setRevealing(std::nullopt);
    queueListJob({}, true);
    reloadMessages();
}

void ZibboViewModel::refreshListIfLoaded()
{
    if (listLoaded_) {
        queueListJob({}, false);
    }
}

void ZibboViewModel::newConversation()
{
    setRevealing(std::nullopt);
    awaitingCreatedConversation_ = false;
    setUnsentQuestion({});
    // A choice made before the conversation is stored wins over it.
    const auto request = lifetime_->selection.next();
    const bool titledLive = services_.liveLabel && services_.liveLabel().has_value();
    auto created = std::make_shared<std::string>();
    // The filter goes back to every date before the read that lists the new conversation.
    if (dateFilter_ != DateFilter::all()) {
        const auto oldTitle = selectedTitle();
        dateFilter_ = DateFilter::all();
        Q_EMIT dateFilterChanged();
        if (oldTitle != selectedTitle()) {
            Q_EMIT selectedTitleChanged();
        }
    }
    queueListJob(
        [created, titledLive, create = services_.createConversation, rename = services_.renameConversation] {
            if (!create) {
                throw std::runtime_error("no conversation store");
            }
            *created = create();
            if (titledLive && rename) {
                rename(*created, liveCallTitle);
            }
        },
        false,
        [this, created, request](const ListRead& read) {
            if (read.failure || created->empty() || !lifetime_->selection.isCurrent(request)) {
                return;
            }
            setSelected(*created);
            setHasOlderMessages(false);
            setMessages({});
            // Its title ("Live call" or none) for the header.
            reloadMessages();
        });
}

void ZibboViewModel::rename(const QString& conversationID, const QString& title)
{
    const auto trimmed = Support::Text::trimmed(title.toStdString());
    if (trimmed.empty() || conversationID.isEmpty()) {
        return;
    }
    queueListJob(
        [id = conversationID.toStdString(), trimmed, rename = services_.renameConversation] {
            if (rename) {
                rename(id, trimmed);
            }
        },
        false);
}

void ZibboViewModel::deleteConversation(const QString& conversationID)
{
    if (conversationID.isEmpty()) {
        return;
    }
    setRevealing(std::nullopt);
    const auto id = conversationID.toStdString();
    queueListJob(
        [id, remove = services_.deleteConversation] {
            if (!remove) {
                throw std::runtime_error("no conversation store");
            }
            remove(id);
        },
        false,
        [this, id](const ListRead& read) {
            if (!read.failure && selectedID_ == id) {
                std::optional<std::string> next;
                if (!read.page.empty()) {
                    next = read.page.front().id;
                } else {
                    next = read.firstOfAll;
                }
                awaitingCreatedConversation_ = false;
                setUnsentQuestion({});
                setSelected(next);
            }
            reloadMessages();
        });
}

void ZibboViewModel::move(const QString& conversationID, const QString& folderID)
{
    if (conversationID.isEmpty()) {
        return;
    }
    queueListJob(
        [id = conversationID.toStdString(), folder = zibboListOptionalText(folderID), assign = services_.assignFolderRow] {
            if (assign) {
                assign(id, folder);
            }
        },
        false);
}

QString ZibboViewModel::createFolder(const QString& name)
{
    const auto trimmed = Support::Text::trimmed(name.toStdString());
    if (trimmed.empty()) {
        return {};
    }
    const auto id = Support::newUuidString();
    queueListJob(
        [id, trimmed, create = services_.createFolderRow] {
            if (!create) {
                throw std::runtime_error("no folder store");
            }
            create(id, trimmed);
        },
        true);
    return QString::fromStdString(id);
}

void ZibboViewModel::renameFolder(const QString& folderID, const QString& name)
{
    const auto trimmed = Support::Text::trimmed(name.toStdString());
    if (trimmed.empty() || folderID.isEmpty()) {
        return;
    }
    queueListJob(
        [id = folderID.toStdString(), trimmed, rename = services_.renameFolderRow] {
            if (rename) {
                rename(id, trimmed);
            }
        },
        true);
}

void ZibboViewModel::deleteFolder(const QString& folderID)
{
    if (folderID.isEmpty()) {
        return;
    }
    const auto id = folderID.toStdString();
    // The list shows all chats again at once; the read after the deletion lists them.
    if (selectedFolderID_ == id) {
        const auto oldTitle = selectedTitle();
        selectedFolderID_.reset();
        Q_EMIT selectedFolderIDChanged();
        Q_EMIT workspaceNameChanged();
        if (oldTitle != selectedTitle()) {
            Q_EMIT selectedTitleChanged();
        }
    }
    queueListJob(
        [id, remove = services_.deleteFolderRow] {
            if (remove) {
                remove(id);
            }
        },
        true);
}

void ZibboViewModel::queueListJob(ListWrite write, bool readFolders, std::function<void(const ListRead&)> landed)
{
    if (!services_.executor || !services_.mainQueue) {
        return;
    }
    listJobs_.push_back([this, write = std::move(write), readFolders, landed = std::move(landed)]() mutable {
        const auto filter = listFilter();
        const auto limit = std::max<std::int64_t>(conversationPageSize, conversationRows_.count());
        const auto selected = selectedID_;
        auto work = [write = std::move(write), readFolders, filter, limit, selected,
                        page = services_.loadConversationPage, count = services_.countConversations,
                        loadFolders = services_.loadFolders,
                        loadConversation = services_.loadConversation](std::stop_token) {
            ListRead read;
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
            .runWeakly(lifetime_, std::move(work), [landed = std::move(landed)](Lifetime& lifetime, ListRead read) {
                auto& model = *lifetime.model;
                model.listJobRunning_ = false;
                model.showList(read);
                if (landed) {
                    landed(read);
                }
                model.runNextListJob();
            });
    });
    runNextListJob();
}

void ZibboViewModel::runNextListJob()
{
    if (listJobRunning_ || listJobs_.empty()) {
        return;
    }
    auto job = std::move(listJobs_.front());
    listJobs_.erase(listJobs_.begin());
    listJobRunning_ = true;
    job();
}

void ZibboViewModel::fetchMoreConversations()
{
    if (!canFetchMoreConversations() || !services_.loadConversationPage) {
        return;
    }
    fetchingConversations_ = true;
    const auto version = listVersion_;
    listJobs_.push_back([this, version] {
        // A read of the whole list waits behind this one: it reads at least as much, so a
        // further page of the list on show now would be stale when it lands.
        if (version != listVersion_ || !listJobs_.empty() || listed_.empty()) {
            fetchingConversations_ = false;
            listJobRunning_ = false;
            runNextListJob();
            return;
        }
        const Store::ConversationPageRequest request { listFilter(),
            Store::ChatPageCursor { listed_.back().updatedAt, listed_.back().id }, conversationPageSize };
        Support::AsyncFlow(services_.executor, services_.mainQueue)
            .runWeakly(
                lifetime_,
                [request, page = services_.loadConversationPage](std::stop_token) {
                    ListRead read;
                    read.placement = ListPlacement::append;
                    read.limit = request.limit;
                    try {
                        read.page = page(request);
                    } catch (const std::exception& error) {
                        read.failure = error.what();
                    }
                    return read;
                },
                [version](Lifetime& lifetime, ListRead read) {
                    auto& model = *lifetime.model;
                    model.listJobRunning_ = false;
                    model.fetchingConversations_ = false;
                    if (version == model.listVersion_) {
                        model.showList(std::move(read));
                    }
                    model.runNextListJob();
                });
    });
    runNextListJob();
}

bool ZibboViewModel::canFetchMoreConversations() const
{
    return listLoaded_ && !listExhausted_ && !fetchingConversations_ && !listed_.empty();
}

void ZibboViewModel::showList(ListRead read)
{
    if (read.failure) {
        Support::Log::error("Corvelle assistant: conversations not read reason={}", *read.failure);
        return;
    }
    if (read.placement == ListPlacement::append) {
        listExhausted_ = static_cast<std::int64_t>(read.page.size()) < read.limit;
        listed_.insert(listed_.end(), read.page.begin(), read.page.end());
        refreshListRows();
        return;
    }
    ++listVersion_;
    listExhausted_ = static_cast<std::int64_t>(read.page.size()) < read.limit;
    listed_ = std::move(read.page);
    refreshListRows();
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
    if (read.selectedID && read.selectedID == selectedID_) {
        setSelectedConversation(std::move(read.selected));
    }
    if (!listLoaded_) {
        listLoaded_ = true;
        Q_EMIT listLoadedChanged();
    }
}

void ZibboViewModel::refreshListRows()
{
    if (!listLoaded_ && listed_.empty()) {
        return;
    }
    QList<HubListRow> rows;
    rows.reserve(static_cast<qsizetype>(listed_.size()));
    for (const auto& conversation : listed_) {
        const auto title = QString::fromStdString(conversation.title.value_or(""));
        rows.append(HubListRow { QString::fromStdString(conversation.id),
            {
                conversation.title ? title : QString::fromUtf8(newConversationTitle),
                title,
                QString::fromStdString(conversationTimeLabel(conversation)),
                QString::fromStdString(conversation.folderID.value_or("")),
                selectedID_ == conversation.id,
            } });
    }
    conversationRows_.setRows(std::move(rows));
}

} // namespace CorvelleUI
