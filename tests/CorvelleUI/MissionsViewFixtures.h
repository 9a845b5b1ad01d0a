#pragma once

// What the month page's and the missions board's view tests hand to QML: month models over a
// memory library at a fixed now (Thursday 12 March 2026 in Lisbon), quiet or full, and board
// models over mission rows fresh or walked. Everything they make is kept here.
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "CorvelleUI/Missions/MonthViewModel.h"
#include "CorvelleUI/Missions/RecapSharing.h"
#include "CorvelleUI/Missions/WardrobeViewModel.h"
#include "EventLoopQueue.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"

class MissionsFixtures : public QObject {
    Q_OBJECT
    // What the recap's desktop was asked to open and to show, newest last.
    Q_PROPERTY(QStringList opened MEMBER opened_ NOTIFY changed)
    Q_PROPERTY(QStringList revealed MEMBER revealed_ NOTIFY changed)
    // The skins the wardrobes told the ghost to wear, newest last.
    Q_PROPERTY(QStringList equipped MEMBER equipped_ NOTIFY changed)

public:
    MissionsFixtures()
    {
        CorvelleUI::RecapSharing::setDesktop({
            .openFile =
                [this](const QUrl& file) {
                    opened_.append(file.toLocalFile());
                    Q_EMIT changed();
                    return true;
                },
            // Called on the worker, as the file manager's D-Bus call is.
            .revealFile =
                [this](const QString& path) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, path] {
                            revealed_.append(path);
                            Q_EMIT changed();
                        },
                        Qt::QueuedConnection);
                },
        });
        CorvelleUI::RecapSharing::setWork(std::make_shared<Support::ThreadPoolExecutor>(2), std::make_shared<EventLoopQueue>());
    }

    // The mode bits of a file or folder (0600, 0700 ...), -1 when it does not exist.
    Q_INVOKABLE int modeOf(const QString& path) const
    {
        struct stat info {};
        if (stat(path.toLocal8Bit().constData(), &info) != 0)
            return -1;
        return static_cast<int>(info.st_mode & 0777);
    }
    Q_INVOKABLE QSize pictureSize(const QString& path) const { return QImage(path).size(); }
    Q_INVOKABLE bool exists(const QString& path) const { return QFileInfo::exists(path); }
    Q_INVOKABLE bool copyFile(const QString& from, const QString& to) const
    {
        QFile::remove(to);
        return QFile::copy(from, to);
    }
    Q_INVOKABLE QString scratchFolder()
    {
        folders_.push_back(std::make_unique<QTemporaryDir>());
        return folders_.back()->path();
    }
    Q_INVOKABLE bool clipboardHasImage() const
    {
        const auto* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasImage();
    }

    // "quiet": no word this month (dictations in February and a call this month); "full": a
    // month of dictations with all three records; "long": the full month with the companion
    // named as a long right-to-left name with markup characters.
    Q_INVOKABLE QObject* month(const QString& kind)
    {
        const auto calendar = Support::Calendar::named("Europe/Lisbon");
        const auto now = calendar.date(2026, 3, 12, 10);
        auto store = std::make_shared<Store::MemoryStore>();
        const auto save = [&](std::string id, AppCore::Recording::Kind recordingKind, int words, Support::Date at,
                              double seconds = 0) {
            std::string text;
            for (int index = 0; index < words; ++index)
                text += index == 0 ? "word" : " word";
            store->saveRecording(AppCore::Recording { .id = std::move(id),
                .kind = recordingKind,
                .transcript = text,
                .durationSeconds = seconds,
                .createdAt = at,
                .updatedAt = at });
        };
        using Kind = AppCore::Recording::Kind;
        // February: nine days of 1,000 words.
        for (unsigned day = 10; day < 19; ++day)
            save("feb" + std::to_string(day), Kind::dictation, 1000, calendar.date(2026, 2, day, 9));
        save("call", Kind::call, 40, calendar.date(2026, 3, 3, 15), 3900);
        if (kind != QStringLiteral("quiet")) {
            const int days[] = { 2, 3, 4, 5, 6, 9, 10, 11, 12 };
            const int words[] = { 320, 540, 180, 760, 90, 1204, 410, 660, 230 };
            for (std::size_t index = 0; index < std::size(days); ++index)
                save("d" + std::to_string(index), Kind::dictation, words[index],
                    calendar.date(2026, 3, static_cast<unsigned>(days[index]), 11));
        }
        std::string name = kind == QStringLiteral("long") ? "<b>Pip</b> & \u05E4\u05D9\u05E4 the Magnificent" : "Pip";
        auto model = CorvelleUI::MonthViewModel::create({ store, store, [name] { return name; },
            [now] { return now; }, calendar, std::make_shared<Support::InlineExecutor>(),
            std::make_shared<EventLoopQueue>() });
        // Adopted three weeks before now.
        store->saveIdentity([&](AppCore::GhostIdentityRow& row) { row.adoptedAt = calendar.startOfDay(now, -21); });
        model->reload();
        months_.push_back(model);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }

    // "fresh": no rows; "walked": the first steps done, the Scribe done, the Tailor at 2/3 and
    // pinned, the week at 4/7 days, a friend invited.
    Q_INVOKABLE QObject* missions(const QString& kind)
    {
        const auto calendar = Support::Calendar::named("Europe/Lisbon");
        auto store = std::make_shared<Store::MemoryStore>();
        if (kind == QStringLiteral("walked")) {
            const auto done = calendar.date(2026, 3, 4, 10);
            for (const char* id : { "m_first_dictation", "m_baptism", "m_visit_home", "m_first_meeting" })
                store->saveMission({ id, 1, std::nullopt, done, false });
            store->saveMission({ "m_three_apps", 2, std::nullopt, std::nullopt, true });
            store->saveMission({ "m_seven_days", 4, std::nullopt, std::nullopt, false });
            store->saveMission({ "m_bring_three", 1, std::nullopt, std::nullopt, false });
        }
        missionStores_.push_back(store);
        auto model = CorvelleUI::MissionsViewModel::create({ store,
            [](const std::string& id) -> std::optional<std::string> {
                if (id == "skin_tailor")
                    return "The Tailor's coat";
                if (id == "skin_scribe")
                    return "Scribe";
                return std::nullopt;
            },
            calendar, std::make_shared<Support::InlineExecutor>(), std::make_shared<EventLoopQueue>() });
        boards_.push_back(model);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }

    // A wardrobe over the program's skin catalogue: "fresh" owns the common coat only; "dressed"
    // owns the Scribe and the founding marble coat, with the Tailor at 2/3 apps, and is named.
    Q_INVOKABLE QObject* wardrobe(const QString& kind)
    {
        const auto calendar = Support::Calendar::named("Europe/Lisbon");
        auto store = std::make_shared<Store::MemoryStore>();
        if (kind == QStringLiteral("dressed")) {
            store->grantSkin("skin_scribe", std::nullopt);
            store->grantSkin("skin_marble", std::nullopt);
            store->saveMission({ "m_three_apps", 2, std::nullopt, std::nullopt, false });
            store->saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Pip"; });
        }
        auto model = CorvelleUI::WardrobeViewModel::create({ AppCore::SkinCatalog::loadFromBundle(), store, store, store,
            [this](const std::string& id) {
                equipped_.append(QString::fromStdString(id));
                Q_EMIT changed();
            },
            [store](const std::string& name) {
                bool first = false;
                store->saveIdentity([&](AppCore::GhostIdentityRow& row) {
                    first = !row.name.has_value();
                    row.name = name;
                });
                return first;
            },
            [calendar] { return calendar.date(2026, 3, 12, 10); }, calendar,
            std::make_shared<Support::InlineExecutor>(), std::make_shared<EventLoopQueue>() });
        wardrobes_.push_back(model);
        wardrobeStores_.push_back(store);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }
    // The worn skin's id in the store of wardrobe model `wardrobe`.
    Q_INVOKABLE QString storedSkin(QObject* wardrobe) const
    {
        for (std::size_t index = 0; index < wardrobes_.size(); ++index)
            if (wardrobes_[index].get() == wardrobe)
                return QString::fromStdString(wardrobeStores_[index]->loadIdentity().equippedSkinID);
        return {};
    }

    // Whether the store behind board model `board` holds `missionID` pinned.
    Q_INVOKABLE bool storedPinned(QObject* board, const QString& missionID) const
    {
        for (std::size_t index = 0; index < boards_.size(); ++index) {
            if (boards_[index].get() != board)
                continue;
            for (const auto& row : missionStores_[index]->missions())
                if (row.mID == missionID.toStdString())
                    return row.pinned;
        }
        return false;
    }

Q_SIGNALS:
    void changed();

private:
    QStringList opened_;
    QStringList revealed_;
    QStringList equipped_;
    std::vector<std::shared_ptr<CorvelleUI::WardrobeViewModel>> wardrobes_;
    std::vector<std::shared_ptr<Store::MemoryStore>> wardrobeStores_;
    std::vector<std::unique_ptr<QTemporaryDir>> folders_;
    std::vector<std::shared_ptr<CorvelleUI::MonthViewModel>> months_;
    std::vector<std::shared_ptr<Store::MemoryStore>> missionStores_;
    std::vector<std::shared_ptr<CorvelleUI::MissionsViewModel>> boards_;
};
