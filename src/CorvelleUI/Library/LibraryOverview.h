#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Support/Subscription.h"

namespace CorvelleUI {

// What the library page says around its list: the current week's totals and the tabs row's
// summary, where the words are kept (the page's two privacy claims follow it), and the empty
// library's hint naming the talk key. The library's model owns it and hands it the week it read;
// QML reads it as `model.overview`. UI thread only.
class LibraryOverview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the library's model makes its overview")
    // The current week's totals.
    Q_PROPERTY(qint64 weekWords READ weekWords NOTIFY weekRollupChanged)
    Q_PROPERTY(qint64 weekDictations READ weekDictations NOTIFY weekRollupChanged)
    Q_PROPERTY(qint64 weekCalls READ weekCalls NOTIFY weekRollupChanged)
    Q_PROPERTY(QString weekSavedLabel READ weekSavedLabel NOTIFY weekRollupChanged)
    // The tabs row's summary: "N items this week · " and where the words are kept.
    Q_PROPERTY(QString weekSummary READ weekSummary NOTIFY weekRollupChanged)
    // Whether the library syncs with a signed-in account.
    Q_PROPERTY(bool synced READ synced WRITE setSynced NOTIFY syncedChanged)
    // The empty library's hint, naming the user's talk key.
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY emptyHintChanged)

public:
    // The week's totals: words and minutes saved as the home figures count them.
    struct WeekRollup {
        std::int64_t words = 0;
        std::int64_t dictations = 0;
        std::int64_t calls = 0;
        std::string savedLabel = "0m";

        bool operator==(const WeekRollup&) const = default;
    };

    // `talkKeyName` gives the talk key as the hint names it ("right Super"), the default key's
    // name when empty or absent; `observeTalkKey`, when given, calls its argument on the UI
    // thread after the talk key changed, while the token lasts.
    LibraryOverview(std::function<std::string()> talkKeyName,
        const std::function<Support::Subscription(std::function<void()>)>& observeTalkKey, QObject* parent = nullptr);
    ~LibraryOverview() override;

    qint64 weekWords() const { return rollup_.words; }
    qint64 weekDictations() const { return rollup_.dictations; }
    qint64 weekCalls() const { return rollup_.calls; }
    QString weekSavedLabel() const { return QString::fromStdString(rollup_.savedLabel); }
    QString weekSummary() const;
    bool synced() const { return synced_; }
    void setSynced(bool synced);
    QString emptyHint() const;
    // The privacy card's body with the companion's name.
    Q_INVOKABLE QString privacyBody(const QString& ghostName) const;

    const WeekRollup& weekRollup() const { return rollup_; }
    // Shows the week a read brought; the same week announces nothing.
    void setWeekRollup(const WeekRollup& rollup);

Q_SIGNALS:
    void weekRollupChanged();
    void syncedChanged();
    void emptyHintChanged();

private:
    std::function<std::string()> talkKeyName_;
    Support::Subscription talkKeyChanges_;
    std::shared_ptr<LibraryOverview*> alive_;
    WeekRollup rollup_;
    bool synced_ = false;
};

} // namespace CorvelleUI
