// Local HTTP and HTTPS servers for tests, on 127.0.0.1 and free ports only.
//
//   TestNet::HttpServer  a small blocking HTTP/1.1 server on its own threads. A handler (called on a
//                        server thread, so it must not touch test state without a lock) turns each
//                        request into a reply; every request is recorded for the test to inspect.
//   TestNet::Certificate a self-signed certificate for 127.0.0.1 and localhost, made with the
//                        `openssl` command in a temporary folder that goes away with the object.
//   TestNet::TlsFront    a TLS front (a short python3 program, below) that accepts HTTPS with a
//                        Certificate and forwards the bytes to an HttpServer, so HTTPS tests script
//                        their replies and read their requests the same way.
//   TestNet::UnusedPort  a port on which nothing listens (for refused connections).
//
// Every server stops in its destructor: threads are joined, the front process is ended and reaped.
// Replies close the connection ("Connection: close"); request bodies need a Content-Length.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace TestNet
{

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

struct Request
{
    std::string Method;
    std::string Target; ///< path and query as sent ("/api/users?x=1")
    HeaderList Headers;
    std::string Body;

    bool HasHeader(std::string_view name) const
    {
        return std::any_of(Headers.begin(), Headers.end(), [&](auto& h) { return SameText(h.first, name); });
    }
    /// Value of the first header called `name` (any case); empty when absent.
    std::string Header(std::string_view name) const
    {
        for (auto& [n, v] : Headers)
            if (SameText(n, name)) return v;
        return {};
    }
};

struct Reply
{
    Reply(int code = 200, std::string body = {}, HeaderList headers = {})
        : Code(code), Headers(std::move(headers)), Body(std::move(body))
    {
    }
    /// A reply that keeps the connection open and never answers (until the server stops): for time-outs.
    static Reply NeverAnswer()
    {
        Reply r;
        r.bNeverAnswer = true;
        return r;
    }

    int Code = 200;
    std::string Reason; ///< empty: the usual phrase for Code
    HeaderList Headers;
    std::string Body;
    bool bNeverAnswer = false;
};

using Handler = std::function<Reply(const Request&)>;

namespace Internal
{
using Clock = std::chrono::steady_clock;

inline const char* ReasonFor(int code)
{
    switch (code)
    {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

inline void SendAll(int fd, std::string_view data)
{
    while (!data.empty())
    {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        data.remove_prefix(static_cast<size_t>(n));
    }
}

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// Parses a request head (request line and headers, without the blank line).
inline bool ParseHead(std::string_view head, Request& out)
{
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return false;
    out.Method = std::string(line.substr(0, sp1));
    out.Target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    while (eol != std::string_view::npos)
    {
        head.remove_prefix(eol + 2);
        eol = head.find("\r\n");
        std::string_view h = head.substr(0, eol);
        if (size_t colon = h.find(':'); colon != std::string_view::npos)
            out.Headers.emplace_back(std::string(Trim(h.substr(0, colon))),
                                     std::string(Trim(h.substr(colon + 1))));
    }
    return true;
}
} // namespace Internal

/// Exempts 127.0.0.1 and localhost from any proxy named in the environment, so a test's requests
/// never leave this machine.
inline void KeepRequestsLocal()
{
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

/// A port on 127.0.0.1 where nothing listens right now (bound, then released). Also calls KeepRequestsLocal.
inline int UnusedPort()
{
    KeepRequestsLocal();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

class HttpServer
{
public:
    /// Starts listening at once. Without a handler every request gets "200 OK" with body "ok".
    /// Also calls KeepRequestsLocal.
    explicit HttpServer(Handler handler = {}) : OnRequest(std::move(handler))
    {
        KeepRequestsLocal();
        if (!OnRequest) OnRequest = [](const Request&) { return Reply(200, "ok"); };
        ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (ListenFd < 0) return;
        int yes = 1;
        ::setsockopt(ListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::listen(ListenFd, 32) != 0 ||
            ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        {
            ::close(ListenFd);
            ListenFd = -1;
            return;
        }
        BoundPort = ntohs(addr.sin_port);
        Acceptor = std::thread([this] { AcceptLoop(); });
    }
    ~HttpServer() { Stop(); }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool Running() const { return ListenFd >= 0; }
    int Port() const { return BoundPort; }
    /// "http://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(BoundPort) + std::string(path);
    }

    /// Requests received so far, oldest first (complete ones only).
    std::vector<Request> Requests() const
    {
        std::lock_guard lock(Mutex);
        return Received;
    }
    std::optional<Request> LastRequest() const
    {
        std::lock_guard lock(Mutex);
        if (Received.empty()) return std::nullopt;
        return Received.back();
    }

    /// Stops accepting, releases connections held by bNeverAnswer and joins every thread.
    void Stop()
    {
        bStopping = true;
        if (Acceptor.joinable()) Acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(Mutex);
            workers.swap(Workers);
        }
        for (auto& w : workers)
            w.join();
        if (ListenFd >= 0) ::close(ListenFd);
        ListenFd = -1;
    }

private:
    static constexpr auto ConnectionLimit = std::chrono::seconds(20);

    void AcceptLoop()
    {
        while (!bStopping)
        {
            pollfd p{ListenFd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(Mutex);
            Workers.emplace_back(
                [this, fd]
                {
                    Serve(fd);
                    ::close(fd);
                });
        }
    }

    /// Waits for input up to the connection's deadline, waking to notice Stop. False when it is time to give
    /// up.
    bool WaitReadable(int fd, Internal::Clock::time_point deadline) const
    {
        while (!bStopping && Internal::Clock::now() < deadline)
        {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r > 0) return true;
            if (r < 0) return false;
        }
        return false;
    }

    void Serve(int fd)
    {
        const auto deadline = Internal::Clock::now() + ConnectionLimit;
        std::string data;
        size_t headEnd = std::string::npos;
        char buf[16384];
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            if (data.size() > (1u << 20) || !WaitReadable(fd, deadline)) return;
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
        }
        Request req;
        if (!Internal::ParseHead(std::string_view(data).substr(0, headEnd), req))
        {
            Internal::SendAll(fd,
                              "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        if (SameText(req.Header("Expect"), "100-continue"))
            Internal::SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        size_t want = static_cast<size_t>(std::strtoull(req.Header("Content-Length").c_str(), nullptr, 10));
        req.Body = data.substr(headEnd + 4);
        while (req.Body.size() < want)
        {
            if (!WaitReadable(fd, deadline)) return;
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) return;
            req.Body.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(Mutex);
            Received.push_back(req);
        }

        Reply reply = OnRequest(req);
        if (reply.bNeverAnswer)
        {
            // Hold the connection, draining whatever comes, until the server stops or the client leaves.
            while (WaitReadable(fd, deadline))
                if (::recv(fd, buf, sizeof(buf), 0) <= 0) return;
            return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.Code) + " " +
                          (reply.Reason.empty() ? Internal::ReasonFor(reply.Code) : reply.Reason) + "\r\n";
        bool hasLength = false;
        for (auto& [n, v] : reply.Headers)
        {
            hasLength = hasLength || SameText(n, "Content-Length");
            out += n + ": " + v + "\r\n";
        }
        if (!hasLength) out += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (req.Method != "HEAD") out += reply.Body;
        Internal::SendAll(fd, out);
        ::shutdown(fd, SHUT_WR);
        // Let the client read to the end before the socket goes away.
        while (WaitReadable(fd, Internal::Clock::now() + std::chrono::seconds(2)))
            if (::recv(fd, buf, sizeof(buf), 0) <= 0) break;
    }

    Handler OnRequest;
    int ListenFd = -1;
    int BoundPort = 0;
    std::atomic<bool> bStopping{false};
    std::thread Acceptor;
    mutable std::mutex Mutex;
    std::vector<std::thread> Workers;
    std::vector<Request> Received;
};

/// A self-signed certificate (EC P-256), by default for IP 127.0.0.1 and DNS localhost; another
/// subjectAltName (openssl's syntax, "DNS:other.test") makes one that does not fit this machine.
class Certificate
{
public:
    explicit Certificate(const std::string& subjectAltName = "IP:127.0.0.1,DNS:localhost")
    {
        char dir[] = "/tmp/tarsel-tls-XXXXXX";
        if (!::mkdtemp(dir)) return;
        Dir = dir;
        const std::string cmd =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
            " -subj /CN=tarsel-test -addext subjectAltName=" +
            subjectAltName + " -keyout '" + KeyFile() + "' -out '" + CertFile() + "' >/dev/null 2>&1";
        bOk = std::system(cmd.c_str()) == 0 && std::filesystem::exists(CertFile()) &&
              std::filesystem::exists(KeyFile());
    }
    ~Certificate()
    {
        std::error_code ec;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
    }
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;

    bool Ok() const { return bOk; }
    /// The PEM certificate: what a client trusts (HttpRequest::TrustedCertificateFile).
    std::string CertFile() const { return Dir + "/cert.pem"; }
    std::string KeyFile() const { return Dir + "/key.pem"; }

private:
    std::string Dir;
    bool bOk = false;
};

/// The TLS front's program, run as `python3 -c`. Arguments: CERT KEY TARGET_PORT LIFETIME_SECONDS.
/// It listens on 127.0.0.1 (a free port, printed as the first line of stdout once listening), completes
/// TLS with CERT/KEY and copies each connection's bytes to and from 127.0.0.1:TARGET_PORT. A client that
/// rejects the certificate just ends its connection. It exits when its stdin closes (the test is done or
/// died) or after LIFETIME_SECONDS, whichever comes first.
inline constexpr const char* TlsFrontProgram = R"PY(
import os
import select
import socket
import ssl
import sys
import threading

IDLE_SECONDS = 10


def pump(client, upstream):
    try:
        while True:
            # Decrypted bytes already inside the TLS layer are invisible to select.
            if client.pending():
                ready = [client]
            else:
                ready = select.select([client, upstream], [], [], IDLE_SECONDS)[0]
            if not ready:
                return
            for src in ready:
                dst = upstream if src is client else client
                data = src.recv(65536)
                if not data:
                    return
                dst.sendall(data)
    except (OSError, ssl.SSLError):
        return


def serve(context, raw, target_port):
    raw.settimeout(IDLE_SECONDS)
    client = upstream = None
    try:
        client = context.wrap_socket(raw, server_side=True)
        upstream = socket.create_connection(("127.0.0.1", target_port), timeout=IDLE_SECONDS)
        pump(client, upstream)
    except (OSError, ssl.SSLError):
        pass
    finally:
        for s in (upstream, client, raw):
            if s is not None:
                try:
                    s.close()
                except OSError:
                    pass


def accept_loop(context, listener, target_port):
    while True:
        try:
            raw, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve, args=(context, raw, target_port), daemon=True).start()


def main():
    cert, key, target_port, lifetime = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(32)

    timer = threading.Timer(lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    threading.Thread(target=accept_loop, args=(context, listener, target_port), daemon=True).start()

    print(listener.getsockname()[1], flush=True)
    sys.stdin.buffer.read()
    os._exit(0)


if __name__ == "__main__":
    main()
)PY";

/// HTTPS on 127.0.0.1 with `cert`, forwarding every connection to 127.0.0.1:`targetPort` (an HttpServer).
/// The front process ends with this object, when the test process dies (its stdin closes), or after
/// two minutes at the latest.
class TlsFront
{
public:
    TlsFront(const Certificate& cert, int targetPort)
    {
        const std::string cf = cert.CertFile(), kf = cert.KeyFile(), target = std::to_string(targetPort);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0)
        {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        const char* argv[] = {"python3",  "-c",           TlsFrontProgram, cf.c_str(),
                              kf.c_str(), target.c_str(), "120",           nullptr};
        Pid = ::fork();
        if (Pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close_range(3, ~0u, 0);
            ::execv("/usr/bin/python3", const_cast<char* const*>(argv));
            ::execvp("python3", const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        StdinFd = in[1];
        if (Pid < 0)
        {
            ::close(out[0]);
            return;
        }
        // The front prints its port once it listens.
        std::string line;
        const auto deadline = Internal::Clock::now() + std::chrono::seconds(15);
        while (line.find('\n') == std::string::npos && Internal::Clock::now() < deadline)
        {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[64];
            ssize_t n = ::read(out[0], buf, sizeof(buf));
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        BoundPort = std::atoi(line.c_str());
    }
    ~TlsFront()
    {
        if (StdinFd >= 0) ::close(StdinFd);
        if (Pid > 0)
        {
            ::kill(Pid, SIGTERM);
            const auto deadline = Internal::Clock::now() + std::chrono::seconds(3);
            while (::waitpid(Pid, nullptr, WNOHANG) == 0)
            {
                if (Internal::Clock::now() >= deadline)
                {
                    ::kill(Pid, SIGKILL);
                    ::waitpid(Pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    bool Running() const { return BoundPort > 0; }
    int Port() const { return BoundPort; }
    /// "https://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path = "/") const
    {
        return "https://127.0.0.1:" + std::to_string(BoundPort) + std::string(path);
    }

private:
    pid_t Pid = -1;
    int StdinFd = -1;
    int BoundPort = 0;
};

} // namespace TestNet
