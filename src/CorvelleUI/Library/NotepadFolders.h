#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/HubListModel.h"
#include "Store/RecordingStore.h"

namespace CorvelleUI {

// The notes page's folders: the list the store holds and the one folder whose notes alone are
// listed. The notepad's model owns it, hands it the folders it read and is told when the user
// chose another folder; QML reads it as `model.folders`. UI thread only.
class NotepadFolders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the notepad's model makes its folders")
    // The folders: the row id is the folder's id, the role `name` its name.
    Q_PROPERTY(CorvelleUI::HubListModel* rows READ rows CONSTANT)
    // The folder whose notes alone are listed; empty lists every note.
    Q_PROPERTY(QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)

public:
    // `chosen` runs after each change of the selected folder through `select`.
    explicit NotepadFolders(std::function<void()> chosen, QObject* parent = nullptr);
    ~NotepadFolders() override;

    HubListModel* rows() const { return rows_.get(); }
    const std::optional<std::string>& selectedID() const { return selectedID_; }
    QString selectedIDText() const;
    void setSelectedIDText(const QString& id);
    // Lists only that folder's notes, or every note with none, and runs `chosen` when it changed.
    void select(std::optional<std::string> id);
    // Lists every note again without running `chosen`: for a change that reloads by itself.
    void clearQuietly();
    // Shows the folders a read brought, in their order.
    void show(const std::vector<Store::NoteFolder>& folders);

Q_SIGNALS:
    void selectedIDChanged();

private:
    std::function<void()> chosen_;
    std::unique_ptr<HubListModel> rows_;
    std::optional<std::string> selectedID_;
};

} // namespace CorvelleUI
