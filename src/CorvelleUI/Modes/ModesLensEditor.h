#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "AppCore/CallLens.h"

namespace CorvelleUI {

class ModesViewModel;

// The modes page's editor of the selected call lens: its drafts, the lens as kept by the page,
// whether the drafts can be saved, the playbook's counter and the import of a playbook file. The
// page model owns it, hands it to QML as `lens` and loads its drafts when the selection changes.
//
// The playbook draft never holds more than ModesPlaybook::characterLimit user-perceived
// characters: a longer assignment is replaced by its first ones. UI thread only.
class ModesLensEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lensDraftName READ lensDraftName WRITE setLensDraftName NOTIFY lensDraftNameChanged)
    Q_PROPERTY(QString lensDraftInstructions READ lensDraftInstructions WRITE setLensDraftInstructions NOTIFY
            lensDraftInstructionsChanged)
    Q_PROPERTY(QString lensDraftPlaybook READ lensDraftPlaybook WRITE setLensDraftPlaybook NOTIFY lensDraftPlaybookChanged)

    // Derived values, all announced by `changed` (every change of the page announces it).
    Q_PROPERTY(bool selectedLensIsBuiltin READ selectedLensIsBuiltin NOTIFY changed)
    // Whether the page's kept lens list has the selected lens.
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

public:
    explicit ModesLensEditor(ModesViewModel& page);
    ~ModesLensEditor() override;

    QString lensDraftName() const { return lensDraftName_; }
    QString lensDraftInstructions() const { return lensDraftInstructions_; }
    QString lensDraftPlaybook() const { return lensDraftPlaybook_; }
    void setLensDraftName(const QString& name);
    void setLensDraftInstructions(const QString& text);
    // Cut to the first ModesPlaybook::characterLimit characters: the long value is announced,
    // then the cut one.
    void setLensDraftPlaybook(const QString& text);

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

    // Writes the drafts to the selected user lens when they can be saved, the playbook cut.
    Q_INVOKABLE void saveLens();
    // Replaces the playbook draft with the text of a local regular file, read off the UI thread;
    // nothing changes for any other URL or a file that is no text.
    Q_INVOKABLE void importPlaybook(const QUrl& file);

Q_SIGNALS:
    void lensDraftNameChanged();
    void lensDraftInstructionsChanged();
    void lensDraftPlaybookChanged();
    // Any change of the page, announced after the property's own signal.
    void changed();
    // A playbook import finished, whether or not it changed the draft.
    void playbookImported(bool changedDraft);

private:
    friend class ModesViewModel;

    // The drafts of a lens as kept, or empty ones for none.
    void load(const std::optional<AppCore::CallLens>& lens);
    std::optional<AppCore::CallLens> stored() const;

    ModesViewModel& page_;
    QString lensDraftName_;
    QString lensDraftInstructions_;
    QString lensDraftPlaybook_;
};

} // namespace CorvelleUI
