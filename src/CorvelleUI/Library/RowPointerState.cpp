#include "CorvelleUI/Library/RowPointerState.h"

namespace CorvelleUI {

RowPointerState::RowPointerState(QObject* parent)
    : QObject(parent)
{
}

void RowPointerState::enter(const QString& id)
{
    setHovered(id);
}

void RowPointerState::leave(const QString& id)
{
    if (hoveredID_ == id)
        setHovered(QString());
}

void RowPointerState::confirm(const QString& id)
{
    setConfirming(id);
}

void RowPointerState::keep()
{
    setConfirming(QString());
}

void RowPointerState::setHovered(const QString& id)
{
    if (id == hoveredID_)
        return;
    hoveredID_ = id;
    Q_EMIT hoveredIDChanged();
}

void RowPointerState::setConfirming(const QString& id)
{
    if (id == confirmingID_)
        return;
    confirmingID_ = id;
    Q_EMIT confirmingIDChanged();
}

} // namespace CorvelleUI
