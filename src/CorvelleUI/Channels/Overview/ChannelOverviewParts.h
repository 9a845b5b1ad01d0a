#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Support/Clock.h"
#include "Support/Date.h"

// The parts of the overview tab that a view shows on their own: the save button's state and its
// banners, the starter card of a channel without a page, and the edited-by line.
namespace CorvelleUI {

class ChannelOverviewViewModel;

// Whether a save runs, why the last one failed, and whether someone else saved since the page was
// loaded (which refuses the save until the user reloads).
class ChannelOverviewSaveState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY changed)
    Q_PROPERTY(bool conflict READ conflict NOTIFY changed)

public:
    static constexpr const char* conflictText = "Someone edited meanwhile \u2014 reload before saving.";

    bool isSaving() const { return isSaving_; }
    const std::optional<std::string>& saveError() const { return saveError_; }
    bool conflict() const { return conflict_; }

    // A save starts afresh: no failure and no conflict shown.
    void begin();
    // The save stopped: with the reason it failed, or as refused because the page moved on.
    void fail(std::string reason);
    void refuse();
    void finish();
    // A page from the server replaced the draft: nothing stands in the way of the next save.
    void settle();
    // The server's page moved on while the user kept typing.
    void markConflict();
    // A failure outside a save (the conflict's reload), shown in the same place.
    void report(std::string reason);
    void dismissConflict();

Q_SIGNALS:
    void changed();

private:
    QString saveErrorText() const { return QString::fromStdString(saveError_.value_or(std::string())); }

    bool isSaving_ = false;
    std::optional<std::string> saveError_;
    bool conflict_ = false;
};

// The card a channel without a page shows: a template to start from, or a blank page. Either
// choice opens the editor; the card stays away once the page exists or the user typed.
class ChannelOverviewStarter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool hasStartedWriting READ hasStartedWriting NOTIFY changed)

public:
    static constexpr const char* placeholderText = "Tell the team what this channel is for.";
    static constexpr const char* useTemplateTitle = "Use template";
    static constexpr const char* startBlankTitle = "Start blank";

    explicit ChannelOverviewStarter(ChannelOverviewViewModel& overview);

    bool hasStartedWriting() const { return hasStartedWriting_; }
    bool shown() const;

    // The template becomes the page's starting text, so it is not an edit until changed.
    Q_INVOKABLE void useTemplate();
    Q_INVOKABLE void startBlank();

    static std::string welcomeTemplate(const std::string& channelName);

Q_SIGNALS:
    void changed();

private:
    // Announces `shown` when the page or the draft moved it.
    void recheck();

    ChannelOverviewViewModel& overview_;
    bool hasStartedWriting_ = false;
    bool lastShown_ = false;
};

// "Edited by <name> · <time>" for the page as loaded: its writer's name comes from the page's own
// resolver, else from the addresses this tab knows; "Edited <time>" without either.
class ChannelOverviewEditedBy final : public QObject {
    Q_OBJECT
    // The line at the time of reading; empty while no page exists.
    Q_PROPERTY(QString line READ lineNow NOTIFY changed)

public:
    using Resolver = std::function<std::optional<std::string>(const std::string& userID)>;
    struct Stamp {
        std::optional<std::string> updatedBy;
        std::optional<std::string> updatedAt;
    };

    ChannelOverviewEditedBy(
        std::map<std::string, std::string> knownEmails, std::shared_ptr<Support::Clock> clock, Resolver resolver);

    const std::map<std::string, std::string>& knownEmails() const { return knownEmails_; }
    void learn(const std::string& userID, const std::string& email) { knownEmails_[userID] = email; }
    // The loaded page's writer and time; none while no page exists.
    const std::optional<Stamp>& stamp() const { return stamp_; }
    void setStamp(std::optional<Stamp> stamp);

    std::optional<std::string> line(Support::Date now) const;

    static std::optional<std::string> nameFromEmail(const std::optional<std::string>& email);
    static std::string agoLabel(
        const std::optional<std::string>& timestamp, Support::Date now, const Support::Calendar& zone);
    static std::string editedLine(const std::optional<std::string>& name, const std::string& time);

Q_SIGNALS:
    void changed();

private:
    QString lineNow() const;

    std::map<std::string, std::string> knownEmails_;
    std::shared_ptr<Support::Clock> clock_;
    Resolver resolver_;
    std::optional<Stamp> stamp_;
};

} // namespace CorvelleUI
