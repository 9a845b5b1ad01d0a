#pragma once

// What the modes page's view tests hand to QML: modes page models over a mode catalogue and a
// lens store in memory, with a few user modes and lenses or many, whose writes the test can make
// fail; their store work runs on a thread pool and comes back on Qt's event loop.
#include <atomic>
#include <cstdio>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include "CorvelleUI/Modes/ModesViewModel.h"
#include "EventLoopQueue.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Executor.h"

class ViewFallibleLenses final : public Store::CallLensStore {
public:
    std::vector<AppCore::CallLens> lenses() override { return memory.lenses(); }
    void saveLens(const AppCore::CallLens& lens) override
    {
        if (failWrites)
            throw std::runtime_error("database is locked");
        memory.saveLens(lens);
    }
    void deleteLens(const std::string& id) override { memory.deleteLens(id); }

    std::atomic<bool> failWrites = false;
    Store::MemoryStore memory;
};

class ModesFixtures : public QObject {
    Q_OBJECT

public:
    // A model over a new catalogue and lens store. `contents`: "" (the built-ins only),
    // "sample" (user modes and lenses whose names test the text: markup, an ampersand,
    // right-to-left, 300 characters; a mode with a tone and applications, a lens with a
    // playbook), "many" (`count` user modes), "chips" (a user mode with `count` applications).
    // `withLenses` false makes a page of modes only. Owned here.
    Q_INVOKABLE QObject* makeModel(const QString& contents, int count = 0, bool withLenses = true)
    {
        modes_ = std::make_shared<Store::MemoryModeStore>();
        lenses_ = std::make_shared<ViewFallibleLenses>();
        catalog_ = std::make_shared<Store::ModeCatalog>(modes_);
        using AppCore::Mode;
        using AppCore::ModeWeight;
        const auto user = [&](std::string id, std::string name, std::string template_, ModeWeight weight,
                              std::optional<std::string> tone = std::nullopt) {
            modes_->saveMode(Mode(std::move(id), std::move(name), std::move(template_), weight, std::move(tone), {},
                Mode::Scope::user));
        };
        if (contents == QStringLiteral("sample")) {
            user("u-ship", "Ship log", "Write it as a ship's log entry.", ModeWeight::heavy, "salty");
            user("u-markup", "<b>Bold</b> & R&D", "", ModeWeight::light);
            user("u-rtl", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", "   ", ModeWeight::raw);
            user("u-long", std::string(300, 'w'), "Long name.", ModeWeight::light);
            modes_->setAppMapping("org.gnome.gedit", "u-ship");
            modes_->setAppMapping("Mousepad", "u-ship");
            lenses_->memory.saveLens({ "L-pitch", "Pitch <i>review</i> & more", "Grade the pitch.",
                "1. Open strong\n2. Ask about budget", false, Support::Date::fromSecondsSince1970(1'700'000'000) });
            lenses_->memory.saveLens(
                { "L-empty", "Empty lens", "", "", false, Support::Date::fromSecondsSince1970(1'700'000'100) });
        } else if (contents == QStringLiteral("many")) {
            for (int i = 0; i < count; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "Mode %04d", i);
                user("many-" + std::to_string(i), name, "Tidy it.", i % 2 ? ModeWeight::heavy : ModeWeight::light);
            }
        } else if (contents == QStringLiteral("chips")) {
            user("u-chips", "Chatty", "Keep it short.", ModeWeight::light);
            for (int i = 0; i < count; ++i)
                modes_->setAppMapping("org.example.App" + std::to_string(100 + i), "u-chips");
        }
        catalog_->reload();
        auto model = std::make_unique<CorvelleUI::ModesViewModel>(CorvelleUI::ModesViewModel::Services {
            .catalog = catalog_,
            .lensStore = withLenses ? lenses_ : nullptr,
            .executor = executor_,
            .mainQueue = mainQueue_,
            .now = [] { return Support::Date::fromSecondsSince1970(1'800'000'000); },
            .readPlaybookFile = {},
        });
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        models_.push_back(std::move(model));
        return models_.back().get();
    }
    // The names of the user's modes as stored, in the catalogue's order.
    Q_INVOKABLE QStringList storedModeNames() const
    {
        QStringList names;
        for (const auto& mode : modes_->userModes())
            names.append(QString::fromStdString(mode.name));
        return names;
    }
    Q_INVOKABLE QStringList storedLensNames() const
    {
        QStringList names;
        for (const auto& lens : lenses_->memory.lenses()) {
            if (!lens.builtin)
                names.append(QString::fromStdString(lens.name));
        }
        return names;
    }
    Q_INVOKABLE QString storedModeTemplate(const QString& name) const
    {
        for (const auto& mode : modes_->userModes()) {
            if (QString::fromStdString(mode.name) == name)
                return QString::fromStdString(mode.template_);
        }
        return {};
    }
    Q_INVOKABLE void setFailLensWrites(bool fail) { lenses_->failWrites = fail; }

private:
    std::shared_ptr<Store::MemoryModeStore> modes_;
    std::shared_ptr<ViewFallibleLenses> lenses_;
    std::shared_ptr<Store::ModeCatalog> catalog_;
    std::shared_ptr<Support::Executor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::MainQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::vector<std::unique_ptr<CorvelleUI::ModesViewModel>> models_;
};
