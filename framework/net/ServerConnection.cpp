/*
 * Sends the game's back-end requests as coroutines and passes each outcome to a callback or a
 * shared ResponseData. GET and POST both run through Send, which builds the request, awaits
 * RetrieveToken when a token is wanted, waits for the answer and sorts it into connection error,
 * success or error status. Token and TokenEndTime form a pair that SaveToken and RetrieveToken set
 * or clear together. Ping stands apart: it is static and uses neither the chosen server nor the
 * token.
 */
#include "framework/net/ServerConnection.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "framework/core/Base64.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/Json.h"

namespace Pelorin
{
namespace
{
/// Aborts the request when the routine holding it is stopped before the answer.
struct RequestGuard
{
    Engine::HttpHandle Handle;
    ~RequestGuard()
    {
        // After a normal finish Done() is true and nothing is aborted. Stopping the routine
        // destroys its locals, which brings control here with the request still running.
        if (Handle && !Handle->Done()) Handle->Abort();
    }
};

bool IsHttpError(const Engine::HttpResponse& r)
{
    // Looks at the status code alone, so callers test bConnectionError first.
    return r.Code >= 400;
}

std::string ErrorText(const Engine::HttpResponse& r)
{
    if (!r.Error.empty()) return r.Error;
    return "HTTP/1.1 " + std::to_string(r.Code);
}

constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;
} // namespace

std::string ServerConnection::ResponseData::ToString() const
{
    return std::string("IsNetworkError: ") + (IsNetworkError ? "True" : "False") + ", Data: " + Data;
}

ServerConnection::ServerConnection()
{
    // The addresses are copied once, at construction, while the certificate, token and probe
    // address are looked up from the settings when used.
    const FrameworkSettings& s = FrameworkSettings::Get();
    LOCAL_SERVER_URL = s.LocalServerUrl;
    DEVELOPMENT_SERVER_URL = s.DevelopmentServerUrl;
    RELEASE_SERVER_URL = s.ReleaseServerUrl;
}

const std::string& ServerConnection::SERVER_URL() const
{
    // The function returns a reference, so the empty result needs static storage; a temporary
    // would dangle.
    static const std::string None;
    switch (ServerType)
    {
    case EServerType::LOCAL:
        return LOCAL_SERVER_URL;
    case EServerType::DEVELOPMENT:
        return DEVELOPMENT_SERVER_URL;
    case EServerType::RELEASE:
        return RELEASE_SERVER_URL;
    default:
        return None;
    }
}

Engine::Routine ServerConnection::GetRequest(std::string uri, std::string ApiVersion, bool sendToken,
                                             RequestResultCallback callback,
                                             std::shared_ptr<ResponseData> responseData)
{
    return Send("GET", std::move(uri), std::move(ApiVersion), std::nullopt, sendToken, std::move(callback),
                std::move(responseData));
}

Engine::Routine ServerConnection::PostRequest(std::string uri, std::string ApiVersion,
                                              std::optional<std::string> json, bool sendToken,
                                              RequestResultCallback callback,
                                              std::shared_ptr<ResponseData> responseData)
{
    return Send("POST", std::move(uri), std::move(ApiVersion), std::move(json), sendToken,
                std::move(callback), std::move(responseData));
}

// Strings, callback and result holder are taken by value so that they live in the coroutine's
// frame across each suspension.
Engine::Routine ServerConnection::Send(std::string method, std::string uri, std::string ApiVersion,
                                       std::optional<std::string> body, bool sendToken,
                                       RequestResultCallback callback,
                                       std::shared_ptr<ResponseData> responseData)
{
    // Ends without calling callback or touching responseData, so a caller must not rely on being
    // notified. The early exits in the token step below behave the same way.
    if (ServerType == EServerType::OFFLINE) co_return;
    const bool bPost = method == "POST";

    Engine::HttpRequest request;
    request.Method = bPost ? Engine::HttpMethod::Post : Engine::HttpMethod::Get;
    // Plain concatenation: no slash is added between the base address and uri.
    request.Url = SERVER_URL() + uri;
    // The local development server is trusted by its own certificate alone.
    if (ServerType == EServerType::LOCAL)
        request.TrustedCertificateFile = FrameworkSettings::Get().LocalServerCertificate;

    if (bPost && body)
    {
        request.Body = *body;
        request.Headers.emplace_back("Content-Type", "application/json");
    }
    if (sendToken && (!bPost || body))
    {
        // Must be awaited before Token is tested, since this step drops an expired token and
        // installs the configured one.
        co_await RetrieveToken();
        if (!Token) co_return;
        // The bearer token is a credential: never sent where anyone on the way could read it.
        if (!request.Url.starts_with("https://"))
        {
            if (!bWarnedPlainToken)
                Engine::Log::Error(
                    "[ERROR] The server address is not https://; requests that carry the token are not sent",
                    "ServerConnection");
            bWarnedPlainToken = true;
            co_return;
        }
        request.Headers.emplace_back("Authorization", "Bearer " + *Token);
    }
    request.TimeoutSeconds = double(REQUEST_TIMEOUT);
    request.Headers.emplace_back("api-version", ApiVersion);

    // The guard exists before the wait begins, so a stop during the wait aborts the request.
    // request is moved from here, which is why the log messages below use uri.
    RequestGuard guard{Engine::Http::Send(std::move(request))};
    co_await guard.Handle;
    // r refers into the response held by guard.Handle and relies on guard living to the end of the
    // routine.
    const Engine::HttpResponse& r = guard.Handle->Response();

    // Set ahead of the branches, so the status is recorded even when a callback receives the
    // result.
    if (responseData) responseData->StatusCode = r.Code;
    if (r.bConnectionError)
    {
        Engine::Log::Warning("Can't connect to the server: Error: " + r.Error + " uri = " + uri,
                             "ServerConnection");
        if (callback)
            callback(nullptr);
        else if (responseData)
            responseData->IsNetworkError = true;
    }
    else if (!IsHttpError(r))
    {
        if (callback)
            callback(&r.Body);
        else if (responseData)
            responseData->Data = r.Body;
    }
    else
    {
        Engine::Log::Warning(std::string(bPost ? "Post" : "Get") + " request error. Error: " + ErrorText(r),
                             "ServerConnection");
    }
}

Engine::Routine ServerConnection::Ping(std::function<void(bool)> callback)
{
    if (!callback) co_return;
    // Stays false when no probe address is configured, so the callback then gets false, after the
    // warning, without any request.
    bool ok = false;
    const std::string& url = FrameworkSettings::Get().PingUrl;
    if (!url.empty())
    {
        Engine::HttpRequest request;
        request.Method = Engine::HttpMethod::Head;
        request.Url = url;
        request.TimeoutSeconds = 3.0;
        RequestGuard guard{Engine::Http::Send(std::move(request))};
        co_await guard.Handle;
        const Engine::HttpResponse& r = guard.Handle->Response();
        ok = !r.bConnectionError && !IsHttpError(r);
    }
    if (!ok) Engine::Log::Warning("Some problem with connection.", "ServerConnection");
    callback(ok);
}

Engine::Routine ServerConnection::RetrieveToken()
{
    co_await Engine::Wait::NextFrame();
    // Both sides are local time. The zero time always counts as expired, and so does an expiry
    // equal to the current moment.
    if (Engine::Clock::Now() >= TokenEndTime)
    {
        Token.reset();
        TokenEndTime = Engine::DateTime::Zero();
    }
    const std::string& configured = FrameworkSettings::Get().ServerToken;
    // A non-empty configured token replaces the held one on each call, so a token installed by
    // other means lasts only while that setting is empty.
    if (!configured.empty()) SaveToken(configured);
}

void ServerConnection::SaveToken(std::string_view tokenBase64Str)
{
    // Clears both members, so a malformed new token also removes an earlier well-formed one.
    auto refuse = [this]
    {
        Token.reset();
        TokenEndTime = Engine::DateTime::Zero();
        Engine::Log::Warning("The server token is malformed and is not used", "ServerConnection");
    };
    const std::size_t dot1 = tokenBase64Str.find('.');
    // Passing npos on when there is no first dot avoids npos + 1, which would wrap to 0 and
    // restart the search. For "aaa.bbb.ccc" the dots are at 3 and 7, and the payload is the 3
    // characters from 4.
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : tokenBase64Str.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return refuse();
    auto payload = Base64::DecodeUrl(tokenBase64Str.substr(dot1 + 1, dot2 - dot1 - 1));
    if (!payload) return refuse();
    auto j = JsonRead::Parse(*payload);
    if (!j || !j->is_object() || !j->contains("exp")) return refuse();
    TokenPayload p;
    try
    {
        p.exp = JsonRead::Int64(*j, "exp");
    }
    catch (const RecordError&)
    {
        // An "exp" that cannot be read as an integer is handled like any other malformed token, so
        // the exception does not reach the caller.
        return refuse();
    }
    // Keep the seconds within the calendar's range before turning them into ticks.
    constexpr long long MinExp = -62'135'596'800LL, MaxExp = 253'402'300'799LL;
    // An oversized exp becomes the last second of the year 9999 instead of overflowing the
    // multiplication below.
    const long long exp = std::clamp(p.exp, MinExp, MaxExp);
    Token = std::string(tokenBase64Str);
    const Engine::DateTime utc{UnixEpochTicks + exp * Engine::TimeSpan::TicksPerSecond,
                               Engine::DateTimeKind::Utc};
    // Converted to local time because RetrieveToken compares it with Clock::Now().
    TokenEndTime = utc.ToLocalTime();
}

} // namespace Pelorin
