#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/NameDice.h"

namespace CorvelleUI {

// The naming card's state: the field's text, the dice (made at the first roll, from `diceSeed`
// or the system's randomness) and its last roll. A name counts as rolled while the field holds
// exactly the last roll. Confirming reports the checked name; the card stores nothing. UI thread.
class BaptismCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Whether the field holds a name the rules accept.
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)
    Q_PROPERTY(bool wasRolled READ wasRolled NOTIFY nameChanged)
    Q_PROPERTY(QString lastDiceRoll READ lastDiceRoll NOTIFY nameChanged)
    // The pool's first three names, each with a question mark.
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    // A whole number fixes the dice's seed; undefined draws one at the first roll.
    Q_PROPERTY(QVariant diceSeed READ diceSeed WRITE setDiceSeed NOTIFY diceSeedChanged)

public:
    explicit BaptismCardModel(QObject* parent = nullptr);
    // Over another pool (tests).
    BaptismCardModel(std::vector<std::string> pool, QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    bool valid() const;
    bool wasRolled() const;
    QString lastDiceRoll() const { return lastDiceRoll_.value_or(QString()); }
    QString placeholder() const;
    QVariant diceSeed() const;
    void setDiceSeed(const QVariant& seed);

    // Fills the field with the dice's next name, replacing what was typed.
    Q_INVOKABLE void roll();
    // Emits `confirmed` with the checked name and the rolled flag when the field's name passes.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void nameChanged();
    void diceSeedChanged();
    void confirmed(const QString& name, bool viaDice);

private:
    std::vector<std::string> pool_;
    QString name_;
    std::optional<QString> lastDiceRoll_;
    std::optional<NameDice> dice_;
    std::optional<std::uint64_t> diceSeed_;
};

} // namespace CorvelleUI
