#pragma once

// What the dictionary page's view tests hand to QML: dictionary page models over a dictionary
// in memory whose reads and writes the test can make fail, with a sample of entries or a long
// list of generated ones; their store calls run on a worker and come back on Qt's event loop.
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAccessible>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include "CorvelleUI/Settings/DictionarySettingsModel.h"
#include "EventLoopQueue.h"
#include "Store/MemoryStore.h"
#include "Support/SerialQueue.h"

class ViewFallibleDictionary final : public Store::DictionaryStore {
public:
    std::vector<AppCore::DictionaryEntry> dictionaryEntries() override
    {
        if (failReads) {
            throw std::runtime_error("disk I/O error");
        }
        return memory.dictionaryEntries();
    }
    void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) override
    {
        if (failWrites) {
            throw std::runtime_error("database is locked");
        }
        memory.saveDictionaryEntry(entry);
    }
    void deleteDictionaryEntry(const std::string& id) override
    {
        if (failWrites) {
            throw std::runtime_error("database is locked");
        }
        memory.deleteDictionaryEntry(id);
    }
    void markDictionaryApplied(const std::string& id) override { memory.markDictionaryApplied(id); }
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override
    {
        memory.rejectCorrection(wrong, right);
    }

    std::atomic<bool> failReads = false;
    std::atomic<bool> failWrites = false;
    Store::MemoryStore memory;
};

class DictionaryFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool failReads READ failReads WRITE setFailReads NOTIFY changed)
    Q_PROPERTY(bool failWrites READ failWrites WRITE setFailWrites NOTIFY changed)

public:
    // A model over a new dictionary: empty, the sample of the page's pictures ("sample"), or
    // `count` generated words ("generated"). Owned here.
    Q_INVOKABLE QObject* makeModel(const QString& contents, int count = 0)
    {
        store_ = std::make_shared<ViewFallibleDictionary>();
        if (contents == QStringLiteral("sample")) {
            seedSample();
        } else if (contents == QStringLiteral("generated")) {
            for (int i = 0; i < count; ++i) {
                store_->memory.saveDictionaryEntry(entry("gen-" + std::to_string(i), std::nullopt,
                    "term " + std::to_string(i), i, AppCore::DictionaryEntry::Source::manual, false));
            }
        }
        auto model
            = std::make_unique<CorvelleUI::DictionarySettingsModel>(CorvelleUI::DictionarySettingsModel::Services {
                .store = store_, .worker = worker_, .mainQueue = mainQueue_, .clock = nullptr });
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        models_.push_back(std::move(model));
        Q_EMIT changed();
        return models_.back().get();
    }
    Q_INVOKABLE void setSynced(QObject* model, bool synced)
    {
        qobject_cast<CorvelleUI::DictionarySettingsModel*>(model)->setSyncedWithAccount(synced);
    }
    // What the store holds: the right words in creation order.
    Q_INVOKABLE QStringList storedWords() const
    {
        QStringList words;
        if (store_) {
            for (const auto& stored : store_->memory.dictionaryEntries()) {
                words.append(QString::fromStdString(stored.right));
            }
        }
        return words;
    }

    // The buttons assistive technology finds inside `item`, by name, each with a press action.
    Q_INVOKABLE QStringList accessibleButtons(QQuickItem* item) const
    {
        QStringList names;
        eachAccessibleButton(QAccessible::queryAccessibleInterface(item), [&](QAccessibleInterface* button) {
            names.append(button->text(QAccessible::Name));
            return false;
        });
        return names;
    }
    // Presses the button named `name` inside `item` as assistive technology does; whether
    // there was one to press.
    Q_INVOKABLE bool pressAccessibly(QQuickItem* item, const QString& name) const
    {
        return eachAccessibleButton(QAccessible::queryAccessibleInterface(item), [&](QAccessibleInterface* button) {
            if (button->text(QAccessible::Name) != name) {
                return false;
            }
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        });
    }

    bool failReads() const { return store_ && store_->failReads; }
    void setFailReads(bool fail)
    {
        if (store_) {
            store_->failReads = fail;
        }
        Q_EMIT changed();
    }
    bool failWrites() const { return store_ && store_->failWrites; }
    void setFailWrites(bool fail)
    {
        if (store_) {
            store_->failWrites = fail;
        }
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    // Calls `visit` on each pressable button under `node`, depth first, until it answers true;
    // whether it did.
    template <class Visit> static bool eachAccessibleButton(QAccessibleInterface* node, Visit&& visit, int depth = 0)
    {
        if (node == nullptr || depth > 12) {
            return false;
        }
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            if (child == nullptr) {
                continue;
            }
            const auto* actions = child->actionInterface();
            if (child->role() == QAccessible::Button && actions != nullptr
                && actions->actionNames().contains(QAccessibleActionInterface::pressAction()) && visit(child)) {
                return true;
            }
            if (eachAccessibleButton(child, visit, depth + 1)) {
                return true;
            }
        }
        return false;
    }
    static AppCore::DictionaryEntry entry(std::string id, std::optional<std::string> wrong, std::string right,
        double createdAt, AppCore::DictionaryEntry::Source source, bool starred)
    {
        const auto kind = wrong ? AppCore::DictionaryEntry::Kind::replacement : AppCore::DictionaryEntry::Kind::vocab;
        return AppCore::DictionaryEntry(std::move(id), std::move(wrong), std::move(right), kind, source, 1, 0, starred,
            false, Support::Date::fromSecondsSince1970(1'700'000'000 + createdAt), std::nullopt);
    }
    void seedSample()
    {
        using Source = AppCore::DictionaryEntry::Source;
        const std::vector<AppCore::DictionaryEntry> sample {
            entry("s1", "quorrela", "Quorella", 60, Source::correction, false),
            entry("s2", std::nullopt, "Zibbo", 50, Source::manual, true),
            entry("s3", "cooper netties", "Kubernetes", 40, Source::correction, false),
            entry("s4", "anna is", "Ana\u00EFs", 30, Source::manual, false),
            entry("s5", std::nullopt, "<b>R&D</b>", 20, Source::manual, false),
            entry("s6", "shalom", "\u05E9\u05DC\u05D5\u05DD", 10, Source::manual, false),
        };
        for (const auto& seeded : sample) {
            store_->memory.saveDictionaryEntry(seeded);
        }
    }

    std::shared_ptr<ViewFallibleDictionary> store_;
    std::shared_ptr<Support::SerialQueue> worker_ = std::make_shared<Support::SerialQueue>("test.dictionary.views");
    std::shared_ptr<Support::MainQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::vector<std::unique_ptr<CorvelleUI::DictionarySettingsModel>> models_;
};
