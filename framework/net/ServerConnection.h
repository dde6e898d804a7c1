// ServerConnection: the client of the game back end. JSON requests over HTTPS to one of three
// configured servers, with an "api-version" header and, when asked, a bearer token; and Ping, the
// reachability check run before rewarded advertisements.
//
// Every operation is a routine the caller runs on the main thread (owner->StartRoutine(...)); it
// suspends while the request is in flight. A routine stopped by its owner aborts its request.
// Addresses, the local server's certificate, the token and the probed address come from
// FrameworkSettings. The token never appears in the log.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Pelorin
{

class ServerConnection : public Engine::ComponentT<ServerConnection>
{
public:
    enum class EServerType
    {
        OFFLINE = 0, ///< all requests are dropped
        LOCAL = 1,
        DEVELOPMENT = 2,
        RELEASE = 3
    };

    /// What a request reports when the caller passes one instead of (or besides) a callback.
    struct ResponseData
    {
        bool IsNetworkError = false; ///< the server could not be reached
        std::string Data;            ///< the response body
        long StatusCode = 0;         ///< the HTTP status of the response
        bool DataReceived() const { return !IsNetworkError && !Data.empty(); }
        /// "IsNetworkError: False, Data: ...".
        std::string ToString() const;
    };

    /// The payload member of a token that matters here: its expiry in seconds since 1970-01-01 UTC.
    struct TokenPayload
    {
        long long exp = 0;
    };

    /// Receives the response text, or null after a connection error.
    using RequestResultCallback = std::function<void(const std::string* response)>;

    /// Which server to talk to. Offline until the scene chooses one.
    EServerType ServerType = EServerType::OFFLINE;
    std::string LOCAL_SERVER_URL;
    std::string DEVELOPMENT_SERVER_URL;
    std::string RELEASE_SERVER_URL;
    /// Seconds each request may take.
    int REQUEST_TIMEOUT = 3;
    /// The current bearer token, or none.
    std::optional<std::string> Token;
    /// When Token expires (local time); the zero time when there is none.
    Engine::DateTime TokenEndTime;
    /// A request that carries the token goes only to an https:// address (the local development server
    /// too); to any other it is not sent, logged once per connection.
    bool bWarnedPlainToken = false;

    /// Takes the server addresses from FrameworkSettings.
    ServerConnection();
    ServerConnection(const ServerConnection&) = default;

    /// The base address for ServerType; empty for OFFLINE.
    const std::string& SERVER_URL() const;

    /// GET SERVER_URL + uri. A connection error logs a warning and calls `callback` with null (or,
    /// without a callback, sets responseData->IsNetworkError); a reply with an error status logs a
    /// warning and reaches the caller only as responseData->StatusCode; a good reply goes to `callback`
    /// (or into responseData->Data). With sendToken and no token to send, nothing is sent.
    Engine::Routine GetRequest(std::string uri, std::string ApiVersion, bool sendToken,
                               RequestResultCallback callback, std::shared_ptr<ResponseData> responseData);
    /// POST SERVER_URL + uri with `json` as the body ("Content-Type: application/json"). Without a
    /// body no token is sent either.
    Engine::Routine PostRequest(std::string uri, std::string ApiVersion, std::optional<std::string> json,
                                bool sendToken, RequestResultCallback callback,
                                std::shared_ptr<ResponseData> responseData);
    /// HEAD to the configured probe address (3 s time-out): true when it answered without an error
    /// status. Failure logs "Some problem with connection.".
    static Engine::Routine Ping(std::function<void(bool)> callback);
    /// Waits one frame, forgets an expired token and installs the configured one.
    virtual Engine::Routine RetrieveToken();
    /// Installs `tokenBase64Str` and reads its expiry from the payload's "exp". A token that does not
    /// have that shape is refused with a warning: no token afterwards.
    void SaveToken(std::string_view tokenBase64Str);

private:
    Engine::Routine Send(std::string method, std::string uri, std::string ApiVersion,
                         std::optional<std::string> body, bool sendToken, RequestResultCallback callback,
                         std::shared_ptr<ResponseData> responseData);
};

/// A cloud-save service; the base reports failure at once.
class ACloudService : public Engine::ComponentT<ACloudService>
{
public:
    Engine::Event<bool> EventOnCloudSaveLoaded;
    virtual void CloudLoad() { OnLoadComplete(false); }
    virtual void OnLoadComplete(bool bResult) { EventOnCloudSaveLoaded.Raise(bResult); }
};

} // namespace Pelorin
