#include "game/match/PlaygroundConfigSO.h"

#include "engine/core/Json.h"

namespace Tarsel
{

namespace
{
bool ReadRange(const Pelorin::Json& j, const char* name, IntRange& out, std::vector<std::string>& problems)
{
    auto it = j.find(name);
    if (it == j.end())
    {
        problems.push_back(std::string("\"") + name + "\" is missing");
        return false;
    }
    if (it->is_object())
    {
        out.X = Engine::JsonGet<int>(*it, "X", out.X);
        out.Y = Engine::JsonGet<int>(*it, "Y", out.Y);
        return true;
    }
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number_integer() && (*it)[1].is_number_integer())
    {
        out.X = (*it)[0].get<int>();
        out.Y = (*it)[1].get<int>();
        return true;
    }
    problems.push_back(std::string("\"") + name + "\" must be {\"X\":int,\"Y\":int}");
    return false;
}
} // namespace

bool FromJson(const Pelorin::Json& j, PlaygroundConfigSO& out, std::vector<std::string>& problems)
{
    const std::size_t before = problems.size();
    if (!j.is_object())
    {
        problems.push_back("the match configuration is not a JSON object");
        return false;
    }
    if (auto it = j.find("AvailableBGs"); it != j.end() && it->is_array())
    {
        out.AvailableBGs.clear();
        for (const auto& e : *it)
            if (e.is_string()) out.AvailableBGs.push_back(e.get<std::string>());
    }
    if (!j.contains("TarselAmount")) problems.push_back("\"TarselAmount\" is missing");
    out.TarselAmount = Engine::JsonGet<int>(j, "TarselAmount", out.TarselAmount);
    if (!j.contains("InitialTarselLength")) problems.push_back("\"InitialTarselLength\" is missing");
    out.InitialTarselLength = Engine::JsonGet<int>(j, "InitialTarselLength", out.InitialTarselLength);
    ReadRange(j, "InitialRoomScoreRange", out.InitialRoomScoreRange, problems);
    ReadRange(j, "NewAITarselScoreRange", out.NewAITarselScoreRange, problems);
    std::string why;
    if (auto it = j.find("TarselConfig"); it == j.end())
        problems.push_back("\"TarselConfig\" (the growth curves) is missing");
    else if (!FromJson(*it, out.TarselConfig, &why))
        problems.push_back("\"TarselConfig\": " + why);
    return problems.size() == before;
}

} // namespace Tarsel
