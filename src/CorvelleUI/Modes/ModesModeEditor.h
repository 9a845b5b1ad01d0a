#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "AppCore/Mode.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ModesViewModel;

// The modes page's editor of the selected mode: its drafts, the mode as stored, whether the
// drafts can be saved, and the applications whose default it is. The page model owns it, hands
// it to QML as `mode` and loads its drafts when the selection changes; its writes go through the
// page model's catalogue and count among the page's waiting actions. UI thread only.
class ModesModeEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY draftNameChanged)
    Q_PROPERTY(QString draftTemplate READ draftTemplate WRITE setDraftTemplate NOTIFY draftTemplateChanged)
    // "light", "heavy" or "raw".
    Q_PROPERTY(QString draftWeight READ draftWeight WRITE setDraftWeight NOTIFY draftWeightChanged)
    // Empty stands for no default tone.
    Q_PROPERTY(QString draftTone READ draftTone WRITE setDraftTone NOTIFY draftToneChanged)

    // Derived values, all announced by `changed` (every change of the page announces it).
    Q_PROPERTY(bool selectedIsBuiltin READ selectedIsBuiltin NOTIFY changed)
    // Whether the catalogue knows the selected mode.
    Q_PROPERTY(bool hasSelectedMode READ hasSelectedMode NOTIFY changed)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // The selected mode as stored (not the drafts): name, instructions, weight, tone (empty for
    // none) and the symbol drawn beside it.
    Q_PROPERTY(QString selectedModeName READ selectedModeName NOTIFY changed)
    Q_PROPERTY(QString selectedModeTemplate READ selectedModeTemplate NOTIFY changed)
    Q_PROPERTY(QString selectedModeWeight READ selectedModeWeight NOTIFY changed)
    Q_PROPERTY(QString selectedModeTone READ selectedModeTone NOTIFY changed)
    Q_PROPERTY(QString selectedModeSymbol READ selectedModeSymbol NOTIFY changed)
    // The applications whose default is the selected mode, ascending: role "bundleID".
    Q_PROPERTY(CorvelleUI::HubListModel* selectedApps READ selectedApps CONSTANT)

public:
    explicit ModesModeEditor(ModesViewModel& page);
    ~ModesModeEditor() override;

    QString draftName() const { return draftName_; }
    QString draftTemplate() const { return draftTemplate_; }
    QString draftWeight() const;
    QString draftTone() const { return draftTone_; }
    void setDraftName(const QString& name);
    void setDraftTemplate(const QString& text);
    // An unknown weight is ignored.
    void setDraftWeight(const QString& weight);
    void setDraftTone(const QString& tone);

    bool selectedIsBuiltin() const;
    bool hasSelectedMode() const;
    bool isDirty() const;
    bool canSave() const;
    QString selectedModeName() const;
    QString selectedModeTemplate() const;
    QString selectedModeWeight() const;
    QString selectedModeTone() const;
    QString selectedModeSymbol() const;
    HubListModel* selectedApps() const { return selectedApps_.get(); }

    // Writes the drafts to the selected user mode when they can be saved, then reloads them
    // from the stored mode; a failure is logged and keeps the drafts.
    Q_INVOKABLE void save();
    // The applications whose default is the mode, ascending.
    Q_INVOKABLE QStringList bundleIDs(const QString& modeID) const;
    // Makes the selected mode the application's default, the id kept exactly as given; then
    // `appAssigned` with the mode it was the default of before, when that was another one.
    Q_INVOKABLE void assignApp(const QString& bundleID);
    // Removes the application's default mode.
    Q_INVOKABLE void removeApp(const QString& bundleID);

Q_SIGNALS:
    void draftNameChanged();
    void draftTemplateChanged();
    void draftWeightChanged();
    void draftToneChanged();
    // Any change of the page, announced after the property's own signal.
    void changed();
    // The outcome of `assignApp`: the name of the mode the application used before, empty when
    // it had none, had this mode already, or the write failed.
    void appAssigned(const QString& bundleID, const QString& movedFrom);

private:
    friend class ModesViewModel;

    // The drafts of a mode as stored, or empty ones (weight light) for none.
    void load(const std::optional<AppCore::Mode>& mode);
    void refreshApps();
    std::optional<AppCore::Mode> stored() const;

    ModesViewModel& page_;
    QString draftName_;
    QString draftTemplate_;
    AppCore::ModeWeight draftWeight_ = AppCore::ModeWeight::light;
    QString draftTone_;
    std::unique_ptr<HubListModel> selectedApps_;
};

} // namespace CorvelleUI
