#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewParts.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelContext;

std::string toString(ChannelOverviewMode mode);
std::optional<ChannelOverviewMode> channelOverviewModeFromString(std::string_view text);

// The overview tab: the channel's shared page, read in preview and edited in write mode, saved
// only while nobody else saved since it was loaded. Made by its channel page over the page's
// channel context (which must outlive it), which wires the callbacks right after; it starts idle and loads the page when its view starts it. Its state
// lives on the UI thread; the service is called on the executor. The save state, the starter
// card and the edited-by line are parts of their own, handed to the view as constant properties.
//
// A load never wipes what the user is typing: only the newest load, re-read or save stores its
// answer, and a row that arrives while the draft differs from the loaded text leaves the draft
// alone (a row someone else wrote meanwhile shows the conflict instead).
class ChannelOverviewViewModel final : public QObject, public std::enable_shared_from_this<ChannelOverviewViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(QString draft READ draftText WRITE setDraftText NOTIFY draftChanged)
    Q_PROPERTY(bool pageExists READ pageExists NOTIFY pageChanged)
    Q_PROPERTY(int focusToken READ focusToken NOTIFY focusTokenChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded WRITE setHasLoaded NOTIFY phaseChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(CorvelleUI::ChannelOverviewSaveState* saving READ saving CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelOverviewStarter* starter READ starter CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelOverviewEditedBy* editedBy READ editedBy CONSTANT)

public:
    static constexpr const char* loadFailedText = "Couldn't load the page.";

    // With a seed text the model starts as a loaded, existing page with the seed's writer and
    // time; without one it starts idle and empty.
    ChannelOverviewViewModel(ChannelContext& context, std::map<std::string, std::string> seededEmails,
        std::optional<std::string> seedText = std::nullopt,
        std::optional<std::string> seedUpdatedBy = std::nullopt,
        std::optional<std::string> seedUpdatedAt = std::nullopt);

    // Set by the page: the e-mail known for a user, and whether the page has unsaved edits.
    std::function<std::optional<std::string>(const std::string& userID)> emailResolver;
    std::function<void(bool dirty)> onDirtyChanged;

    const ChannelsKit::Channel& channel() const;
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const;
    // The channel's user, else the one this tab fetched while the channel had none.
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const;
    const std::map<std::string, std::string>& seededEmails() const { return editedBy_->knownEmails(); }
    ChannelOverviewMode mode() const { return mode_; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::string& draft() const { return draft_; }
    const std::string& loadedContent() const { return loadedContent_; }
    bool pageExists() const { return pageExists_; }
    int focusToken() const { return focusToken_; }
    bool hasLoaded() const { return hasLoaded_; }
    ChannelOverviewSaveState* saving() const { return saving_.get(); }
    ChannelOverviewStarter* starter() const { return starter_.get(); }
    ChannelOverviewEditedBy* editedBy() const { return editedBy_.get(); }

    bool isDirty() const { return draft_ != loadedContent_; }
    bool canSave() const { return isDirty() && !saving_->isSaving(); }

    void setMode(ChannelOverviewMode mode);
    // Every assignment runs the dirty check, which tells `onDirtyChanged` of each change.
    void setDraft(std::string draft);
    void setHasLoaded(bool loaded);

    // Fetches the page row (and the identity when there is none yet) and shows it.
    Q_INVOKABLE void load();
    // The failed card's Retry: loads again, as if never loaded.
    Q_INVOKABLE void reload();
    // Stores the draft unless the page changed on the server since it was loaded.
    Q_INVOKABLE void save();
    // The conflict's Reload: the server's page replaces the local draft.
    Q_INVOKABLE void refetchPage();
    // The starter's choice: opens the editor on `startingText` as the page's text (so it is no
    // edit yet), or on what the draft holds.
    void beginWriting(std::optional<std::string> startingText);

Q_SIGNALS:
    void phaseChanged();
    void modeChanged();
    void draftChanged();
    void pageChanged();
    void focusTokenChanged();
    void canSaveChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }
    QString modeText() const { return QString::fromStdString(toString(mode_)); }
    void setModeText(const QString& text);
    QString draftText() const { return QString::fromStdString(draft_); }
    void setDraftText(const QString& text) { setDraft(text.toStdString()); }

    // Runs `change`, then announces `canSave` if it moved.
    template <class Change> void changing(Change change);
    void setPhase(ChannelsLoadPhase phase);
    // Applies a row from the server after a load, a save or a re-read.
    void applyRow(const std::optional<ChannelsKit::ChannelPage>& row);
    // Whether the server's row is still the page the user started from. Its stamp alone does
    // not tell: stamps are whole seconds, so a teammate's save in the second of the load carries
    // the same one, and only its text or author differs.
    bool isTheLoadedPage(const std::optional<ChannelsKit::ChannelPage>& row) const;
    // A loaded row: applied, unless the draft holds edits, which stay (a row that moved on
    // meanwhile turns the conflict on).
    void applyLoadedRow(const std::optional<ChannelsKit::ChannelPage>& row);
    void failSave(const std::exception_ptr& failure);

    const ChannelRuntime& runtime() const;

    ChannelContext& context_;
    std::optional<ChannelsKit::ChannelsIdentity> fetchedIdentity_;
    ChannelOverviewMode mode_ = ChannelOverviewMode::preview;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::string draft_;
    std::string loadedContent_;
    // The page's text as the server last gave it (the starter template does not change it).
    std::string loadedRowContent_;
    bool pageExists_ = false;
    int focusToken_ = 0;
    bool hasLoaded_ = false;
    bool lastDirty_ = false;
    // Loads, re-reads and saves: only the newest stores its row; only the newest load sets the
    // phase.
    Support::Generation rowRequests_;
    std::uint64_t loadRequests_ = 0;
    std::unique_ptr<ChannelOverviewSaveState> saving_ = std::make_unique<ChannelOverviewSaveState>();
    std::unique_ptr<ChannelOverviewEditedBy> editedBy_;
    // Made last: it watches this model's signals from its first moment.
    std::unique_ptr<ChannelOverviewStarter> starter_;
};

} // namespace CorvelleUI
