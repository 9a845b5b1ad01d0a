#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "AppCore/CallLens.h"
#include "AppCore/Mode.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Modes/ModesLensEditor.h"
#include "CorvelleUI/Modes/ModesModeEditor.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace Store {
class CallLensStore;
class ModeCatalog;
} // namespace Store

namespace CorvelleUI {

// The modes page's model: which family it shows (dictation modes or call lenses), the selected
// mode or lens, the lists, and the page's actions that change the selection, carried out on the
// mode catalogue and the call-lens store. The selected mode's editor and the selected lens's are
// objects of their own, read by QML as `mode` and `lens`.
//
// No store call runs on the UI thread: the catalogue's writes go through its asynchronous forms
// and the lens store is read and written on the executor, its list kept here and read again
// after each lens write. An action's follow-up (selecting what was made, reloading the drafts
// from what was saved) runs when its result is back on the main thread. The lists follow the
// catalogue's published user modes, so a mode changed elsewhere shows here too.
//
// UI thread only; made when the modes page first shows and kept while the hub lives, so
// selection and drafts survive other sections.
class ModesViewModel : public QObject {
    Q_OBJECT
    // "dictation" or "lenses".
    Q_PROPERTY(QString family READ family NOTIFY familyChanged)
    // The selected mode's id; empty when none.
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY selectedIDChanged)
    // The selected lens's id; empty when none.
    Q_PROPERTY(QString selectedLensID READ selectedLensID NOTIFY selectedLensIDChanged)
    Q_PROPERTY(bool hasLensStore READ hasLensStore CONSTANT)
    Q_PROPERTY(CorvelleUI::ModesModeEditor* mode READ mode CONSTANT)
    Q_PROPERTY(CorvelleUI::ModesLensEditor* lens READ lens CONSTANT)

    // The lists: roles "name", "weight" (modes only), "symbol", "selected", "hasPlaybook" (lenses
    // only: any character counts).
    Q_PROPERTY(CorvelleUI::HubListModel* builtinModes READ builtinModes CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* userModes READ userModes CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* builtinLenses READ builtinLenses CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* userLenses READ userLenses CONSTANT)
    // How many actions are waiting for the store.
    Q_PROPERTY(int pendingActions READ pendingActions NOTIFY pendingActionsChanged)

public:
    struct Services {
        std::shared_ptr<Store::ModeCatalog> catalog;
        // None: the page offers modes only.
        std::shared_ptr<Store::CallLensStore> lensStore;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // A new lens's creation time.
        std::function<Support::Date()> now;
        // Reads a playbook file's text (Support::TextFileDecoding::readRegularFile when empty);
        // runs on the executor.
        std::function<std::optional<std::string>(const std::string& path)> readPlaybookFile;
    };

    explicit ModesViewModel(Services services, QObject* parent = nullptr);
    ~ModesViewModel() override;

    QString family() const;
    QString selectedID() const;
    QString selectedLensID() const;
    bool hasLensStore() const;
    ModesModeEditor* mode() const { return mode_.get(); }
    ModesLensEditor* lens() const { return lens_.get(); }

    HubListModel* builtinModes() const { return builtinModes_.get(); }
    HubListModel* userModes() const { return userModes_.get(); }
    HubListModel* builtinLenses() const { return builtinLenses_.get(); }
    HubListModel* userLenses() const { return userLenses_.get(); }

    // Selects a mode (empty: none) and loads its drafts; a mode clears the lens selection and
    // shows the dictation family.
    Q_INVOKABLE void select(const QString& id);
    // Selects a lens (empty: none) and loads its drafts from the kept list; a lens clears the
    // mode selection and drafts and, with a lens store, shows the lenses family.
    Q_INVOKABLE void selectLens(const QString& id);
    // Shows the other family on its default item: Clean-up, or the Sales call lens (refused
    // without a lens store).
    Q_INVOKABLE void switchFamily(const QString& family);
    // Creates "New Mode" (made unique) with Clean-up's instructions and selects it.
    Q_INVOKABLE void newMode();
    // Copies the selected mode as stored into a new user mode and selects the copy.
    Q_INVOKABLE void duplicateSelected();
    // Deletes the selected user mode with its applications, then selects Clean-up.
    Q_INVOKABLE void deleteSelected();
    // Creates a user lens "New lens" and selects it.
    Q_INVOKABLE void newLens();
    // Copies the selected lens as stored into a new user lens "Copy of <name>" and selects it.
    Q_INVOKABLE void duplicateLens();
    // Deletes the selected user lens, then selects the Sales call lens.
    Q_INVOKABLE void deleteLens();

    // How many actions are waiting for the store; tests and benchmarks wait on it.
    int pendingActions() const { return pending_; }

Q_SIGNALS:
    void familyChanged();
    void selectedIDChanged();
    void selectedLensIDChanged();
    // Any change of the model or its editors, announced after the property's own signal.
    void changed();
    void pendingActionsChanged();
    // No action is waiting for the store any more.
    void settled();

private:
    friend class ModesModeEditor;
    friend class ModesLensEditor;
    struct LensWriteResult;

    void setFamily(const char* family);
    void setSelectedID(std::optional<std::string> id);
    void setSelectedLensID(std::optional<std::string> id);
    std::optional<AppCore::Mode> storedSelectedMode() const;
    std::optional<AppCore::CallLens> storedSelectedLens() const;
    void refreshModeLists();
    void refreshLensLists();
    // Announces a change on the model and on both editors.
    void announce();
    void began();
    void ended();
    void readLenses();
    // Runs a lens store write then a read of the list on the executor; on the main thread the
    // kept list is replaced and `then` gets the write's error text (empty after a success).
    void writeLens(std::function<void(Store::CallLensStore&)> write, std::function<void(const std::string& error)> then);

    // What the executor's answers hold weakly: the model, while it lives, and the counts of its
    // lens reads and imports (only the newest of each lands).
    struct Anchor {
        ModesViewModel* model = nullptr;
        Support::Generation lensReads;
        Support::Generation imports;
    };

    Services services_;
    Support::AsyncFlow flow_;
    std::shared_ptr<Anchor> anchor_;

    bool lensesFamily_ = false;
    std::optional<std::string> selectedID_;
    std::optional<std::string> selectedLensID_;

    std::vector<AppCore::CallLens> lenses_;
    bool lensesRead_ = false;
    // A lens selected before the list was read: its drafts load when it arrives.
    bool lensDraftsPending_ = false;
    int pending_ = 0;

    std::unique_ptr<HubListModel> builtinModes_;
    std::unique_ptr<HubListModel> userModes_;
    std::unique_ptr<HubListModel> builtinLenses_;
    std::unique_ptr<HubListModel> userLenses_;
    std::unique_ptr<ModesModeEditor> mode_;
    std::unique_ptr<ModesLensEditor> lens_;
    Support::Subscription userModesFollowed_;
    Support::Subscription mappingsFollowed_;
};

} // namespace CorvelleUI
