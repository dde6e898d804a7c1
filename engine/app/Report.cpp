/*
 * Holds one JSON object and a name-ordered table of provider functions, both living as long as the
 * process; Build lets the providers write into the object in name order and returns a copy of it.
 */
#include "engine/app/Report.h"

#include <map>
#include <string>

namespace Engine::Report
{
namespace
{
Json& R()
{
    static Json root = Json::object();
    return root;
}
std::map<std::string, std::function<void(Json&)>, std::less<>>& Providers()
{
    static std::map<std::string, std::function<void(Json&)>, std::less<>> p;
    return p;
}
} // namespace

Json& Section(std::string_view name)
{
    Json& r = R();
    std::string key(name);
    // A plain value stored under this name is replaced by an empty object.
    if (!r.contains(key) || !r[key].is_object()) r[key] = Json::object();
    return r[key];
}

void AddProvider(std::string_view name, std::function<void(Json&)> provider)
{
    Providers()[std::string(name)] = std::move(provider);
}

Json& Root() { return R(); }

Json Build()
{
    for (auto& [name, fn] : Providers())
        if (fn) fn(R());
    return R();
}

void Clear()
{
    R() = Json::object();
    Providers().clear();
}
} // namespace Engine::Report
