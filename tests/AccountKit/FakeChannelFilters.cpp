#include <AccountKit/FakeChannelStore.h>

#include <Support/Date.h>

#include <vector>

namespace TestPeers {

namespace {

using Json = nlohmann::json;

std::optional<Support::Date> asDate(const std::string& text)
{
    return Support::Date::parseIso8601(text);
}

} // namespace

ColumnValue columnValue(std::string text)
{
    ColumnValue value { std::move(text), std::nullopt, std::nullopt };
    if (const auto date = asDate(value.text))
        value.microseconds = date->microsecondsSince1970();
    try {
        std::size_t end = 0;
        const double number = std::stod(value.text, &end);
        if (end == value.text.size())
            value.number = number;
    } catch (...) {
    }
    return value;
}

int compareColumnValues(const ColumnValue& left, const ColumnValue& right)
{
    if (left.microseconds && right.microseconds)
        return *left.microseconds < *right.microseconds ? -1 : *right.microseconds < *left.microseconds ? 1 : 0;
    if (left.number && right.number)
        return *left.number < *right.number ? -1 : *right.number < *left.number ? 1 : 0;
    return left.text < right.text ? -1 : right.text < left.text ? 1 : 0;
}

int compareColumnValues(const std::string& left, const std::string& right)
{
    return compareColumnValues(columnValue(left), columnValue(right));
}

namespace {

bool condition(const Json& row, const std::string& column, const std::string& test)
{
    const auto value = columnText(row, column);
    auto after = [&](const char* prefix) -> std::optional<std::string> {
        const std::string head(prefix);
        if (test.rfind(head, 0) != 0)
            return std::nullopt;
        return test.substr(head.size());
    };
    if (test == "is.null")
        return !value;
    if (test == "not.is.null")
        return value.has_value();
    if (const auto operand = after("eq."))
        return value && *value == *operand;
    if (const auto operand = after("neq."))
        return value && *value != *operand;
    if (const auto operand = after("gte."))
        return value && compareColumnValues(*value, *operand) >= 0;
    if (const auto operand = after("gt."))
        return value && compareColumnValues(*value, *operand) > 0;
    if (const auto operand = after("lte."))
        return value && compareColumnValues(*value, *operand) <= 0;
    if (const auto operand = after("lt."))
        return value && compareColumnValues(*value, *operand) < 0;
    if (const auto operand = after("in.(")) {
        if (operand->empty() || operand->back() != ')' || !value)
            return false;
        const auto list = operand->substr(0, operand->size() - 1);
        std::size_t start = 0;
        while (start <= list.size()) {
            const auto comma = list.find(',', start);
            if (list.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == *value)
                return true;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return false;
    }
    return false;
}

// The comma-separated parts of "(...)" at its own level: "(a.lt.1,and(a.eq.1,b.lt.2))" gives
// "a.lt.1" and "and(a.eq.1,b.lt.2)"; none when the text is not in parentheses.
std::optional<std::vector<std::string>> groupParts(const std::string& group)
{
    if (group.size() < 2 || group.front() != '(' || group.back() != ')')
        return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (std::size_t i = 1; i + 1 < group.size(); ++i) {
        const char c = group[i];
        if (c == ',' && depth == 0) {
            parts.push_back(std::move(current));
            current.clear();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        current += c;
    }
    parts.push_back(std::move(current));
    return parts;
}

bool groupHolds(const Json& row, const std::string& group, bool all);

bool partHolds(const Json& row, const std::string& part)
{
    if (part.rfind("and(", 0) == 0)
        return groupHolds(row, part.substr(3), true);
    if (part.rfind("or(", 0) == 0)
        return groupHolds(row, part.substr(2), false);
    const auto dot = part.find('.');
    return dot != std::string::npos && condition(row, part.substr(0, dot), part.substr(dot + 1));
}

// "(a.is.null,a.neq.x)": with `all` false, true when any part holds; with `all`, when every one
// does. Parts may nest "and(...)" and "or(...)".
bool groupHolds(const Json& row, const std::string& group, bool all)
{
    const auto parts = groupParts(group);
    if (!parts)
        return false;
    for (const auto& part : *parts) {
        if (partHolds(row, part) != all)
            return !all;
    }
    return all;
}

bool orGroup(const Json& row, const std::string& group)
{
    return groupHolds(row, group, false);
}

} // namespace

std::optional<std::string> columnText(const Json& row, const std::string& column)
{
    const auto found = row.find(column);
    if (found == row.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return found->get<std::string>();
    return found->dump();
}

bool matchesFilters(const Json& row, const ChannelQuery& query)
{
    static const std::set<std::string> notFilters { "select", "order", "limit", "on_conflict" };
    for (const auto& [name, value] : query) {
        if (notFilters.count(name))
            continue;
        if (name == "or" ? !orGroup(row, value) : !condition(row, name, value))
            return false;
    }
    return true;
}

} // namespace TestPeers
