#pragma once

#include <exception>
#include <string>
#include <vector>

#include <AppCore/CallLens.h>

namespace Store {

// A built-in lens cannot be saved over or deleted.
class CallLensStoreError : public std::exception {
public:
    enum class Kind { builtinIsReadOnly };

    explicit CallLensStoreError(Kind kind = Kind::builtinIsReadOnly)
        : kind_(kind)
    {
    }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override { return "builtinIsReadOnly"; }

    bool operator==(const CallLensStoreError& other) const noexcept { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// The call lenses: the five built-in ones (seeded, read-only) and the user's own. Every
// operation is synchronous and throws the implementation's error on failure.
class CallLensStore {
public:
    virtual ~CallLensStore() = default;

    // Built-in lenses first, then by creation time ascending, then by id ascending.
    virtual std::vector<AppCore::CallLens> lenses() = 0;
    // Throws CallLensStoreError (writing nothing) when the lens has `builtin` set or carries the
    // id of a built-in lens; otherwise inserts it or replaces the stored lens with that id.
    virtual void saveLens(const AppCore::CallLens& lens) = 0;
    // Throws CallLensStoreError for the id of a built-in lens; otherwise removes the user lens
    // with that id. An unknown id, or a stored row marked built-in, changes nothing.
    virtual void deleteLens(const std::string& id) = 0;
};

} // namespace Store
