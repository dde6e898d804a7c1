/*
 * Runs the server connection's request routines against a real HTTP server inside the test
 * process, then checks both what the server received and what the caller got back. The fixture
 * points the global settings at that server before it creates the connection and restores them
 * afterwards, since they outlive a single test. Run drives a routine to its end by polling HTTP
 * and stepping the world in turn. Results arrive either through a callback or in a shared
 * ResponseData, and the tests cover both. Two tests at the end stand apart from the fixture: one
 * loads settings from a file and the environment, the other checks the basic cloud service.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "FrameworkTestSupport.h"
#include "engine/net/Http.h"
#include "engine/net/TestHttpServer.h"
#include "framework/core/Base64.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/net/ServerConnection.h"

namespace P = Pelorin;
using Engine::GameObject;
using Conn = P::ServerConnection;

namespace
{
// Turns standard Base64 into the URL form used in web tokens: '+' becomes '-', '/' becomes '_',
// and the padding is removed. For example, the single byte "A" encodes to "QQ==" and comes out as
// "QQ".
std::string B64Url(std::string_view bytes)
{
    std::string s = P::Base64::Encode(bytes);
    for (char& c : s)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    // The empty check has to come first, because back() on an empty string is undefined.
    while (!s.empty() && s.back() == '=')
        s.pop_back();
    return s;
}

/// A token of the usual three parts whose payload expires at `exp`.
std::string MakeToken(long long exp)
{
    // The first and last parts are fixed text and the payload alone varies, so the last part is
    // not a signature computed for it. The first part is 36 characters long, which puts the
    // payload at index 37 after the dot; the log check in the POST test relies on that offset.
    return "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." +
           B64Url(R"({"sub":"player","exp":)" + std::to_string(exp) + "}") +
           ".SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c";
}

/// A response handler that remembers what it was given.
struct Outcome
{
    // Calls separates "never called" from "called with null", two results that the connection uses
    // for different failures.
    int Calls = 0;
    bool bNull = false;
    std::string Text;
    Conn::RequestResultCallback Callback()
    {
        // The lambda holds a pointer to this Outcome, so the Outcome must outlive the routine that
        // receives the callback. The tests ensure this by declaring it before the call to Run.
        return [this](const std::string* r)
        {
            ++Calls;
            bNull = r == nullptr;
            if (r) Text = *r;
        };
    }
};

class ServerConnection : public PelorinTest::WorldTest
{
protected:
    P::FrameworkSettings Saved;
    Conn* C = nullptr;
    // The server is a member, so it is already listening when SetUp asks for its addresses. Three
    // targets imitate failures: a 404, a request that is never answered and a 500. Anything else
    // gets a 200 that echoes method and target, which lets a test see exactly which address was
    // called.
    TestNet::HttpServer Server{[](const TestNet::Request& r)
                               {
                                   if (r.Target == "/api/missing") return TestNet::Reply(404, "nope");
                                   if (r.Target == "/api/slow") return TestNet::Reply::NeverAnswer();
                                   if (r.Target == "/broken") return TestNet::Reply(500, "down");
                                   return TestNet::Reply(200, "answer to " + r.Method + " " + r.Target);
                               }};

    void SetUp() override
    {
        WorldTest::SetUp();
        // The settings must be saved before Set replaces them, or TearDown would restore the
        // test's own values.
        Saved = P::FrameworkSettings::Get();
        P::FrameworkSettings s;
        s.ReleaseServerUrl = Server.Url("/api/");
        s.DevelopmentServerUrl = Server.Url("/dev/api/");
        s.PingUrl = Server.Url("/");
        P::FrameworkSettings::Set(s);
        // The connection is created after the settings are in place, so addresses it takes from
        // them at creation already lead to the test server.
        C = GameObject::Create("Server")->AddComponent<Conn>();
        C->ServerType = Conn::EServerType::RELEASE;
    }
    void TearDown() override
    {
        // Requests still in flight are dropped first, while the world and the test server they
        // refer to still exist.
        Engine::Http::AbortAll();
        WorldTest::TearDown();
        P::FrameworkSettings::Set(Saved);
    }
    static void SetToken(const std::string& token)
    {
        // Changes a copy and writes it back, so the server addresses from SetUp stay as they are.
        P::FrameworkSettings s = P::FrameworkSettings::Get();
        s.ServerToken = token;
        P::FrameworkSettings::Set(s);
    }
    /// Runs `routine` on the connection's object until it ends (at most 10 s).
    void Run(Engine::Routine routine)
    {
        const Engine::RoutineHandle h = C->StartRoutine(std::move(routine));
        // The limit uses real time because the replies come over a real socket; the world's
        // simulated time moves with Step and says nothing about how long the network takes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Engine::World::Get().IsRoutineRunning(h) && std::chrono::steady_clock::now() < end)
        {
            // Polling comes before stepping, so a reply that has just arrived can be seen by the
            // routine in the same turn.
            Engine::Http::Poll();
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion ends just this helper, not the test that called it, so the test's
        // later checks still run after a timeout.
        ASSERT_FALSE(Engine::World::Get().IsRoutineRunning(h)) << "the request routine did not end";
    }
    static bool LogMentions(const std::string& text)
    {
        for (const auto& e : Engine::Log::Captured())
            if (e.Message.find(text) != std::string::npos) return true;
        return false;
    }
};
} // namespace

TEST_F(ServerConnection, OfflineDropsEveryRequest)
{
    // With no server address the routine must end without a callback, a status code or any
    // traffic. Both requests share one data object, so its StatusCode of 0 covers the GET and the
    // POST.
    C->ServerType = Conn::EServerType::OFFLINE;
    EXPECT_EQ(C->SERVER_URL(), "");
    Outcome o;
    auto data = std::make_shared<Conn::ResponseData>();
    Run(C->GetRequest("users", "1", false, o.Callback(), data));
    Run(C->PostRequest("users", "1", "{}", false, nullptr, data));
    EXPECT_EQ(o.Calls, 0);
    EXPECT_EQ(data->StatusCode, 0);
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(ServerConnection, GetGoesToTheChosenServerWithTheApiVersion)
{
    Outcome o;
    auto data = std::make_shared<Conn::ResponseData>();
    Run(C->GetRequest("users", "2.1", false, o.Callback(), data));
    ASSERT_EQ(o.Calls, 1);
    EXPECT_EQ(o.Text, "answer to GET /api/users");
    EXPECT_EQ(data->StatusCode, 200);
    EXPECT_TRUE(data->Data.empty()) << "with a callback the text goes to the callback";
    ASSERT_TRUE(Server.LastRequest());
    EXPECT_EQ(Server.LastRequest()->Header("api-version"), "2.1");
    EXPECT_FALSE(Server.LastRequest()->HasHeader("Authorization"));

    // The same connection switches servers between requests, so the address is chosen per request.
    // Without a callback the reply text is stored in the data object instead.
    C->ServerType = Conn::EServerType::DEVELOPMENT;
    Run(C->GetRequest("users", "1", false, nullptr, data));
    EXPECT_EQ(data->Data, "answer to GET /dev/api/users");
    EXPECT_TRUE(data->DataReceived());
}

TEST_F(ServerConnection, ErrorStatusIsOnlyAStatusCodeAndAWarning)
{
    Outcome o;
    auto data = std::make_shared<Conn::ResponseData>();
    Run(C->GetRequest("missing", "1", false, o.Callback(), data));
    // An HTTP error leaves the callback uncalled, whereas a failed connection calls it with null.
    // Callers that wait for the callback alone therefore get no signal on a 404 and have to look
    // at StatusCode.
    EXPECT_EQ(o.Calls, 0);
    EXPECT_EQ(data->StatusCode, 404);
    EXPECT_FALSE(data->IsNetworkError);
    EXPECT_TRUE(data->Data.empty());
    EXPECT_EQ(Engine::Log::CountContaining("Get request error. Error: "), 1u);

    Run(C->PostRequest("missing", "1", "{}", false, o.Callback(), data));
    EXPECT_EQ(Engine::Log::CountContaining("Post request error. Error: "), 1u);
    EXPECT_EQ(o.Calls, 0);
}

TEST_F(ServerConnection, UnreachableServerReachesTheCallerAsNone)
{
    P::FrameworkSettings s = P::FrameworkSettings::Get();
    // A port with no listener makes the connection fail at once. This replaces the address on the
    // connection itself, not in the settings.
    C->RELEASE_SERVER_URL = "http://127.0.0.1:" + std::to_string(TestNet::UnusedPort()) + "/api/";
    Outcome o;
    Run(C->GetRequest("users", "1", false, o.Callback(), nullptr));
    EXPECT_EQ(o.Calls, 1);
    EXPECT_TRUE(o.bNull);
    EXPECT_EQ(Engine::Log::CountContaining("Can't connect to the server: Error: "), 1u);
    EXPECT_EQ(Engine::Log::CountContaining(" uri = users"), 1u);

    // Without a callback, the failure has to be visible in the data object through its network
    // error flag.
    auto data = std::make_shared<Conn::ResponseData>();
    Run(C->GetRequest("users", "1", false, nullptr, data));
    EXPECT_TRUE(data->IsNetworkError);
    EXPECT_FALSE(data->DataReceived());
    EXPECT_EQ(data->ToString(), "IsNetworkError: True, Data: ");
}

TEST_F(ServerConnection, SlowServerTimesOutAsAConnectionError)
{
    // The timeout is 1 second and the server never answers. The 5-second bound below leaves room
    // for a slow machine, yet stays under the 10 seconds after which Run itself gives up.
    C->REQUEST_TIMEOUT = 1;
    auto data = std::make_shared<Conn::ResponseData>();
    const auto start = std::chrono::steady_clock::now();
    Run(C->GetRequest("slow", "1", false, nullptr, data));
    EXPECT_TRUE(data->IsNetworkError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ServerConnection, PostCarriesJsonAndTheTokenOnlyWithABodyAndOnlyOverHttps)
{
    const std::string token = MakeToken(4102444800); // 2100-01-01
    SetToken(token);
    const std::string bearer = "Bearer " + token;
    // Comparisons of the header never print it: a failure message must not carry the credential.
    auto authorization = [&] { return Server.LastRequest()->Header("Authorization"); };

    TestNet::Certificate cert;
    ASSERT_TRUE(cert.Ok()) << "openssl could not make a certificate";
    // The test server speaks plain HTTP, so a TLS front with its own certificate forwards to it.
    // Requests made over https are therefore still recorded by Server and can be inspected there.
    TestNet::TlsFront front(cert, Server.Port());
    ASSERT_TRUE(front.Running()) << "python3 could not start the TLS front";
    C->ServerType = Conn::EServerType::LOCAL;
    C->LOCAL_SERVER_URL = front.Url("/api/");
    P::FrameworkSettings s = P::FrameworkSettings::Get();
    s.LocalServerCertificate = cert.CertFile();
    P::FrameworkSettings::Set(s);

    // A missing body is different from an empty JSON object: neither the content type nor the
    // token is sent, although the token was asked for. This must run before the other requests,
    // because Token would be filled after them.
    Run(C->PostRequest("save", "1", std::nullopt, true, nullptr, nullptr));
    ASSERT_TRUE(Server.LastRequest());
    EXPECT_EQ(Server.LastRequest()->Method, "POST");
    EXPECT_EQ(Server.LastRequest()->Body, "");
    EXPECT_FALSE(Server.LastRequest()->HasHeader("Content-Type"));
    EXPECT_FALSE(Server.LastRequest()->HasHeader("Authorization"));
    EXPECT_FALSE(C->Token.has_value()) << "no token was even fetched";

    // The body contains a non-ASCII letter, so the comparison also shows that its bytes reach the
    // server unchanged.
    Run(C->PostRequest("save", "1", R"({"a":"ж"})", true, nullptr, nullptr));
    EXPECT_EQ(Server.LastRequest()->Body, R"({"a":"ж"})");
    EXPECT_EQ(Server.LastRequest()->Header("Content-Type"), "application/json");
    EXPECT_TRUE(authorization() == bearer) << "the POST carries the configured token";

    Run(C->GetRequest("me", "1", true, nullptr, nullptr));
    EXPECT_TRUE(authorization() == bearer) << "the GET carries the configured token";

    // Plain http: the token stays home, and so does the request that needs it.
    C->ServerType = Conn::EServerType::RELEASE;
    // The count is taken just before the two refused calls, so an equal count afterwards proves
    // that neither was sent. The two refusals together produce a single log message.
    const std::size_t sent = Server.Requests().size();
    Run(C->GetRequest("me", "1", true, nullptr, nullptr));
    Run(C->PostRequest("save", "1", "{}", true, nullptr, nullptr));
    EXPECT_EQ(Server.Requests().size(), sent);
    EXPECT_EQ(
        Logged("[ERROR] The server address is not https://; requests that carry the token are not sent"), 1u);
    // Index 37 is the first character after the first dot, so this looks for 20 characters of the
    // payload, the part that differs between tokens.
    EXPECT_FALSE(LogMentions(token.substr(37, 20))) << "the token never reaches the log";
}

TEST_F(ServerConnection, WithoutATokenToSendNothingIsSent)
{
    // An empty token is treated like a missing one: a request that needs it is not sent at all,
    // rather than sent without authorization, and the callback stays silent.
    SetToken("");
    Outcome o;
    Run(C->GetRequest("me", "1", true, o.Callback(), nullptr));
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_EQ(o.Calls, 0);

    // A token that does not have the expected form is refused too. The log names the problem but
    // must not repeat the token's text.
    SetToken("not-a-token");
    Run(C->GetRequest("me", "1", true, o.Callback(), nullptr));
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_EQ(Logged("The server token is malformed and is not used"), 1u);
    EXPECT_FALSE(LogMentions("not-a-token"));
}

TEST_F(ServerConnection, TokenExpiryComesFromItsPayload)
{
    C->SaveToken(MakeToken(1709802359)); // 2024-03-07 09:05:59 UTC
    ASSERT_TRUE(C->Token.has_value());
    EXPECT_EQ(C->TokenEndTime, PelorinTest::At(2024, 3, 7, 9, 5, 59));
    EXPECT_EQ(C->TokenEndTime.Kind, Engine::DateTimeKind::Local);

    // The payload holds UTC seconds while TokenEndTime is local, so the same number read at an
    // offset of +3 hours moves from 09:05:59 to 12:05:59.
    Engine::Clock::SetLocalOffset(Engine::TimeSpan::FromHours(3));
    C->SaveToken(MakeToken(1709802359));
    EXPECT_EQ(C->TokenEndTime, PelorinTest::At(2024, 3, 7, 12, 5, 59)) << "expiry in local time";

    // The four cases are too few parts, a payload that is not Base64, a payload without an expiry,
    // and an expiry that is not a number. The first follows a valid token, so it also shows that a
    // bad one clears what was stored.
    for (const char* bad : {"a.b", "a.%%%.c", "a.e30.c" /* {} */, "a.eyJleHAiOiJ4In0.c" /* {"exp":"x"} */})
    {
        C->SaveToken(bad);
        EXPECT_FALSE(C->Token.has_value()) << bad;
        EXPECT_EQ(C->TokenEndTime, Engine::DateTime::Zero()) << bad;
    }
    // This many seconds is more than 31 million years, far outside any ordinary date range, so
    // converting it needs a limit. The token itself must still be accepted.
    C->SaveToken(MakeToken(999999999999999LL));
    EXPECT_TRUE(C->Token.has_value()) << "an absurd expiry is clamped, not overflowed";
}

TEST_F(ServerConnection, RetrieveTokenForgetsAnExpiredToken)
{
    // The configured token is emptied so that RetrieveToken has nothing to put in place of the
    // expired one; otherwise Token could be filled again and the check would prove nothing.
    SetToken("");
    C->SaveToken(MakeToken(1709802000)); // expired 59 s before the test clock
    ASSERT_TRUE(C->Token.has_value());
    Run(C->RetrieveToken());
    EXPECT_FALSE(C->Token.has_value());
    EXPECT_EQ(C->TokenEndTime, Engine::DateTime::Zero());

    // This expiry lies roughly 27 hours after the test clock, so the token is kept.
    SetToken(MakeToken(1709902000));
    Run(C->RetrieveToken());
    EXPECT_TRUE(C->Token.has_value());
}

TEST_F(ServerConnection, PingAnswersWhetherTheProbeAddressReplies)
{
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    Run(Conn::Ping(record));
    ASSERT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Server.LastRequest()->Method, "HEAD");

    P::FrameworkSettings s = P::FrameworkSettings::Get();
    // Two kinds of failure follow: an address where nothing listens, and a server that replies
    // with status 500. Both must report false and log the same message, so a reply alone does not
    // count as success.
    s.PingUrl = "http://127.0.0.1:" + std::to_string(TestNet::UnusedPort()) + "/";
    P::FrameworkSettings::Set(s);
    Run(Conn::Ping(record));
    s.PingUrl = Server.Url("/broken");
    P::FrameworkSettings::Set(s);
    Run(Conn::Ping(record));
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Logged("Some problem with connection."), 2u);

    // Without a callback there is nobody to tell the answer to, so no probe is sent and the
    // request count stays the same.
    const std::size_t before = Server.Requests().size();
    Run(Conn::Ping(nullptr));
    EXPECT_EQ(Server.Requests().size(), before);
}

TEST_F(ServerConnection, StoppedRoutineAbortsItsRequest)
{
    // The long timeout rules it out as the reason the request ends: the wait after StopRoutine
    // lasts about a second (200 turns of 5 ms), far less than 30.
    C->REQUEST_TIMEOUT = 30;
    const Engine::RoutineHandle h = C->StartRoutine(C->GetRequest("slow", "1", false, nullptr, nullptr));
    // Steps until the request is really in flight, within a limit of 20 turns. Stopping earlier
    // would leave nothing to abort, and the test would pass without showing anything.
    for (int i = 0; i < 20 && Engine::Http::Pending() == 0; ++i)
    {
        Engine::Http::Poll();
        Step();
    }
    ASSERT_EQ(Engine::Http::Pending(), 1);
    C->StopRoutine(h);
    for (int i = 0; i < 200 && Engine::Http::Pending() > 0; ++i)
    {
        Step();
        Engine::Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Engine::Http::Pending(), 0);
}

TEST_F(ServerConnection, LocalServerIsTrustedByItsOwnCertificate)
{
    TestNet::Certificate cert;
    ASSERT_TRUE(cert.Ok()) << "openssl could not make a certificate";
    TestNet::TlsFront front(cert, Server.Port());
    ASSERT_TRUE(front.Running()) << "python3 could not start the TLS front";
    C->ServerType = Conn::EServerType::LOCAL;
    C->LOCAL_SERVER_URL = front.Url("/api/");

    // The same request runs twice, with the certificate setting as the one difference. The
    // connection already exists when the setting changes, so the setting must be read at the time
    // of the request and not kept from creation.
    Outcome o;
    Run(C->GetRequest("users", "1", false, o.Callback(), nullptr));
    EXPECT_TRUE(o.bNull) << "without the configured certificate the local server is not trusted";

    P::FrameworkSettings s = P::FrameworkSettings::Get();
    s.LocalServerCertificate = cert.CertFile();
    P::FrameworkSettings::Set(s);
    Run(C->GetRequest("users", "1", false, o.Callback(), nullptr));
    EXPECT_FALSE(o.bNull);
    EXPECT_EQ(o.Text, "answer to GET /api/users");
}

TEST(FrameworkSettings, EnvironmentOverridesTheFile)
{
    Engine::Log::SetConsoleEnabled(false);
    // A token in the environment would override the file's; this test reads the file alone.
    const char* envToken = std::getenv("TARSEL_SERVER_TOKEN");
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the environment is changed.
    const std::optional<std::string> savedToken =
        envToken ? std::optional<std::string>(envToken) : std::nullopt;
    ::unsetenv("TARSEL_SERVER_TOKEN");
    const P::FrameworkSettings saved = P::FrameworkSettings::Get();
    const std::string path = ::testing::TempDir() + "framework-settings-test.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Reload opens it.
    std::ofstream(path)
        << R"({"ReleaseServerUrl":"https://file.example/api/","PingUrl":"https://ping.example/",)"
           R"("LocalServerCertificate":"Config/local.pem","ServerToken":7})";
    ::setenv("TARSEL_PING_URL", "https://env.example/", 1);
    // PingUrl is set in both places and must come from the environment, while ReleaseServerUrl is
    // only in the file. The token is given as the number 7, not as a string, and the relative
    // certificate path is resolved against the content directory.
    P::FrameworkSettings::Reload(path);
    const P::FrameworkSettings& s = P::FrameworkSettings::Get();
    EXPECT_EQ(s.ReleaseServerUrl, "https://file.example/api/");
    EXPECT_EQ(s.PingUrl, "https://env.example/");
    EXPECT_TRUE(s.ServerToken.empty()) << "a value of the wrong type is ignored";
    EXPECT_EQ(s.LocalServerCertificate, std::string(TARSEL_CONTENT_DIR) + "/Config/local.pem");
    ::unsetenv("TARSEL_PING_URL");

    // A missing file must give empty values rather than leave those of the previous load in place.
    // The environment override has been removed by now, so it cannot affect this or the shipped
    // file.
    P::FrameworkSettings::Reload(path + ".missing");
    EXPECT_EQ(P::FrameworkSettings::Get().ReleaseServerUrl, "");
    P::FrameworkSettings::Reload();
    EXPECT_FALSE(P::FrameworkSettings::Get().PingUrl.empty()) << "the shipped file names a probe address";
    EXPECT_TRUE(P::FrameworkSettings::Get().ServerToken.empty())
        << "no token is shipped in the settings file";
    // Both the environment and the settings are put back, because they are shared by the whole
    // process and later tests would otherwise see this test's values.
    if (savedToken) ::setenv("TARSEL_SERVER_TOKEN", savedToken->c_str(), 1);
    P::FrameworkSettings::Set(saved);
}

TEST(ACloudService, BaseReportsFailureAtOnce)
{
    // This test has no fixture, so it resets the world itself, before and after.
    Engine::World::Reset();
    auto* cloud = GameObject::Create("Cloud")->AddComponent<P::ACloudService>();
    std::vector<bool> got;
    cloud->EventOnCloudSaveLoaded.Add(Engine::EventToken::Make(), [&](bool ok) { got.push_back(ok); });
    // No step follows the call, so the event must fire inside CloudLoad itself. The base class
    // answers with a single false, which keeps a listener from waiting for a load that will not
    // come.
    cloud->CloudLoad();
    EXPECT_EQ(got, std::vector<bool>{false});
    Engine::World::Reset();
}
