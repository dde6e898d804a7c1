/*
 * Runs the HTTP client against small servers on this machine and checks what reaches the server
 * and what comes back to the caller. A test sends a request, gets a handle, and polls until the
 * handle is done, since the client reports results from Poll or from an abort. The server answers
 * on its own threads and records each complete request before replying, so once a reply has
 * arrived the request can be inspected without further waiting. The HTTPS tests put a TLS front
 * before the same server.
 */
#include "engine/net/Http.h"

#include "engine/core/Log.h"
#include "engine/net/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Engine::HttpHandle;
using Engine::HttpMethod;
using Engine::HttpResponse;
namespace Log = Engine::Log;

namespace
{
/// Polls like the main loop until `h` is done; gives up after `seconds`.
bool Wait(const HttpHandle& h, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!h->Done() && std::chrono::steady_clock::now() < end)
    {
        // Poll takes no handle, so waiting for one request also drives the others. The short sleep
        // leaves the server threads time to run.
        Engine::Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks again rather than returning false at the deadline, so a request finished by the last
    // poll still counts.
    return h->Done();
}

// Header names compare without regard to case. The first match wins, and a missing header reads as
// an empty string.
std::string HeaderOf(const HttpResponse& r, std::string_view name)
{
    for (auto& [n, v] : r.Headers)
        if (TestNet::SameText(n, name)) return v;
    return {};
}

// Called on server threads, several at a time, so it reads nothing but its argument. The method
// goes into the body to let a test see which one arrived.
TestNet::Reply ByPath(const TestNet::Request& req)
{
    if (req.Target == "/missing") return TestNet::Reply(404, "no such page");
    if (req.Target == "/broken") return TestNet::Reply(500, "server fault");
    return TestNet::Reply(200, "hello " + req.Method, {{"X-Answer", "forty two"}});
}

Engine::HttpRequest Request(HttpMethod method, std::string url, std::string body = {})
{
    Engine::HttpRequest r;
    r.Method = method;
    r.Url = std::move(url);
    r.Body = std::move(body);
    return r;
}

Engine::HttpRequest Get(std::string url)
{
    return Request(HttpMethod::Get, std::move(url));
}

// Clears the log before each test and shuts the client down after it. TearDown runs once the test
// body's locals are gone, so a request left over from a failed ASSERT is dropped here, after its
// server has stopped, instead of leaking into the next test.
class Http : public ::testing::Test
{
protected:
    void SetUp() override { Log::ClearCapture(); }
    void TearDown() override
    {
        Engine::Http::Shutdown();
        EXPECT_EQ(Engine::Http::Pending(), 0);
    }
};
using Https = Http;
} // namespace

TEST_F(Http, StatusCodesBodiesAndHeadersReachTheCaller)
{
    TestNet::HttpServer server(ByPath);
    ASSERT_TRUE(server.Running());
    // Three at once: they run side by side and each keeps its own answer.
    HttpHandle ok = Engine::Http::Send(Get(server.Url("/page")));
    HttpHandle missing = Engine::Http::Send(Get(server.Url("/missing")));
    HttpHandle broken = Engine::Http::Send(Get(server.Url("/broken")));
    // No Poll has run since Send, so the request cannot be done yet, however fast the server is.
    EXPECT_FALSE(ok->Done());
    EXPECT_EQ(Engine::Http::Pending(), 3);
    ASSERT_TRUE(Wait(ok) && Wait(missing) && Wait(broken));
    EXPECT_EQ(Engine::Http::Pending(), 0);

    EXPECT_EQ(ok->Response().Code, 200);
    EXPECT_EQ(ok->Response().Body, "hello GET");
    // The server sends "X-Answer"; the lower-case lookup works because names are matched in any
    // case.
    EXPECT_EQ(HeaderOf(ok->Response(), "x-answer"), "forty two");
    EXPECT_EQ(ok->Response().StatusLine, "HTTP/1.1 200 OK");

    // An error status is an answer, not a transport failure.
    EXPECT_EQ(missing->Response().Code, 404);
    EXPECT_EQ(missing->Response().Body, "no such page");
    EXPECT_EQ(missing->Response().StatusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(broken->Response().Code, 500);
    EXPECT_EQ(broken->Response().Body, "server fault");
    for (const HttpHandle& h : {ok, missing, broken})
    {
        EXPECT_FALSE(h->Response().bConnectionError);
        EXPECT_FALSE(h->Response().bTimedOut);
        EXPECT_EQ(h->Response().Error, "");
    }
}

TEST_F(Http, MethodsHeadersAndBodiesReachTheServer)
{
    TestNet::HttpServer server(ByPath);
    ASSERT_TRUE(server.Running());
    // The length is 7 for the JSON, 1 for the zero byte and 4 for "tail". Without it the string
    // would end at the zero byte, after 7 characters.
    const std::string body("{\"a\":1}\0tail", 12); // the size, not a terminator, ends a body
    Engine::HttpRequest postRequest = Request(HttpMethod::Post, server.Url("/api/users?x=1"), body);
    postRequest.Headers = {
        {"api-version", "3"}, {"Authorization", "Bearer abc.def"}, {"Content-Type", "application/json"}};
    HttpHandle post = Engine::Http::Send(postRequest);
    ASSERT_TRUE(Wait(post));
    EXPECT_EQ(post->Response().Body, "hello POST");
    // A copy taken under the server's lock, so it stays valid and unchanged while later requests
    // come in.
    auto req = server.LastRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Method, "POST");
    EXPECT_EQ(req->Target, "/api/users?x=1");
    EXPECT_EQ(req->Header("api-version"), "3");
    EXPECT_EQ(req->Header("Authorization"), "Bearer abc.def");
    EXPECT_EQ(req->Header("Content-Type"), "application/json");
    EXPECT_EQ(req->Body, body);
    // The body was sent without first asking the server for a "100 Continue".
    EXPECT_FALSE(req->HasHeader("Expect"));

    // A body without a declared type goes out untyped, not as a form.
    HttpHandle put = Engine::Http::Send(Request(HttpMethod::Put, server.Url("/item"), "v=2"));
    ASSERT_TRUE(Wait(put));
    req = server.LastRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->Method, "PUT");
    EXPECT_EQ(req->Body, "v=2");
    EXPECT_FALSE(req->HasHeader("Content-Type"));

    HttpHandle del = Engine::Http::Send(Request(HttpMethod::Delete, server.Url("/item")));
    ASSERT_TRUE(Wait(del));
    EXPECT_EQ(del->Response().Code, 200);
    EXPECT_EQ(server.LastRequest()->Method, "DELETE");

    Engine::HttpRequest getRequest = Get(server.Url("/plain"));
    // A header with an empty value must still be sent, not treated as a header to leave out.
    getRequest.Headers = {{"X-Empty", ""}};
    HttpHandle get = Engine::Http::Send(getRequest);
    ASSERT_TRUE(Wait(get));
    req = server.LastRequest();
    EXPECT_EQ(req->Method, "GET");
    // HasHeader is needed here because Header returns an empty string for an absent header too.
    EXPECT_TRUE(req->HasHeader("X-Empty"));
    EXPECT_EQ(req->Body, "");
}

TEST_F(Http, HeadGetsHeadersWithoutBody)
{
    // For HEAD the server still announces the length of this 10-character body but leaves the body
    // out. The client must finish without waiting for those 10 bytes.
    TestNet::HttpServer server([](const TestNet::Request&) { return TestNet::Reply(200, "0123456789"); });
    HttpHandle h = Engine::Http::Send(Request(HttpMethod::Head, server.Url()));
    ASSERT_TRUE(Wait(h));
    EXPECT_EQ(server.LastRequest()->Method, "HEAD");
    EXPECT_EQ(h->Response().Code, 200);
    EXPECT_EQ(HeaderOf(h->Response(), "Content-Length"), "10");
    EXPECT_EQ(h->Response().Body, "");
    EXPECT_FALSE(h->Response().bConnectionError);
}

TEST_F(Http, TimeOutAgainstAServerThatNeverAnswers)
{
    TestNet::HttpServer server([](const TestNet::Request&) { return TestNet::Reply::NeverAnswer(); });
    Engine::HttpRequest slow = Get(server.Url("/slow"));
    // Far below the 10 s that Wait allows, so it is the request's own limit that ends it.
    slow.TimeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    HttpHandle h = Engine::Http::Send(slow);
    ASSERT_TRUE(Wait(h, 10.0));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound sits 0.05 s under the limit to allow for timer rounding; the upper one
    // leaves room for a busy machine.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 5.0);
    // The request did arrive, so the time ran out waiting for the answer and not while connecting.
    EXPECT_EQ(server.Requests().size(), 1u);
    const HttpResponse& r = h->Response();
    EXPECT_TRUE(r.bTimedOut);
    // A time-out sets both flags, so code that treats it differently has to look at bTimedOut and
    // not at bConnectionError alone.
    EXPECT_TRUE(r.bConnectionError);
    EXPECT_EQ(r.Code, 0);
    EXPECT_FALSE(r.Error.empty());
}

TEST_F(Http, RefusedConnectionIsAConnectionErrorAndHeadersStayOutOfTheLog)
{
    // The port was bound and released again, so a connection to it is refused. UnusedPort returns
    // 0 when it finds none.
    const int port = TestNet::UnusedPort();
    ASSERT_GT(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/me";
    Engine::HttpRequest request = Get(url);
    request.Headers = {{"Authorization", "Bearer secret-token-123"}};
    HttpHandle h = Engine::Http::Send(request);
    ASSERT_TRUE(Wait(h));
    const HttpResponse& r = h->Response();
    EXPECT_TRUE(r.bConnectionError);
    EXPECT_FALSE(r.bTimedOut);
    EXPECT_EQ(r.Code, 0);
    EXPECT_FALSE(r.Error.empty());
    // The failure is logged once with its URL, while the value of the Authorization header must
    // not appear anywhere in the log.
    EXPECT_EQ(Log::CountContaining(url), 1u);
    EXPECT_EQ(Log::CountContaining("secret-token"), 0u);
}

TEST_F(Http, MalformedUrlCompletesOnTheNextPoll)
{
    HttpHandle h = Engine::Http::Send(Get("not a url at all"));
    HttpHandle empty = Engine::Http::Send(Get(""));
    // Even a request that cannot start is not done on return from Send. The failure shows up at
    // the next Poll, so callers handle it like any other result.
    EXPECT_FALSE(h->Done());
    EXPECT_FALSE(empty->Done());
    Engine::Http::Poll();
    ASSERT_TRUE(h->Done());
    ASSERT_TRUE(empty->Done());
    EXPECT_TRUE(h->Response().bConnectionError);
    EXPECT_TRUE(empty->Response().bConnectionError);
    EXPECT_EQ(h->Response().Code, 0);
}

TEST_F(Http, AbortEndsOneRequestAtOnceAndAbortAllTheRest)
{
    TestNet::HttpServer server([](const TestNet::Request&) { return TestNet::Reply::NeverAnswer(); });
    HttpHandle a = Engine::Http::Send(Get(server.Url("/a")));
    HttpHandle b = Engine::Http::Send(Get(server.Url("/b")));
    HttpHandle c = Engine::Http::Send(Get(server.Url("/c")));
    // Gives the three requests a chance to get under way. The outcome does not depend on how far
    // they get, as the server never answers.
    for (int i = 0; i < 50; ++i)
        Engine::Http::Poll();

    a->Abort();
    // Done right after Abort, with no Poll in between.
    EXPECT_TRUE(a->Done());
    EXPECT_TRUE(a->Response().bConnectionError);
    EXPECT_FALSE(a->Response().bTimedOut);
    EXPECT_EQ(a->Response().Error, "Request aborted");
    // Only the aborted request leaves the count; b and c are still running.
    EXPECT_EQ(Engine::Http::Pending(), 2);
    a->Abort(); // a second abort of a finished request changes nothing
    EXPECT_EQ(a->Response().Error, "Request aborted");

    Engine::Http::AbortAll();
    EXPECT_EQ(Engine::Http::Pending(), 0);
    EXPECT_TRUE(b->Done() && c->Done());
    EXPECT_TRUE(b->Response().bConnectionError && c->Response().bConnectionError);
    Engine::Http::Poll(); // nothing left to report; must not touch the finished requests
    EXPECT_EQ(c->Response().Error, "Request aborted");
}

TEST_F(Http, RequestRunsToItsEndWhenTheCallerDropsItsHandle)
{
    TestNet::HttpServer server;
    // The returned handle is destroyed at the end of this statement, so the client itself must
    // keep the request alive.
    Engine::Http::Send(Request(HttpMethod::Post, server.Url("/event"), "fired"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Wait needs a handle and there is none, so this loop watches the pending count instead.
    while (Engine::Http::Pending() > 0 && std::chrono::steady_clock::now() < end)
    {
        Engine::Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Engine::Http::Pending(), 0);
    // A failed request would also bring the pending count to 0, so only the server's record proves
    // delivery.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Body, "fired");
}

// Https is another name for the Http fixture: the same set-up and clean-up, but a separate suite
// name to filter by.
TEST_F(Https, TrustedCertificateIsAcceptedAndRequestsPassThrough)
{
    TestNet::Certificate cert;
    ASSERT_TRUE(cert.Ok()) << "the openssl command could not make a certificate";
    TestNet::HttpServer server(ByPath);
    // Declared after the certificate and the server, so it is destroyed first and ends before the
    // server it forwards to and the files it was given go away.
    TestNet::TlsFront front(cert, server.Port());
    ASSERT_TRUE(front.Running()) << "python3 could not start the TLS front";

    Engine::HttpRequest save = Request(HttpMethod::Post, front.Url("/api/save"), "{}");
    save.Headers = {{"api-version", "1"}};
    // Trust is set per request, which is why the second request below has to name the file again.
    save.TrustedCertificateFile = cert.CertFile();
    HttpHandle h = Engine::Http::Send(save);
    ASSERT_TRUE(Wait(h));
    EXPECT_FALSE(h->Response().bConnectionError) << h->Response().Error;
    EXPECT_EQ(h->Response().Code, 200);
    EXPECT_EQ(h->Response().Body, "hello POST");
    ASSERT_TRUE(server.LastRequest());
    // The front passes decrypted bytes on unchanged, so headers and body can be checked on the
    // plain server behind it.
    EXPECT_EQ(server.LastRequest()->Header("api-version"), "1");
    EXPECT_EQ(server.LastRequest()->Body, "{}");

    Engine::HttpRequest lost = Get(front.Url("/missing"));
    lost.TrustedCertificateFile = cert.CertFile();
    HttpHandle missing = Engine::Http::Send(lost);
    ASSERT_TRUE(Wait(missing));
    EXPECT_EQ(missing->Response().Code, 404);
}

TEST_F(Https, CertificateNotTrustedOrForAnotherHostFails)
{
    TestNet::Certificate cert;
    TestNet::Certificate stranger;
    // Made the same way as the others, but valid only for a host name that is not the address the
    // client connects to.
    TestNet::Certificate otherHost("DNS:other-host.test");
    ASSERT_TRUE(cert.Ok() && stranger.Ok() && otherHost.Ok());
    TestNet::HttpServer server;
    TestNet::TlsFront front(cert, server.Port());
    // Both fronts forward to the same server, so one check at the end covers all four requests.
    TestNet::TlsFront wrongName(otherHost, server.Port());
    ASSERT_TRUE(front.Running() && wrongName.Running());

    auto trusting = [](std::string url, std::string certFile)
    {
        Engine::HttpRequest r = Get(std::move(url));
        r.TrustedCertificateFile = std::move(certFile);
        return Engine::Http::Send(r);
    };
    // The system's authorities do not know a self-signed certificate.
    HttpHandle system = Engine::Http::Send(Get(front.Url()));
    // Trusting one certificate does not trust another.
    HttpHandle otherCert = trusting(front.Url(), stranger.CertFile());
    // A trusted certificate that names another host is refused too.
    HttpHandle nameMismatch = trusting(wrongName.Url(), otherHost.CertFile());
    // A trust file that does not exist ends in an ordinary connection error with a message, not in
    // a request that hangs.
    HttpHandle noFile = trusting(front.Url(), "/nonexistent/cert.pem");
    for (const HttpHandle& h : {system, otherCert, nameMismatch, noFile})
    {
        ASSERT_TRUE(Wait(h));
        EXPECT_TRUE(h->Response().bConnectionError);
        EXPECT_FALSE(h->Response().bTimedOut);
        // No HTTP answer was ever received, so the code stays 0 and Error is where the cause is
        // found.
        EXPECT_EQ(h->Response().Code, 0);
        EXPECT_FALSE(h->Response().Error.empty());
    }
    // The client gives up during the TLS handshake, before it sends the request, so nothing may
    // have reached the server.
    EXPECT_TRUE(server.Requests().empty());
}
