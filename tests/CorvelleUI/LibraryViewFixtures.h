#pragma once

// The library page's models for the view tests: a LibraryViewModel over an in-memory library of
// a given shape, at a fixed "now", with its copies and retries counted.
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "CorvelleUI/Library/LibraryViewModel.h"
#include "CorvelleUI/Library/NotepadViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

class LibraryViewFixtures : public QObject {
    Q_OBJECT
    // The last text a copy put on the clipboard, and how many copies and retries ran.
    Q_PROPERTY(QString copied READ copied NOTIFY counted)
    Q_PROPERTY(int copies READ copies NOTIFY counted)
    Q_PROPERTY(int retries READ retries NOTIFY counted)

public:
    LibraryViewFixtures()
        : executor_(std::make_shared<Support::ThreadPoolExecutor>(2))
    {
    }

    QString copied() const { return copied_; }
    int copies() const { return copies_; }
    int retries() const { return retries_; }

    // A model over a library of `shape`, read once: "empty"; "full" (45 dictations and calls over
    // today, yesterday and earlier, every mode and application shape, a dictation waiting for its
    // text); "hostile" (markup, entities, right-to-left text, control characters and a
    // 10 000-character line). Owned here.
    Q_INVOKABLE QObject* makeLibrary(const QString& shape)
    {
        auto store = std::make_shared<Store::MemoryStore>();
        fill(*store, shape.toStdString());
        auto model = std::make_unique<CorvelleUI::LibraryViewModel>(CorvelleUI::LibraryViewModel::Services {
            .store = store,
            .now = [] { return fixtureNow(); },
            .calendar = Support::Calendar::current(),
            .appInfo = std::make_shared<CorvelleUI::MockAppInfoResolver>(std::map<std::string, std::string> {
                { "org.gnome.gedit", "Text Editor" }, { "org.mozilla.firefox", "Firefox" }, { "blank", "" } }),
            .executor = executor_,
            .mainQueue = std::make_shared<QueuedMainQueue>(),
        });
        model->copyText = [this](const std::string& text) {
            copied_ = QString::fromStdString(text);
            ++copies_;
            Q_EMIT counted();
        };
        model->retryTranscription = [this](const AppCore::Recording&) {
            ++retries_;
            Q_EMIT counted();
        };
        model->reload();
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        stores_.push_back(store);
        models_.push_back(std::move(model));
        return models_.back().get();
    }

    // A notepad model over notes of `shape`, read once: "empty"; "folders" (no notes, one
    // folder); "full" (25 notes over three days, Markdown bodies, a blank body, a note without a
    // title, two folders); "bigFolder" (10 000 notes in one folder, three outside it);
    // "hostile" (markup, entities, right-to-left text, control characters, a 10 000-character
    // title and a 1 MB body). Its saves are written at once on a flush and after the usual
    // pause. Owned here.
    Q_INVOKABLE QObject* makeNotepad(const QString& shape)
    {
        auto store = std::make_shared<Store::MemoryStore>();
        fillNotes(*store, shape.toStdString());
        auto model = std::make_unique<CorvelleUI::NotepadViewModel>(CorvelleUI::NotepadViewModel::Services {
            .store = store,
            .now = [] { return fixtureNow(); },
            .calendar = Support::Calendar::current(),
            .executor = executor_,
            .mainQueue = std::make_shared<QueuedMainQueue>(),
            .talkKeyName = [] { return std::string("right Super"); },
        });
        model->folderRows.load = [store] { return store->noteFolders(); };
        model->folderRows.create = [store](const std::string& id, const std::string& name) {
            store->createNoteFolder(id, name, fixtureNow());
        };
        model->folderRows.rename
            = [store](const std::string& id, const std::string& name) { store->renameNoteFolder(id, name); };
        model->folderRows.remove = [store](const std::string& id) { store->deleteNoteFolder(id); };
        model->folderRows.assign = [store](const std::string& id, const std::optional<std::string>& folder) {
            store->moveRecording(id, folder);
        };
        model->copyText = [this](const std::string& text) {
            copied_ = QString::fromStdString(text);
            ++copies_;
            Q_EMIT counted();
        };
        model->reload();
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        notepadStores_.push_back(store);
        notepads_.push_back(std::move(model));
        return notepads_.back().get();
    }
    // The body the store holds for a note of that notepad model, once its writes are done.
    Q_INVOKABLE QString storedBody(QObject* notepad, const QString& id)
    {
        for (std::size_t index = 0; index < notepads_.size(); ++index) {
            if (notepads_[index].get() != notepad)
                continue;
            notepads_[index]->waitForWrites(std::chrono::seconds(10));
            if (const auto note = notepadStores_[index]->recording(id.toStdString()))
                return QString::fromStdString(note->transcript);
        }
        return QStringLiteral("<none>");
    }

    // Saves a dictation made a minute before "now" into the library of that model, as a take's
    // save would; the model hears of it through the store's change notice.
    Q_INVOKABLE void saveTake(QObject* library, const QString& id, const QString& text)
    {
        for (std::size_t index = 0; index < models_.size(); ++index) {
            if (models_[index].get() == library)
                stores_[index]->saveRecording(take(id.toStdString(), AppCore::Recording::Kind::dictation,
                    text.toStdString(), fixtureNow().addingSeconds(-60)));
        }
    }

    // Wednesday 11 March 2026, 15:00 local time.
    static Support::Date fixtureNow() { return Support::Calendar::current().date(2026, 3, 11, 15, 0, 0); }

Q_SIGNALS:
    void counted();

private:
    class QueuedMainQueue final : public Support::MainQueue {
    public:
        void post(std::function<void()> work) override
        {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        }
    };

    static AppCore::Recording take(std::string id, AppCore::Recording::Kind kind, std::string text, Support::Date at)
    {
        return AppCore::Recording { .id = std::move(id), .kind = kind, .transcript = std::move(text), .createdAt = at, .updatedAt = at };
    }

    static void fill(Store::MemoryStore& store, const std::string& shape)
    {
        using Kind = AppCore::Recording::Kind;
        const auto calendar = Support::Calendar::current();
        if (shape == "full") {
            const char* texts[] = { "Quarterly plan for the design review\nwith the second line",
                "Send the invoice to Dana before Friday", "Remember to water the plants", "Standup notes: shipping the beta",
                "Draft the welcome e-mail for new users" };
            const char* apps[] = { "org.gnome.gedit", "org.mozilla.firefox", "", "blank", "com.example.notes" };
            const char* modes[] = { "builtin.email", "", "builtin.meeting", "", "Clean-up" };
            for (int index = 0; index < 45; ++index) {
                const int day = index < 5 ? 11 : index < 10 ? 10 : 9 - (index - 10) / 5;
                const auto at = calendar.date(2026, 3, static_cast<unsigned>(day), static_cast<unsigned>(14 - index % 5), 5, 0);
                auto recording = take("rec-" + std::to_string(index), index % 7 == 3 ? Kind::call : Kind::dictation,
                    texts[index % 5], at);
                if (std::string(apps[index % 5]).size() > 0)
                    recording.appTarget = apps[index % 5];
                if (std::string(modes[index % 5]).size() > 0)
                    recording.modeUsed = modes[index % 5];
                recording.rawTranscript = index % 2 == 0 ? std::optional<std::string>("um " + recording.transcript) : std::nullopt;
                recording.durationSeconds = 12.5 * (index + 1);
                store.saveRecording(recording);
            }
            auto waiting = take("waiting", Kind::dictation, "", calendar.date(2026, 3, 11, 9, 30, 0));
            waiting.audioRef = "/tmp/corvelle-view-test-take.wav";
            store.saveRecording(waiting);
            store.saveRecording(take("a-note", Kind::note, "A note never listed", calendar.date(2026, 3, 11, 14, 50, 0)));
        } else if (shape == "sheet") {
            // The detail sheet's edge cases: a mode of blanks, a raw text present but empty, no
            // raw text, a call, and 10 000 characters of markup-like text.
            std::string long_;
            while (long_.size() < 10'000)
                long_ += "<b>line</b> &amp; more words\n";
            auto blanks = take("blank-mode", Kind::dictation, "A mode of blanks", calendar.date(2026, 3, 11, 12, 0, 0));
            blanks.modeUsed = "   ";
            blanks.rawTranscript = "";
            blanks.durationSeconds = 59.5;
            auto call = take("call", Kind::call, "A call's transcript", calendar.date(2026, 3, 10, 9, 0, 0));
            call.durationSeconds = 3725;
            call.modeUsed = "";
            auto longText = take("long", Kind::dictation, long_, calendar.date(2026, 3, 4, 9, 0, 0));
            longText.rawTranscript = long_;
            for (const auto& recording : { blanks, call, longText })
                store.saveRecording(recording);
        } else if (shape == "hostile") {
            std::string long_;
            for (int index = 0; index < 1000; ++index)
                long_ += "overflow! ";
            const std::string texts[] = { "<b>bold</b> &amp; <i>not markup</i>", "مرحبا بالعالم — right to left",
                std::string("bell\x07 and tab\t end"), long_ };
            for (int index = 0; index < 4; ++index) {
                auto recording = take("hostile-" + std::to_string(index), Kind::dictation, texts[index],
                    calendar.date(2026, 3, 11, static_cast<unsigned>(13 - index), 0, 0));
                recording.modeUsed = index == 0 ? std::optional<std::string>("<b>mode</b>") : std::nullopt;
                recording.appTarget = index == 1 ? std::optional<std::string>("org.example.رسالة") : std::nullopt;
                recording.rawTranscript = texts[index];
                store.saveRecording(recording);
            }
        }
    }

    static void fillNotes(Store::MemoryStore& store, const std::string& shape)
    {
        using Kind = AppCore::Recording::Kind;
        const auto calendar = Support::Calendar::current();
        if (shape == "folders") {
            store.createNoteFolder("folder-work", "Work", fixtureNow());
        } else if (shape == "full") {
            store.createNoteFolder("folder-work", "Work", fixtureNow());
            store.createNoteFolder("folder-home", "Home", fixtureNow());
            const char* bodies[] = { "## Plan for Monday\n\n- **ship** the beta\n- call Dana\n\n> keep it short",
                "Groceries: milk, eggs, bread", "   \n  ", "# Ideas\n\n1. a garden\n2. a `shed`", "Meeting notes\nwith two lines" };
            const char* titles[] = { "Plan for Monday", "Groceries", "", "Ideas", "Standup" };
            for (int index = 0; index < 25; ++index) {
                const int day = index < 8 ? 11 : index < 16 ? 10 : 4;
                auto note = take("note-" + std::to_string(index), Kind::note, bodies[index % 5],
                    calendar.date(2026, 3, static_cast<unsigned>(day), static_cast<unsigned>(14 - index % 8), 10, 0));
                if (index % 5 != 2)
                    note.title = titles[index % 5];
                if (index % 4 == 1)
                    note.folderID = index % 8 == 1 ? "folder-work" : "folder-home";
                store.saveRecording(note);
            }
            store.saveRecording(take("a-dictation", Kind::dictation, "A dictation never listed", fixtureNow()));
        } else if (shape == "bigFolder") {
            // 10 000 notes filed in "Archive", one a minute back from now ("Archived 0" the
            // newest), and three unfiled notes older than all of them.
            store.createNoteFolder("folder-archive", "Archive", fixtureNow());
            for (int index = 0; index < 10'000; ++index) {
                auto note = take("archived-" + std::to_string(index), Kind::note,
                    "Body of archived note " + std::to_string(index), fixtureNow().addingSeconds(-60.0 * (index + 1)));
                note.title = "Archived " + std::to_string(index);
                note.folderID = "folder-archive";
                store.saveRecording(note);
            }
            for (int index = 0; index < 3; ++index)
                store.saveRecording(take("loose-" + std::to_string(index), Kind::note, "Unfiled",
                    fixtureNow().addingSeconds(-60.0 * (20'000 + index))));
        } else if (shape == "hostile") {
            std::string longTitle(10'000, 'T');
            std::string huge;
            while (huge.size() < 1'000'000)
                huge += "<b>bold</b> &amp; مرحبا line\n";
            const std::string titles[] = { "<b>bold</b> &amp; title", "مرحبا بالعالم", std::string("bell\x07 tab\t"), longTitle };
            const std::string bodies[] = { "<i>not markup</i> &amp;", "مرحبا بالعالم — right to left", std::string("bell\x07 and tab\t end"), huge };
            for (int index = 0; index < 4; ++index) {
                auto note = take("hostile-" + std::to_string(index), Kind::note, bodies[index],
                    calendar.date(2026, 3, 11, static_cast<unsigned>(13 - index), 0, 0));
                note.title = titles[index];
                store.saveRecording(note);
            }
        }
    }

    std::shared_ptr<Support::Executor> executor_;
    std::vector<std::shared_ptr<Store::MemoryStore>> stores_;
    std::vector<std::unique_ptr<CorvelleUI::LibraryViewModel>> models_;
    std::vector<std::unique_ptr<CorvelleUI::NotepadViewModel>> notepads_;
    std::vector<std::shared_ptr<Store::MemoryStore>> notepadStores_;
    QString copied_;
    int copies_ = 0;
    int retries_ = 0;
};
