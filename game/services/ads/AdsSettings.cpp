/*
 * Builds one checked settings value and keeps it for the whole process. Reload starts from the
 * struct's defaults, lets the JSON text overwrite single fields, then applies the mode overrides,
 * and publishes the finished copy last. Fields are checked one by one, so a bad one is logged and
 * leaves the value it would have replaced. Get loads on first use, while Set and Reload assign
 * into the same storage, so a reference obtained from Get shows the new values afterwards.
 */
#include "game/services/ads/AdsSettings.h"

#include <cctype>
#include <cstdlib>

#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace Tarsel
{
namespace
{
// Empty until the first Reload or Set, which is how Get knows that nothing has been read yet.
std::optional<AdsSettings>& Current()
{
    static std::optional<AdsSettings> s;
    return s;
}

constexpr const char* Origin = "Config/ads.json";

bool IsKeyForm(const std::string& s)
{
    if (s.size() != 86) return false;
    // The character is unsigned because isalnum is undefined for negative values, which a plain
    // char may hold for bytes above 127.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// Capitals fail too: an identifier with "A" in place of "a" is refused.
bool IsUnitForm(const std::string& s)
{
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing key is silent and leaves `out` alone; a value of the wrong type or form is logged and
// leaves it alone too. With a null `valid`, any string passes.
void ReadString(const Engine::Json& j, const char* name, std::string& out, bool (*valid)(const std::string&),
                std::string_view form, std::string_view origin)
{
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_string() || (valid && !valid(it->get<std::string>())))
    {
        Engine::Log::Error("[ERROR] Advertisement setting \"" + std::string(name) + "\" must be " +
                               std::string(form) + "; it is ignored",
                           origin);
        return;
    }
    out = it->get<std::string>();
}

// T decides what counts as a number: an int field refuses 15.0, while a float field accepts 2.
// Both bounds are inclusive, so RewardedSeconds accepts 120, but 121 is logged and the field stays
// at 15.
template <typename T>
void ReadNumber(const Engine::Json& j, const char* name, T& out, T lo, T hi, std::string_view origin)
{
    auto it = j.find(name);
    if (it == j.end()) return;
    const bool bNumber = std::is_integral_v<T> ? it->is_number_integer() : it->is_number();
    const double v = bNumber ? it->get<double>() : 0.0;
    // The range is tested on the double, before the cast, so a huge number cannot overflow T.
    if (!bNumber || v < static_cast<double>(lo) || v > static_cast<double>(hi))
    {
        Engine::Log::Error("[ERROR] Advertisement setting \"" + std::string(name) +
                               "\" must be a number in " + std::to_string(lo) + ".." + std::to_string(hi) +
                               "; using " + std::to_string(out),
                           origin);
        return;
    }
    out = static_cast<T>(v);
}
} // namespace

std::string_view ToString(EAdStandInMode Mode)
{
    switch (Mode)
    {
    case EAdStandInMode::Fill:
        return "fill";
    case EAdStandInMode::NoFill:
        return "nofill";
    case EAdStandInMode::SlowLoad:
        return "slow";
    case EAdStandInMode::DisplayFailure:
        return "failshow";
    case EAdStandInMode::NeverLoads:
        return "hang";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "fill";
}

// Compares against ToString, so both directions share one set of words. The match is exact: "slow"
// is found, "Slow" is not. A new enumerator must be added to this list as well as to the switch.
std::optional<EAdStandInMode> ParseAdStandInMode(std::string_view Text)
{
    for (EAdStandInMode m : {EAdStandInMode::Fill, EAdStandInMode::NoFill, EAdStandInMode::SlowLoad,
                             EAdStandInMode::DisplayFailure, EAdStandInMode::NeverLoads})
        if (ToString(m) == Text) return m;
    return std::nullopt;
}

void AdsSettings::ApplyMode(std::string_view text, std::string_view origin, AdsSettings& out)
{
    if (auto m = ParseAdStandInMode(text))
        out.Mode = *m;
    else
        Engine::Log::Error("[ERROR] Unknown advertisement mode \"" + std::string(text) +
                               "\" (fill, nofill, slow, failshow, hang); keeping " +
                               std::string(ToString(out.Mode)),
                           origin);
}

// Text that does not parse to an object returns before `out` is touched, so "the defaults" holds
// when the caller passes a fresh AdsSettings, as Reload does.
void AdsSettings::ReadJson(std::string_view text, std::string_view origin, AdsSettings& out)
{
    Engine::Json j;
    std::string error;
    if (!Engine::ParseJson(text, j, &error) || !j.is_object())
    {
        Engine::Log::Error("[ERROR] The advertisement settings are not a JSON object (" + error +
                               "); using the defaults",
                           origin);
        return;
    }
    ReadString(j, "ServiceKey", out.ServiceKey, &IsKeyForm, "86 letters, digits or underscores", origin);
    ReadString(j, "InterstitialUnitId", out.InterstitialUnitId, &IsUnitForm,
               "16 lowercase hexadecimal digits", origin);
    ReadString(j, "RewardedUnitId", out.RewardedUnitId, &IsUnitForm, "16 lowercase hexadecimal digits",
               origin);
    ReadString(j, "BannerUnitId", out.BannerUnitId, nullptr, "a text", origin);
    if (auto it = j.find("Mode"); it != j.end())
    {
        if (it->is_string())
            ApplyMode(it->get<std::string>(), origin, out);
        else
            Engine::Log::Error("[ERROR] Advertisement setting \"Mode\" must be a text", origin);
    }
    // T is deduced from the field and both bounds together, so float fields need float literals
    // here and int fields need int ones.
    ReadNumber(j, "LoadDelaySeconds", out.LoadDelaySeconds, 0.0f, 30.0f, origin);
    ReadNumber(j, "SlowLoadDelaySeconds", out.SlowLoadDelaySeconds, 0.0f, 600.0f, origin);
    ReadNumber(j, "RewardedSeconds", out.RewardedSeconds, 1, 120, origin);
    ReadNumber(j, "InterstitialSeconds", out.InterstitialSeconds, 1, 120, origin);
}

void AdsSettings::Reload(const std::string& path)
{
    AdsSettings s;
    std::string text;
    const std::string address = path.empty() ? std::string(Origin) : path;
    if (Engine::Assets::LoadText(address, text))
        ReadJson(text, address, s);
    else
        Engine::Log::Error("[ERROR] The advertisement settings could not be read; using the defaults",
                           address);
    // Later sources win: with "slow" in the variable and "nofill" on the command line, the mode
    // ends as NoFill. An empty variable counts as unset, and an unknown word keeps the mode of the
    // source before it.
    if (const char* env = std::getenv("TARSEL_ADS_MODE"); env && *env) ApplyMode(env, "TARSEL_ADS_MODE", s);
    if (const std::string& opt = Engine::App::Options().AdsMode; !opt.empty()) ApplyMode(opt, "--ads", s);
    Current() = std::move(s);
}

// A failed read still stores the defaults, so the file is not tried again on each call.
const AdsSettings& AdsSettings::Get()
{
    if (!Current()) Reload();
    return *Current();
}

// Stores the values without range checks and counts as loaded, so a later Get does not read the
// file.
void AdsSettings::Set(const AdsSettings& settings)
{
    Current() = settings;
}

} // namespace Tarsel
