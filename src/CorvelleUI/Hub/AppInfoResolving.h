#pragma once

#include <map>
#include <optional>
#include <string>

namespace CorvelleUI {

// An application as the hub's lists show it: its display name, and where its icon is served
// from ("image://appicon/<id>", sized by the view) when it has one.
struct ResolvedApp {
    std::string name;
    std::optional<std::string> iconSource;

    bool operator==(const ResolvedApp&) const = default;
};

// Turns the application identifier a recording keeps (a desktop-entry id, or a window's class)
// into what the lists show. Never fails. UI thread.
class AppInfoResolving {
public:
    virtual ~AppInfoResolving() = default;
    virtual ResolvedApp resolve(const std::optional<std::string>& identifier) = 0;
};

namespace AppInfoResolver {

// The name shown for an application nothing else names: "Unknown app" without an identifier or
// with one made only of dots; else its last dot-separated piece with the first character
// upper-cased (fully: one character may become several), the rest as it is ("com.example.notes"
// gives "Notes", "org.gnome.gedit." gives "Gedit").
std::string fallbackName(const std::optional<std::string>& identifier);

} // namespace AppInfoResolver

// Answers from a fixed table of names instead of the installed applications; never an icon.
// For tests and previews: the application never builds one.
class MockAppInfoResolver final : public AppInfoResolving {
public:
    explicit MockAppInfoResolver(std::map<std::string, std::string> names)
        : names(std::move(names))
    {
    }

    // A listed identifier (the empty one for none) gives its name, any other the fallback name.
    ResolvedApp resolve(const std::optional<std::string>& identifier) override;

    std::map<std::string, std::string> names;
};

} // namespace CorvelleUI
