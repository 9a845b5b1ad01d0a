#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

class ChannelPageViewModel;
class ChannelsViewModel;

// What the channel page's frame shows of its page model: the sub-tab buttons the user's role and
// the dashboard policy allow, which content the current sub-tab gets, the header's avatars and
// labels and the welcome card's steps. It keeps no state but the page it reads; every change of
// the page that can change one of its values announces `changed`. UI thread.
class ChannelPageShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page model, set directly, or found in `channels` (a ChannelsViewModel) by `channelID`.
    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QObject* channels READ channelsObject WRITE setChannelsObject NOTIFY channelsChanged)
    Q_PROPERTY(QString channelID READ channelID WRITE setChannelID NOTIFY channelsChanged)
    // The page's tab models, each made at its first read and owned by the page.
    Q_PROPERTY(QObject* overviewModel READ overviewModel NOTIFY pageChanged)
    Q_PROPERTY(QObject* agendaModel READ agendaModel NOTIFY pageChanged)
    Q_PROPERTY(QObject* callsModel READ callsModel NOTIFY pageChanged)
    Q_PROPERTY(QObject* dashboardModel READ dashboardModel NOTIFY pageChanged)
    Q_PROPERTY(QObject* reportsModel READ reportsModel NOTIFY pageChanged)
    Q_PROPERTY(QObject* settingsModel READ settingsModel NOTIFY pageChanged)
    // The shown buttons' tabs, left to right; announced only when the set of buttons changes, so
    // that a click does not make the bar anew.
    Q_PROPERTY(QStringList subTabs READ subTabs NOTIFY subTabsChanged)
    // One map per shown button, left to right: title, tab, text, accessibleName, selected.
    Q_PROPERTY(QVariantList subTabButtons READ subTabButtonList NOTIFY changed)
    // The content the current sub-tab shows: "overview", "agenda", "calls", "chat", "tasks",
    // "dashboard", "reports" or "settings"; "chat" also stands in for a tab the user may not open.
    Q_PROPERTY(QString content READ contentText NOTIFY changed)
    Q_PROPERTY(QString channelLabel READ channelLabel NOTIFY changed)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitleText NOTIFY changed)
    // One map per step: number, text, and for a step with a button label, identifier and tab.
    Q_PROPERTY(QVariantList welcomeSteps READ welcomeStepList CONSTANT)
    // The first eight members as avatars: userID, initials, emphasised, tooltip.
    Q_PROPERTY(QVariantList avatars READ avatarList NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    Q_PROPERTY(QString membersLabel READ membersLabel NOTIFY changed)

public:
    // The most avatars the header draws; the count names every member.
    static constexpr std::size_t maxAvatars = 8;

    struct SubTabButton {
        std::string title;
        ChannelSubTab tab;
        bool selected = false;
        bool unsaved = false;
        // The title, with " •" when unsaved.
        std::string text() const;
        // The title, with ", unsaved changes" when unsaved.
        std::string accessibleName() const;
        bool operator==(const SubTabButton&) const = default;
    };
    struct WelcomeStep {
        std::string number;
        std::string text;
        // Empty for a step without a button.
        std::string label;
        std::string identifier;
        ChannelSubTab tab = ChannelSubTab::overview;
    };
    struct Avatar {
        std::string userID;
        std::string initials;
        bool emphasised = false;
        std::string tooltip;
        bool operator==(const Avatar&) const = default;
    };

    // The bar's buttons in the bar's order: Dashboard only while the dashboard is open to the
    // user; none selected when the sub-tab's button is hidden. Settings is every member's: a
    // member who cannot manage the channel sees it read-only.
    static std::vector<SubTabButton> subTabButtons(ChannelSubTab selected, bool canSeeDashboard, bool overviewDirty);
    // The content for a sub-tab, the rules applied again however the sub-tab was set.
    static std::string content(ChannelSubTab tab, bool canSeeDashboard);
    static const std::vector<WelcomeStep>& welcomeStepTable();
    static std::vector<Avatar> avatarsOf(
        const std::vector<ChannelMemberDisplay>& members, const std::optional<std::string>& myUserID);
    static std::string membersLabel(std::size_t count);

    explicit ChannelPageShell(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    QObject* channelsObject() const;
    void setChannelsObject(QObject* channels);
    QString channelID() const { return channelID_; }
    void setChannelID(const QString& channelID);
    QObject* overviewModel() const;
    QObject* agendaModel() const;
    QObject* callsModel() const;
    QObject* dashboardModel() const;
    QObject* reportsModel() const;
    QObject* settingsModel() const;

Q_SIGNALS:
    void pageChanged();
    void channelsChanged();
    void changed();
    void subTabsChanged();

private:
    QStringList subTabs() const { return subTabs_; }
    // Something the frame shows may have changed.
    void pageStateChanged();
    QVariantList subTabButtonList() const;
    QString contentText() const;
    QString channelLabel() const;
    QString welcomeTitleText() const;
    QVariantList welcomeStepList() const;
    QVariantList avatarList() const;
    int memberCount() const;
    QString membersLabel() const;

    void findPage();

    QPointer<ChannelPageViewModel> page_;
    QPointer<ChannelsViewModel> channels_;
    QString channelID_;
    QStringList subTabs_;
};

} // namespace CorvelleUI
