/*
 * Keeps one settings object for the process, filled from a JSON file and then overlaid with
 * environment variables. One table ties each JSON member and variable name to a string member, and
 * both passes walk it, so a new setting needs a row there as well as its member. Get fills the
 * object on first use, while Reload and Set assign over it in place. A reference obtained earlier
 * from Get therefore shows the new values afterwards.
 */
#include "framework/core/FrameworkSettings.h"

#include "engine/core/ContentDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "framework/core/Json.h"

namespace Pelorin
{
namespace
{
std::optional<FrameworkSettings>& Current()
{
    // A function-local static is built on first call, so it exists even if another source file's
    // static initialiser asks for settings. An empty optional means nothing has been loaded or set
    // yet.
    static std::optional<FrameworkSettings> s;
    return s;
}

struct Field
{
    const char* Member;
    const char* Env;
    std::string FrameworkSettings::*Value;
};

constexpr Field Fields[] = {
    {"LocalServerUrl", "TARSEL_LOCAL_SERVER_URL", &FrameworkSettings::LocalServerUrl},
    {"DevelopmentServerUrl", "TARSEL_DEVELOPMENT_SERVER_URL", &FrameworkSettings::DevelopmentServerUrl},
    {"ReleaseServerUrl", "TARSEL_RELEASE_SERVER_URL", &FrameworkSettings::ReleaseServerUrl},
    {"LocalServerCertificate", "TARSEL_LOCAL_SERVER_CERT", &FrameworkSettings::LocalServerCertificate},
    {"ServerToken", "TARSEL_SERVER_TOKEN", &FrameworkSettings::ServerToken},
    {"PingUrl", "TARSEL_PING_URL", &FrameworkSettings::PingUrl},
    {"StoreAppId", "TARSEL_STORE_APP_ID", &FrameworkSettings::StoreAppId},
    {"PrivacyPolicyUrl", "TARSEL_PRIVACY_POLICY_URL", &FrameworkSettings::PrivacyPolicyUrl},
    {"TermsOfServiceUrl", "TARSEL_TERMS_OF_SERVICE_URL", &FrameworkSettings::TermsOfServiceUrl},
    {"StorePageUrl", "TARSEL_STORE_PAGE_URL", &FrameworkSettings::StorePageUrl},
    {"AttributionDevKey", "TARSEL_ATTRIBUTION_KEY", &FrameworkSettings::AttributionDevKey},
};

FrameworkSettings Read(const std::string& path)
{
    FrameworkSettings s;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        Engine::Log::Warning("Framework settings file not found; using the environment only", path);
    }
    else
    {
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string error;
        auto j = JsonRead::Parse(ss.str(), &error);
        if (!j || !j->is_object())
        {
            Engine::Log::Warning("Framework settings file is not a JSON object; using the environment only",
                                 path);
        }
        else
        {
            for (const Field& f : Fields)
            {
                // A missing or non-string member is skipped, so a StoreAppId written as the number
                // 42 stays empty instead of making get throw.
                auto it = j->find(f.Member);
                if (it != j->end() && it->is_string()) s.*f.Value = it->get<std::string>();
            }
        }
    }
    // Must run after the file pass for the variable to win. getenv returns null only for an unset
    // variable, so one set to empty text clears the file's value.
    for (const Field& f : Fields)
        if (const char* v = std::getenv(f.Env)) s.*f.Value = v;

    // Comes last so that a path from either source is resolved. Empty text has to be excluded
    // because an empty path counts as relative and would turn into the content folder itself.
    if (!s.LocalServerCertificate.empty() && std::filesystem::path(s.LocalServerCertificate).is_relative())
        s.LocalServerCertificate =
            (std::filesystem::path(Engine::ContentDir()) / s.LocalServerCertificate).string();
    return s;
}
} // namespace

std::string FrameworkSettings::DefaultPath()
{
    return (std::filesystem::path(Engine::ContentDir()) / "Config" / "framework.json").string();
}

const FrameworkSettings& FrameworkSettings::Get()
{
    if (!Current()) Current() = Read(DefaultPath());
    return *Current();
}

void FrameworkSettings::Reload(const std::string& path)
{
    Current() = Read(path.empty() ? DefaultPath() : path);
}

void FrameworkSettings::Set(const FrameworkSettings& settings)
{
    Current() = settings;
}

} // namespace Pelorin
