#include "CorvelleUI/Room/BaptismCardModel.h"

#include <random>

#include "CorvelleUI/GhostName.h"

namespace CorvelleUI {

BaptismCardModel::BaptismCardModel(QObject* parent)
    : BaptismCardModel(GhostName::suggestions(), parent)
{
}

BaptismCardModel::BaptismCardModel(std::vector<std::string> pool, QObject* parent)
    : QObject(parent)
    , pool_(std::move(pool))
{
}

void BaptismCardModel::setName(const QString& name)
{
    if (name == name_) {
        return;
    }
    name_ = name;
    Q_EMIT nameChanged();
}

bool BaptismCardModel::valid() const
{
    return GhostName::validate(name_.toStdString()).has_value();
}

bool BaptismCardModel::wasRolled() const
{
    return lastDiceRoll_ && *lastDiceRoll_ == name_;
}

QString BaptismCardModel::placeholder() const
{
    QStringList names;
    for (std::size_t i = 0; i < pool_.size() && i < 3; ++i) {
        names.append(QString::fromStdString(pool_[i]) + QLatin1Char('?'));
    }
    return names.join(QLatin1Char(' '));
}

QVariant BaptismCardModel::diceSeed() const
{
    return diceSeed_ ? QVariant::fromValue(static_cast<quint64>(*diceSeed_)) : QVariant();
}

void BaptismCardModel::setDiceSeed(const QVariant& seed)
{
    std::optional<std::uint64_t> value;
    if (seed.isValid() && !seed.isNull()) {
        value = seed.toULongLong();
    }
    if (value == diceSeed_) {
        return;
    }
    diceSeed_ = value;
    Q_EMIT diceSeedChanged();
}

void BaptismCardModel::roll()
{
    if (!dice_) {
        std::uint64_t seed = 0;
        if (diceSeed_) {
            seed = *diceSeed_;
        } else {
            std::random_device device;
            seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        }
        dice_.emplace(pool_, seed);
    }
    const QString rolled = QString::fromStdString(dice_->next());
    lastDiceRoll_ = rolled;
    name_ = rolled;
    Q_EMIT nameChanged();
}

void BaptismCardModel::confirm()
{
    const auto checked = GhostName::validate(name_.toStdString());
    if (!checked) {
        return;
    }
    Q_EMIT confirmed(QString::fromStdString(*checked), wasRolled());
}

} // namespace CorvelleUI
