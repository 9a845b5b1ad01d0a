#pragma once

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <AppCore/Mode.h>

namespace Store {

// A built-in (or system-scope) mode cannot be written.
class ModeStoreError : public std::exception {
public:
    enum class Kind { builtinIsReadOnly };

    explicit ModeStoreError(Kind kind = Kind::builtinIsReadOnly)
        : kind_(kind)
    {
    }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override { return "builtinIsReadOnly"; }

    bool operator==(const ModeStoreError& other) const noexcept { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// The user's own dictation modes, one default mode per application, and named boolean flags
// ("seed.suggestedMappings.v1", "hub.appearance.day", ...). Every operation is synchronous and
// throws the implementation's error on failure.
class ModeStore {
public:
    virtual ~ModeStore() = default;

    // Throws ModeStoreError, writing nothing, unless the mode has scope `user` and an id
    // without the "builtin." prefix. Otherwise inserts it or replaces the name, template,
    // weight and default tone of the stored mode with that id; `appMapping` is never kept.
    virtual void saveMode(const AppCore::Mode& mode) = 0;
    // Removes the mode and every application mapped to it, both or neither. An unknown id is no
    // error (its mappings still go).
    virtual void deleteMode(const std::string& id) = 0;
    // Every stored mode by name ignoring case, each with an empty `appMapping` and scope `user`.
    virtual std::vector<AppCore::Mode> userModes() = 0;
    // The application's default mode becomes `modeID`, replacing an earlier one. The mode id is
    // not checked.
    virtual void setAppMapping(const std::string& bundleID, const std::string& modeID) = 0;
    // The application has no mapping afterwards.
    virtual void removeAppMapping(const std::string& bundleID) = 0;
    // Bundle id → mode id, each bundle id once.
    virtual std::map<std::string, std::string> appMappings() = 0;
    virtual bool isFlagSet(const std::string& key) = 0;
    // Setting a set flag, or clearing an unset one, changes nothing.
    virtual void setFlag(const std::string& key) = 0;
    virtual void clearFlag(const std::string& key) = 0;
    // Clears every flag of `clear`, then sets `set` when given, as one write: when it throws,
    // every flag is as it was before. A choice among options (one flag per option) is written
    // this way, so a failure never leaves a choice nobody made. This default makes the single
    // writes in turn, without that promise; both of the program's stores keep it.
    virtual void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set)
    {
        for (const auto& key : clear) {
            clearFlag(key);
        }
        if (set) {
            setFlag(*set);
        }
    }
    // The key of every set flag, in key order. This default cannot list them and throws.
    virtual std::vector<std::string> setFlagKeys() { throw std::runtime_error("this store cannot list its flags"); }
};

} // namespace Store
