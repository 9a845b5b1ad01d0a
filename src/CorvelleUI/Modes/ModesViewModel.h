#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "AppCore/CallLens.h"
#include "AppCore/Mode.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace Store {
class CallLensStore;
class ModeCatalog;
} // namespace Store

namespace CorvelleUI {

// The modes page's model: which family it shows (dictation modes or call lenses), the selected
// mode or lens, the drafts of its editable fields, and every action of the page, carried out on
// the mode catalogue and the call-lens store.
//
// No store call runs on the UI thread: the catalogue's writes go through its asynchronous forms
// and the lens store is read and written on the executor, its list kept here and read again
// after each lens write. An action's follow-up (selecting what was made, reloading the drafts
// from what was saved) runs when its result is back on the main thread. The lists follow the
// catalogue's published user modes, so a mode changed elsewhere shows here too.
//
// The playbook draft never holds more than `playbookCharacterLimit` user-perceived characters:
// a longer assignment is replaced by its first ones. UI thread only; made when the modes page
// first shows and kept while the hub lives, so selection and drafts survive other sections.
class ModesViewModel : public QObject {
    Q_OBJECT
    // "dictation" or "lenses".
    Q_PROPERTY(QString family READ family NOTIFY familyChanged)
    // The selected mode's id; empty when none.
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY draftNameChanged)
    Q_PROPERTY(QString draftTemplate READ draftTemplate WRITE setDraftTemplate NOTIFY draftTemplateChanged)
    // "light", "heavy" or "raw".
    Q_PROPERTY(QString draftWeight READ draftWeight WRITE setDraftWeight NOTIFY draftWeightChanged)
    // Empty stands for no default tone.
    Q_PROPERTY(QString draftTone READ draftTone WRITE setDraftTone NOTIFY draftToneChanged)
    // The selected lens's id; empty when none.
    Q_PROPERTY(QString selectedLensID READ selectedLensID NOTIFY selectedLensIDChanged)
    Q_PROPERTY(QString lensDraftName READ lensDraftName WRITE setLensDraftName NOTIFY lensDraftNameChanged)
    Q_PROPERTY(QString lensDraftInstructions READ lensDraftInstructions WRITE setLensDraftInstructions NOTIFY
            lensDraftInstructionsChanged)
    Q_PROPERTY(QString lensDraftPlaybook READ lensDraftPlaybook WRITE setLensDraftPlaybook NOTIFY lensDraftPlaybookChanged)

    // Derived values, all announced by `changed` (every change of the model announces it).
    Q_PROPERTY(bool hasLensStore READ hasLensStore CONSTANT)
    Q_PROPERTY(bool selectedIsBuiltin READ selectedIsBuiltin NOTIFY changed)
    // Whether the catalogue knows the selected mode.
    Q_PROPERTY(bool hasSelectedMode READ hasSelectedMode NOTIFY changed)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // The selected mode as stored (not the drafts): name, instructions, weight, tone (empty for
    // none), its scope ("builtin", "user") and the symbol drawn beside it.
    Q_PROPERTY(QString selectedModeName READ selectedModeName NOTIFY changed)
    Q_PROPERTY(QString selectedModeTemplate READ selectedModeTemplate NOTIFY changed)
    Q_PROPERTY(QString selectedModeWeight READ selectedModeWeight NOTIFY changed)
    Q_PROPERTY(QString selectedModeTone READ selectedModeTone NOTIFY changed)
    Q_PROPERTY(QString selectedModeSymbol READ selectedModeSymbol NOTIFY changed)
    Q_PROPERTY(bool selectedLensIsBuiltin READ selectedLensIsBuiltin NOTIFY changed)
    // Whether the kept lens list has the selected lens.
    Q_PROPERTY(bool hasSelectedLens READ hasSelectedLens NOTIFY changed)
    Q_PROPERTY(bool isLensDirty READ isLensDirty NOTIFY changed)
    Q_PROPERTY(bool canSaveLens READ canSaveLens NOTIFY changed)
    Q_PROPERTY(QString selectedLensName READ selectedLensName NOTIFY changed)
    Q_PROPERTY(QString selectedLensInstructions READ selectedLensInstructions NOTIFY changed)
    Q_PROPERTY(QString selectedLensPlaybook READ selectedLensPlaybook NOTIFY changed)
    Q_PROPERTY(QString selectedLensSymbol READ selectedLensSymbol NOTIFY changed)
    Q_PROPERTY(bool playbookAtLimit READ playbookAtLimit NOTIFY changed)
    // The playbook draft's length in user-perceived characters, the counter's text ("1,234 /
    // 12,000") and what assistive technology reads for it.
    Q_PROPERTY(int playbookLength READ playbookLength NOTIFY changed)
    Q_PROPERTY(QString playbookCounterText READ playbookCounterText NOTIFY changed)
    Q_PROPERTY(QString playbookCounterAccessibleName READ playbookCounterAccessibleName NOTIFY changed)

    // The lists: roles "name", "weight" (modes only), "symbol", "selected", "hasPlaybook" (lenses
    // only: any character counts).
    Q_PROPERTY(CorvelleUI::HubListModel* builtinModes READ builtinModes CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* userModes READ userModes CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* builtinLenses READ builtinLenses CONSTANT)
    Q_PROPERTY(CorvelleUI::HubListModel* userLenses READ userLenses CONSTANT)
    // How many actions are waiting for the store.
    Q_PROPERTY(int pendingActions READ pendingActions NOTIFY pendingActionsChanged)
    // The applications whose default is the selected mode, ascending: role "bundleID".
    Q_PROPERTY(CorvelleUI::HubListModel* selectedApps READ selectedApps CONSTANT)

public:
    static constexpr std::size_t playbookCharacterLimit = 12'000;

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
    QString draftName() const;
    QString draftTemplate() const;
    QString draftWeight() const;
    QString draftTone() const;
    QString selectedLensID() const;
    QString lensDraftName() const;
    QString lensDraftInstructions() const;
    QString lensDraftPlaybook() const;
    void setDraftName(const QString& name);
    void setDraftTemplate(const QString& text);
    // An unknown weight is ignored.
    void setDraftWeight(const QString& weight);
    void setDraftTone(const QString& tone);
    void setLensDraftName(const QString& name);
    void setLensDraftInstructions(const QString& text);
    // Cut to the first `playbookCharacterLimit` characters: the long value is announced, then
    // the cut one.
    void setLensDraftPlaybook(const QString& text);

    bool hasLensStore() const;
    bool selectedIsBuiltin() const;
    bool hasSelectedMode() const;
    bool isDirty() const;
    bool canSave() const;
    QString selectedModeName() const;
    QString selectedModeTemplate() const;
    QString selectedModeWeight() const;
    QString selectedModeTone() const;
    QString selectedModeSymbol() const;
    bool selectedLensIsBuiltin() const;
    bool hasSelectedLens() const;
    bool isLensDirty() const;
    bool canSaveLens() const;
    QString selectedLensName() const;
    QString selectedLensInstructions() const;
    QString selectedLensPlaybook() const;
    QString selectedLensSymbol() const;
    bool playbookAtLimit() const;
    int playbookLength() const;
    QString playbookCounterText() const;
    QString playbookCounterAccessibleName() const;

    HubListModel* builtinModes() const { return builtinModes_.get(); }
    HubListModel* userModes() const { return userModes_.get(); }
    HubListModel* builtinLenses() const { return builtinLenses_.get(); }
    HubListModel* userLenses() const { return userLenses_.get(); }
    HubListModel* selectedApps() const { return selectedApps_.get(); }

    // Selects a mode (empty: none) and loads its drafts; a mode clears the lens selection and
    // shows the dictation family.
    Q_INVOKABLE void select(const QString& id);
    // Selects a lens (empty: none) and loads its drafts from the kept list; a lens clears the
    // mode selection and drafts and, with a lens store, shows the lenses family.
    Q_INVOKABLE void selectLens(const QString& id);
    // Shows the other family on its default item: Clean-up, or the Sales call lens (refused
    // without a lens store).
    Q_INVOKABLE void switchFamily(const QString& family);
    // Writes the mode drafts to the selected user mode when they can be saved, then reloads them
    // from the stored mode; a failure is logged and keeps the drafts.
    Q_INVOKABLE void save();
    // Creates "New Mode" (made unique) with Clean-up's instructions and selects it.
    Q_INVOKABLE void newMode();
    // Copies the selected mode as stored into a new user mode and selects the copy.
    Q_INVOKABLE void duplicateSelected();
    // Deletes the selected user mode with its applications, then selects Clean-up.
    Q_INVOKABLE void deleteSelected();
    // The applications whose default is the mode, ascending.
    Q_INVOKABLE QStringList bundleIDs(const QString& modeID) const;
    // Makes the selected mode the application's default, the id kept exactly as given; then
    // `appAssigned` with the mode it was the default of before, when that was another one.
    Q_INVOKABLE void assignApp(const QString& bundleID);
    // Removes the application's default mode.
    Q_INVOKABLE void removeApp(const QString& bundleID);
    // Writes the lens drafts to the selected user lens when they can be saved, the playbook cut.
    Q_INVOKABLE void saveLens();
    // Creates a user lens "New lens" and selects it.
    Q_INVOKABLE void newLens();
    // Copies the selected lens as stored into a new user lens "Copy of <name>" and selects it.
    Q_INVOKABLE void duplicateLens();
    // Deletes the selected user lens, then selects the Sales call lens.
    Q_INVOKABLE void deleteLens();
    // Replaces the playbook draft with the text of a local regular file, read off the UI thread;
    // nothing changes for any other URL or a file that is no text.
    Q_INVOKABLE void importPlaybook(const QUrl& file);

    // How many actions are waiting for the store; tests and benchmarks wait on it.
    int pendingActions() const { return pending_; }

    // The counter's digits: groups of three from the right joined by ",", whatever the locale.
    static QString groupedCount(long long value);

Q_SIGNALS:
    void familyChanged();
    void selectedIDChanged();
    void draftNameChanged();
    void draftTemplateChanged();
    void draftWeightChanged();
    void draftToneChanged();
    void selectedLensIDChanged();
    void lensDraftNameChanged();
    void lensDraftInstructionsChanged();
    void lensDraftPlaybookChanged();
    // Any change of the model, announced after the property's own signal.
    void changed();
    // The outcome of `assignApp`: the name of the mode the application used before, empty when
    // it had none, had this mode already, or the write failed.
    void appAssigned(const QString& bundleID, const QString& movedFrom);
    // A playbook import finished, whether or not it changed the draft.
    void playbookImported(bool changedDraft);
    void pendingActionsChanged();
    // No action is waiting for the store any more.
    void settled();

private:
    struct LensWriteResult;

    void setFamily(const char* family);
    void setSelectedID(std::optional<std::string> id);
    void setSelectedLensID(std::optional<std::string> id);
    void clearModeDrafts();
    std::optional<AppCore::Mode> storedSelectedMode() const;
    std::optional<AppCore::CallLens> storedSelectedLens() const;
    void refreshModeLists();
    void refreshLensLists();
    void refreshApps();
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
    QString draftName_;
    QString draftTemplate_;
    AppCore::ModeWeight draftWeight_ = AppCore::ModeWeight::light;
    QString draftTone_;
    std::optional<std::string> selectedLensID_;
    QString lensDraftName_;
    QString lensDraftInstructions_;
    QString lensDraftPlaybook_;

    std::vector<AppCore::CallLens> lenses_;
    bool lensesRead_ = false;
    // A lens selected before the list was read: its drafts load when it arrives.
    bool lensDraftsPending_ = false;
    int pending_ = 0;

    std::unique_ptr<HubListModel> builtinModes_;
    std::unique_ptr<HubListModel> userModes_;
    std::unique_ptr<HubListModel> builtinLenses_;
    std::unique_ptr<HubListModel> userLenses_;
    std::unique_ptr<HubListModel> selectedApps_;
    Support::Subscription userModesFollowed_;
    Support::Subscription mappingsFollowed_;
};

} // namespace CorvelleUI
