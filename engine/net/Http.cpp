// HTTP over one libcurl multi handle, driven only from Http::Poll on the main thread.
//
// Each running request owns a Transfer: the easy handle, its header list, the copied body and the
// error buffer. The Transfer holds the caller's HttpHandle so a request the caller dropped still runs
// to its end and is released there. HttpOperation::Handle points back at its Transfer while running.
#include "engine/net/Http.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace Engine
{
namespace
{
struct Transfer
{
    CURL* Easy = nullptr;
    curl_slist* HeaderList = nullptr;
    HttpHandle Operation;
    std::string Url;
    const char* MethodName = "GET";
    char ErrorText[CURL_ERROR_SIZE] = {};
};

bool GCurlReady = false;
CURLM* GMulti = nullptr;
std::vector<Transfer*> GRunning;
/// Requests that failed before reaching curl; they complete on the next poll as promised by Send.
std::vector<Transfer*> GFailedEarly;

bool EnsureCurl()
{
    if (!GCurlReady)
    {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            Log::Error("HTTP: libcurl failed to initialise; requests will fail");
            return false;
        }
        GCurlReady = true;
    }
    if (!GMulti)
    {
        GMulti = curl_multi_init();
        if (!GMulti) Log::Error("HTTP: libcurl multi handle could not be created; requests will fail");
    }
    return GMulti != nullptr;
}

const char* MethodName(HttpMethod method)
{
    switch (method)
    {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Head:
        return "HEAD";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Delete:
        return "DELETE";
    }
    return "GET";
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->Operation->Result.Body.append(data, size * count);
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    HttpResponse& r = t->Operation->Result;
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/"))
    {
        // A new status line (after "100 Continue" or an intermediate answer) starts a new header set.
        r.Headers.clear();
        r.StatusLine = std::string(line);
    }
    else if (auto colon = line.find(':'); colon != std::string_view::npos)
    {
        r.Headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                               std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
}

void Release(Transfer* t)
{
    if (t->Easy)
    {
        if (GMulti) curl_multi_remove_handle(GMulti, t->Easy);
        curl_easy_cleanup(t->Easy);
    }
    curl_slist_free_all(t->HeaderList);
    t->Operation->Handle = nullptr;
    delete t;
}

/// Ends a transfer: fills the outcome, marks the operation done and frees everything curl held.
void Finish(Transfer* t, CURLcode code)
{
    HttpOperation& op = *t->Operation;
    HttpResponse& r = op.Result;
    if (t->Easy) curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &r.Code);
    if (code != CURLE_OK)
    {
        r.bConnectionError = true;
        r.bTimedOut = code == CURLE_OPERATION_TIMEDOUT;
        r.Error = t->ErrorText[0] ? std::string(t->ErrorText) : std::string(curl_easy_strerror(code));
        // A transfer cut short keeps no half answer: callers see "no answer" and nothing else.
        r.Code = 0;
        r.Body.clear();
        r.Headers.clear();
        r.StatusLine.clear();
        Log::Info(std::string("HTTP ") + t->MethodName + " " + t->Url + " failed: " + r.Error);
    }
    HttpHandle keep = t->Operation; // the operation outlives its transfer
    Release(t);
    keep->bDone = true;
}

void FailEarly(Transfer* t, const char* why)
{
    std::snprintf(t->ErrorText, sizeof(t->ErrorText), "%s", why);
    GFailedEarly.push_back(t);
}

bool ApplyOptions(Transfer* t, const HttpRequest& req)
{
    CURL* e = t->Easy;
    bool ok = true;
    auto set = [&](CURLoption opt, auto value) { ok = ok && curl_easy_setopt(e, opt, value) == CURLE_OK; };

    set(CURLOPT_URL, req.Url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(t));
    set(CURLOPT_ERRORBUFFER, t->ErrorText);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(t));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(t));
    set(CURLOPT_PROTOCOLS_STR, "http,https");

    if (req.TimeoutSeconds > 0.0)
    {
        double ms = std::ceil(req.TimeoutSeconds * 1000.0);
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(ms, 2147483647.0)));
    }

    switch (req.Method)
    {
    case HttpMethod::Get:
        set(CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Head:
        set(CURLOPT_NOBODY, 1L);
        break;
    case HttpMethod::Post:
        set(CURLOPT_POST, 1L);
        break;
    case HttpMethod::Put:
        set(CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case HttpMethod::Delete:
        set(CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    bool sendsBody = req.Method == HttpMethod::Post || req.Method == HttpMethod::Put ||
                     (req.Method == HttpMethod::Delete && !req.Body.empty());
    if (sendsBody)
    {
        // The size goes first: COPYPOSTFIELDS copies exactly that many bytes, so the body may hold zeros.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.Body.size()));
        set(CURLOPT_COPYPOSTFIELDS, req.Body.c_str());
    }

    bool hasContentType = false;
    for (const auto& [name, value] : req.Headers)
    {
        std::string line = name + ": " + value;
        if (value.empty()) line = name + ";"; // curl's spelling of a header sent with an empty value
        hasContentType = hasContentType || curl_strequal(name.c_str(), "Content-Type");
        curl_slist* next = curl_slist_append(t->HeaderList, line.c_str());
        if (!next) return false;
        t->HeaderList = next;
    }
    // No "Expect: 100-continue" round trip before a body, and no form content type the caller never
    // asked for: a request carries the caller's headers and curl's transport headers only.
    const char* suppressed[] = {"Expect:", hasContentType ? nullptr : "Content-Type:"};
    for (const char* line : suppressed)
    {
        if (!line || !sendsBody) continue;
        curl_slist* next = curl_slist_append(t->HeaderList, line);
        if (!next) return false;
        t->HeaderList = next;
    }
    if (t->HeaderList) set(CURLOPT_HTTPHEADER, t->HeaderList);

    if (!req.TrustedCertificateFile.empty())
    {
        // That certificate alone is trusted: no system folder of authorities next to it.
        set(CURLOPT_CAINFO, req.TrustedCertificateFile.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    return ok;
}
} // namespace

void HttpOperation::Abort()
{
    if (bDone || !Handle) return;
    auto* t = static_cast<Transfer*>(Handle);
    std::erase(GRunning, t);
    std::erase(GFailedEarly, t);
    std::snprintf(t->ErrorText, sizeof(t->ErrorText), "%s", "Request aborted");
    Finish(t, CURLE_ABORTED_BY_CALLBACK);
}

namespace Http
{
HttpHandle Send(HttpRequest request)
{
    auto op = std::make_shared<HttpOperation>();
    auto* t = new Transfer;
    t->Operation = op;
    t->Url = request.Url;
    t->MethodName = MethodName(request.Method);
    op->Handle = t;

    if (!EnsureCurl())
    {
        FailEarly(t, "HTTP client unavailable");
        return op;
    }
    t->Easy = curl_easy_init();
    if (!t->Easy)
    {
        FailEarly(t, "Could not create a request");
        return op;
    }
    if (!ApplyOptions(t, request))
    {
        curl_easy_cleanup(t->Easy);
        t->Easy = nullptr;
        FailEarly(t, "Request options rejected (unsupported URL or out of memory)");
        return op;
    }
    if (curl_multi_add_handle(GMulti, t->Easy) != CURLM_OK)
    {
        curl_easy_cleanup(t->Easy);
        t->Easy = nullptr;
        FailEarly(t, "Request could not be started");
        return op;
    }
    GRunning.push_back(t);
    return op;
}

void Poll()
{
    if (!GFailedEarly.empty())
    {
        std::vector<Transfer*> failed;
        failed.swap(GFailedEarly);
        for (Transfer* t : failed)
            Finish(t, CURLE_FAILED_INIT);
    }
    if (!GMulti || GRunning.empty()) return;

    int stillRunning = 0;
    CURLMcode mc = curl_multi_perform(GMulti, &stillRunning);
    if (mc != CURLM_OK) Log::Warning(std::string("HTTP: curl_multi_perform: ") + curl_multi_strerror(mc));

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(GMulti, &queued))
    {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        auto* t = reinterpret_cast<Transfer*>(priv);
        CURLcode code = msg->data.result; // read before the handle is released
        if (!t) continue;
        std::erase(GRunning, t);
        Finish(t, code);
    }
}

int Pending()
{
    return static_cast<int>(GRunning.size() + GFailedEarly.size());
}

void AbortAll()
{
    // Aborting releases the transfer, so work on a copy of the list.
    std::vector<Transfer*> all = GRunning;
    all.insert(all.end(), GFailedEarly.begin(), GFailedEarly.end());
    for (Transfer* t : all)
    {
        HttpHandle keep = t->Operation;
        keep->Abort();
    }
}

void Shutdown()
{
    AbortAll();
    if (GMulti)
    {
        curl_multi_cleanup(GMulti);
        GMulti = nullptr;
    }
    if (GCurlReady)
    {
        curl_global_cleanup();
        GCurlReady = false;
    }
}
} // namespace Http

} // namespace Engine
