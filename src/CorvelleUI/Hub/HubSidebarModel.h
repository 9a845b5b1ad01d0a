#pragma once

#include <QObject>
#include <QPointer>

#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class HubShellModel;

// The sidebar's navigation rows, one per section in the sidebar's order, keyed by the section's
// raw value. A row is selected while its section shows and no channel is open, so a change of
// section changes the `selected` role of two rows and nothing else. Main thread only.
class HubSidebarModel : public HubListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made over the shell model")

public:
    enum Roles {
        sectionRole = HubListModel::firstRowRole, // the section's raw value (QString)
        titleRole, // the sidebar's label (QString)
        symbolRole, // the section's symbol name (QString)
        groupRole, // "navigation" for the block at the top, "settings" for the row below the channels
        selectedRole, // whether the row shows as chosen (bool)
    };

    explicit HubSidebarModel(HubShellModel& shell, QObject* parent = nullptr);

private:
    void refresh();

    QPointer<HubShellModel> shell_;
};

} // namespace CorvelleUI
