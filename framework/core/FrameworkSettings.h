// Settings of the framework that differ between builds and installations: the server addresses,
// the local server's certificate, the bearer token, the address probed by the reachability check,
// the application's store, privacy and terms pages, and the attribution service's developer key.
//
// Read once from "Config/framework.json" in the content folder; every value may be overridden by an
// environment variable (the variable wins over the file). The token belongs in the environment (or a
// file kept out of version control); it is never logged.
#pragma once

#include <string>

namespace Pelorin
{

struct FrameworkSettings
{
    std::string LocalServerUrl;         ///< TARSEL_LOCAL_SERVER_URL / "LocalServerUrl"
    std::string DevelopmentServerUrl;   ///< TARSEL_DEVELOPMENT_SERVER_URL / "DevelopmentServerUrl"
    std::string ReleaseServerUrl;       ///< TARSEL_RELEASE_SERVER_URL / "ReleaseServerUrl"
    /// PEM file of the local development server's certificate; a relative path is taken from the
    /// content folder. TARSEL_LOCAL_SERVER_CERT / "LocalServerCertificate"
    std::string LocalServerCertificate;
    std::string ServerToken;            ///< TARSEL_SERVER_TOKEN / "ServerToken"
    std::string PingUrl;                ///< TARSEL_PING_URL / "PingUrl"
    std::string StoreAppId;             ///< TARSEL_STORE_APP_ID / "StoreAppId"
    std::string PrivacyPolicyUrl;       ///< TARSEL_PRIVACY_POLICY_URL / "PrivacyPolicyUrl"
    std::string TermsOfServiceUrl;      ///< TARSEL_TERMS_OF_SERVICE_URL / "TermsOfServiceUrl"
    /// The store's page of an application, followed by StoreAppId. TARSEL_STORE_PAGE_URL / "StorePageUrl"
    std::string StorePageUrl;
    /// Developer key of the attribution analytics service. TARSEL_ATTRIBUTION_KEY / "AttributionDevKey"
    std::string AttributionDevKey;

    /// The settings in force (loaded on first use).
    static const FrameworkSettings& Get();
    /// Reads the file at `path` (the default file when empty) and the environment again.
    /// A missing or unreadable file logs a warning and leaves those values empty.
    static void Reload(const std::string& path = {});
    /// Replaces the settings in force (tests).
    static void Set(const FrameworkSettings& settings);
    /// "Config/framework.json" below the content folder.
    static std::string DefaultPath();
};

} // namespace Pelorin
