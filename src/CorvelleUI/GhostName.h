#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Store {
class IdentityStore;
}

namespace CorvelleUI {

// The companion's name for every view: the stored name it is made with ("Zib" while the
// companion has none, or when the store could not be read), checked and stored on a rename. Main
// thread only; the store's calls are synchronous.
class GhostName : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(QString name READ qmlName NOTIFY nameChanged)
    Q_PROPERTY(bool isBaptized READ isBaptized NOTIFY isBaptizedChanged)

public:
    static constexpr const char* defaultName = "Zib";
    static constexpr std::size_t maximumLength = 24;

    // A proposed name that breaks the rules.
    struct InvalidName : std::exception {
        const char* what() const noexcept override { return "invalid ghost name"; }
    };

    // Over the name the identity store held when read (`readStoredName`, off the UI thread).
    GhostName(std::shared_ptr<Store::IdentityStore> identity, std::optional<std::string> storedName,
        QObject* parent = nullptr);
    // Reads the stored name itself, on the caller's thread.
    explicit GhostName(std::shared_ptr<Store::IdentityStore> identity, QObject* parent = nullptr);

    // The identity's stored name; none when it has none or the store cannot be read. Blocks on
    // the store.
    static std::optional<std::string> readStoredName(Store::IdentityStore& identity);

    const std::string& name() const { return name_; }
    QString qmlName() const { return QString::fromStdString(name_); }
    bool isBaptized() const { return isBaptized_; }

    // The name trimmed of whitespace and newlines at both ends, when it is 1 to 24 characters
    // (as the user sees them) and holds none of the blocked words in any case; else none.
    static std::optional<std::string> validate(const std::string& proposed);
    // Checks and stores the name; true when it is the companion's first. Throws InvalidName,
    // or the store's error when the save fails (nothing changes then).
    bool rename(const std::string& proposed);
    // The two halves of a rename for a caller that writes off the UI thread: `storeName` checks
    // and writes the name into the identity row on the caller's thread (true when the row had
    // none; throws InvalidName or the store's error), then `adopt` shows it here (UI thread).
    static bool storeName(Store::IdentityStore& identity, const std::string& proposed);
    void adopt(const std::string& name);

    // Forty suggested names in a fixed order, each of them accepted by `validate` as it is.
    static const std::vector<std::string>& suggestions();

Q_SIGNALS:
    void nameChanged();
    void isBaptizedChanged();

private:
    std::shared_ptr<Store::IdentityStore> identity_;
    std::string name_ = defaultName;
    bool isBaptized_ = false;
};

} // namespace CorvelleUI
