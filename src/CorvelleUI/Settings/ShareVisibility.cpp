#include "CorvelleUI/Settings/ShareVisibility.h"

namespace CorvelleUI {

namespace {

std::function<bool()>& provider()
{
    static std::function<bool()> current;
    return current;
}

bool& observerInstalled()
{
    static bool installed = false;
    return installed;
}

} // namespace

void ShareVisibility::setProvider(std::function<bool()> newProvider)
{
    provider() = std::move(newProvider);
}

bool ShareVisibility::isVisibleInShares()
{
    return !provider() || provider()();
}

void ShareVisibility::apply(bool)
{
}

bool ShareVisibility::installOcclusionObserver()
{
    if (observerInstalled()) {
        return false;
    }
    observerInstalled() = true;
    return true;
}

ShareVisibilityModel::ShareVisibilityModel(std::function<bool(const char*)> readFlag,
    std::function<void(const char*, bool)> writeFlag, std::function<void(bool visible)> onApply, QObject* parent)
    : QObject(parent)
    , readFlag_(std::move(readFlag))
    , writeFlag_(std::move(writeFlag))
    , onApply_(std::move(onApply))
{
}

bool ShareVisibilityModel::isHidden() const
{
    return readFlag_ && readFlag_(hiddenFlag);
}

void ShareVisibilityModel::setHidden(bool hidden)
{
    if (writeFlag_) {
        writeFlag_(hiddenFlag, hidden);
    }
    Q_EMIT changed();
    if (onApply_) {
        onApply_(!hidden);
    }
}

void ShareVisibilityModel::setVisibleInShares(bool visible)
{
    setHidden(!visible);
}

void ShareVisibilityModel::toggle()
{
    setVisibleInShares(!isVisibleInShares());
}

void ShareVisibilityModel::apply()
{
    Q_EMIT changed();
    if (onApply_) {
        onApply_(isVisibleInShares());
    }
}

} // namespace CorvelleUI
