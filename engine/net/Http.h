// An HTTP client over libcurl's multi interface. Requests run in the background of the single main
// thread: the main loop calls Http::Poll() once per frame, and a request's handle reports done on a
// later poll. Routines wait on a handle with `co_await`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine
{

enum class HttpMethod
{
    Get,
    Post,
    Head,
    Put,
    Delete
};

struct HttpRequest
{
    HttpMethod Method = HttpMethod::Get;
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    double TimeoutSeconds = 10.0; ///< whole request, connecting included; 0 or less: none
    /// When set, the server certificate is checked against this PEM file alone (a local server's own
    /// certificate); otherwise the system's trust store is used.
    std::string TrustedCertificateFile;
};

struct HttpResponse
{
    long Code = 0;           ///< HTTP status, 0 when no answer
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    bool bConnectionError = false; ///< no answer: refused, unreachable, time-out, TLS failure
    bool bTimedOut = false;
    std::string Error;       ///< transport error text, empty on success
    std::string StatusLine;  ///< the answer's status line ("HTTP/1.1 404 Not Found"); empty when none
};

/// Shared state of one request. Done() turns true on the poll that finishes it.
class HttpOperation
{
public:
    bool Done() const { return bDone; }
    const HttpResponse& Response() const { return Result; }
    /// Cancels a running request; it completes at once (Done() is true on return) as a connection
    /// error with the text "Request aborted". Does nothing when already done.
    void Abort();

    // internal
    bool bDone = false;
    HttpResponse Result;
    void* Handle = nullptr;
};
using HttpHandle = std::shared_ptr<HttpOperation>;

namespace Http
{
/// Starts a request; never blocks. A malformed URL completes on the next poll as a connection error.
HttpHandle Send(HttpRequest request);
/// Advances every running request; called once per frame by the loop (tests may call it in a loop).
void Poll();
/// Number of requests still running.
int Pending();
/// Cancels every running request (quit, tests).
void AbortAll();
/// Aborts everything and releases libcurl (quit). A later Send starts it again.
void Shutdown();
} // namespace Http

} // namespace Engine
