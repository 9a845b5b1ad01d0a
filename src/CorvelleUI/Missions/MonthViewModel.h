#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Missions/MonthStats.h"
#include "Store/CompanionStores.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The month page's model: this month's dictated words day by day, the three records over the
// whole history, the weeks together since the adoption, and this week's figures for the recap
// card (its words and bars of dictations alone). A reload reads the store's tallies and the
// identity row off the UI thread and publishes what `MonthStatsRules::makeStats` gives; of two
// reloads in flight only the newer publishes. It reloads by itself after every committed change
// of the recordings, at most once per turn of the event loop, and when asked (the room does, on
// every refresh and before it opens the page). Change signals come only when a value changed.
// A reading covers the whole history, so the application makes it `FirstRead::whenAsked`: it
// reads nothing at launch, and follows changes and refreshes only once the page has asked.
//
// UI thread only. Made through `create` (a running reload keeps it alive until it lands).
class MonthViewModel : public QObject, public std::enable_shared_from_this<MonthViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The companion's name as the last reload read it; "Zib" before the first one.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    // One count per day of the month, day 1 first.
    Q_PROPERTY(QVariantList dayWords READ dayWordList NOTIFY statsChanged)
    Q_PROPERTY(qint64 monthWords READ monthWords NOTIFY statsChanged)
    // The month total with thousands separators ("12,345").
    Q_PROPERTY(QString monthWordsText READ monthWordsText NOTIFY statsChanged)
    // "March".
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY statsChanged)
    // No word dictated this month: the page shows its quiet card alone.
    Q_PROPERTY(bool quiet READ quiet NOTIFY statsChanged)
    // Maps of `id`, `title` and `value`, in the order chattiest, meeting, word10k.
    Q_PROPERTY(QVariantList records READ recordList NOTIFY statsChanged)
    Q_PROPERTY(qint64 weeksTogether READ weeksTogether NOTIFY statsChanged)
    Q_PROPERTY(QString weeksTogetherLabel READ weeksTogetherLabel NOTIFY statsChanged)
    // The first day (0-based) with the month's most words; -1 when no day has a word.
    Q_PROPERTY(int chattiestDayIndex READ chattiestDayIndex NOTIFY statsChanged)
    Q_PROPERTY(QString dayByDaySummary READ dayByDaySummary NOTIFY statsChanged)
    // "12,345 words in March — words per day chart".
    Q_PROPERTY(QString chartAccessibleName READ chartAccessibleName NOTIFY statsChanged)
    // Blank squares before day 1 in a grid of weeks from Monday.
    Q_PROPERTY(int leadingEmptyDays READ leadingEmptyDays NOTIFY statsChanged)
    // The day axis: 1, 8, 15, 22 and the month's last day.
    Q_PROPERTY(QVariantList axisDays READ axisDays NOTIFY statsChanged)
    // This week, Monday first: words of dictations alone by weekday, their total, and the rest
    // of the home figures as they are.
    Q_PROPERTY(QVariantList weekBars READ weekBarList NOTIFY weekStatsChanged)
    Q_PROPERTY(qint64 weekWords READ weekWords NOTIFY weekStatsChanged)
    Q_PROPERTY(qint64 weekDictations READ weekDictations NOTIFY weekStatsChanged)
    Q_PROPERTY(qint64 weekMinutesSaved READ weekMinutesSaved NOTIFY weekStatsChanged)
    // How long the companion wrote this week ("45m", "1h 5m").
    Q_PROPERTY(QString weekWroteDuration READ weekWroteDuration NOTIFY weekStatsChanged)

public:
    using Stats = MonthStatsRules::MonthStats;
    using NowFunction = std::function<Support::Date()>;
    using NameFunction = std::function<std::string()>;

    struct Services {
        // Either may be absent: no recordings give a quiet month, no identity no adoption date.
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::IdentityStore> identity;
        // The companion's current name; called on the UI thread at each reload.
        NameFunction ghostName;
        NowFunction now;
        Support::Calendar calendar = Support::Calendar::current();
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    enum class FirstRead {
        atCreation, // the first reload starts at once
        whenAsked, // nothing is read before the first `reload`
    };

    static std::shared_ptr<MonthViewModel> create(Services services, FirstRead firstRead = FirstRead::atCreation);
    ~MonthViewModel() override;

    // Starts a reload; its figures land on a later turn.
    Q_INVOKABLE void reload();
    // Reloads when a reload was asked for before (or the model reads at creation); otherwise
    // reads nothing. For the room's refreshes and the store's changes.
    void refreshIfRead();
    // How many reloads have published since the model was made.
    std::int64_t publishedReloads() const { return publishedReloads_; }

    const Stats& stats() const { return stats_; }
    const HomeViewModel::Stats& weekStats() const { return weekStats_; }
    const Support::Calendar& calendar() const { return services_.calendar; }

    // What a reload computes, on any thread: the month from the tallies of every dictation and
    // call, and this week's figures. A store that fails gives the empty library's figures.
    struct Reading {
        Stats stats;
        std::optional<HomeViewModel::Stats> weekStats;
    };
    static Reading read(Store::RecordingStore* recordings, Store::IdentityStore* identity, Support::Date now,
        const Support::Calendar& calendar);
    // This week's words of dictations alone, and by weekday from Monday, from the tallies: what
    // `HomeViewModel::weekWordTotal` and `weekWordBars` give over the same recordings.
    static std::int64_t weekWordTotal(
        const std::vector<Store::RecordingTally>& dictations, Support::Date now, const Support::Calendar& calendar);
    static std::vector<std::int64_t> weekWordBars(
        const std::vector<Store::RecordingTally>& dictations, Support::Date now, const Support::Calendar& calendar);

    QString name() const { return QString::fromStdString(name_); }
    QVariantList dayWordList() const;
    qint64 monthWords() const { return stats_.monthWords; }
    QString monthWordsText() const;
    QString monthLabel() const { return QString::fromStdString(stats_.monthLabel); }
    bool quiet() const { return stats_.monthWords == 0; }
    QVariantList recordList() const;
    qint64 weeksTogether() const { return stats_.weeksTogether; }
    QString weeksTogetherLabel() const { return QString::fromStdString(stats_.weeksTogetherLabel); }
    int chattiestDayIndex() const;
    QString dayByDaySummary() const;
    QString chartAccessibleName() const;
    int leadingEmptyDays() const;
    QVariantList axisDays() const;
    QVariantList weekBarList() const;
    qint64 weekWords() const { return weekStats_.weekWords; }
    qint64 weekDictations() const { return weekStats_.weekDictations; }
    qint64 weekMinutesSaved() const { return weekStats_.weekMinutesSaved; }
    QString weekWroteDuration() const { return QString::fromStdString(weekStats_.zibWroteDuration); }

Q_SIGNALS:
    void nameChanged();
    void statsChanged();
    void weekStatsChanged();

private:
    explicit MonthViewModel(Services services);
    void observeStore();
    void publish(Reading reading);

    Services services_;
    Support::AsyncFlow flow_;
    Support::Generation reloads_;
    std::string name_ = "Zib";
    Stats stats_;
    HomeViewModel::Stats weekStats_;
    std::int64_t publishedReloads_ = 0;
    bool asked_ = false;
    Support::Subscription storeChanges_;
};

} // namespace CorvelleUI
