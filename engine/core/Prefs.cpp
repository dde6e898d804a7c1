// Index of this file:
//  - the in-memory store
//  - file form: {"key": {"t": "s"|"i"|"f", "v": value}, ...}, keys in sorted order
//  - loading (corrupt files moved aside, leftover temporary files removed)
//  - atomic writing (temporary file, fflush + fsync, rename, directory fsync)
//  - the public API
#include "engine/core/Prefs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <variant>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/DateTime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine::Prefs
{
namespace
{
using Value = std::variant<std::string, int64_t, float>;

constexpr const char* FileName = "prefs.json";
constexpr const char* LockName = "prefs.lock";
constexpr double MinSecondsBetweenWrites = 1.0;
constexpr double FirstRetryDelay = 1.0;
constexpr double MaxRetryDelay = 60.0;
constexpr int MaxAsideAttempts = 1000;

struct Store
{
    std::mutex Mutex;
    std::map<std::string, Value, std::less<>> Values;
    std::string Dir; ///< empty when memory-only
    bool Dirty = false;
    bool Attached = false; ///< false when memory-only or when the file must not be overwritten
    bool Blocked = false;  ///< a data folder was given but its file cannot be used this session
    bool HasWritten = false;
    double LastWriteTime = 0;
    double LastTickTime = 0;
    int Writes = 0;
    int LockFd = -1; ///< holds the folder's lock while attached
    // Failed writes: retried no sooner than NextAttempt, with a delay that doubles up to a minute;
    // each kind of failure is logged once until a write succeeds again.
    int FailedWrites = 0;
    double RetryDelay = 0;
    double NextAttempt = 0;
    std::string LastFailure;
};

Store& S()
{
    static Store s;
    return s;
}

std::string FilePath(const Store& s)
{
    return (fs::path(s.Dir) / FileName).string();
}
/// Unique to this process, so even a writer that ignores the lock never shares a temporary file.
std::string TempPath(const Store& s)
{
    return FilePath(s) + ".tmp-" + std::to_string(::getpid());
}

void ReleaseLock(Store& s)
{
    if (s.LockFd < 0) return;
    ::close(s.LockFd); // closing drops the flock
    s.LockFd = -1;
}

/// Takes the folder's lock. False when another process holds it; `holder` then names its process id
/// (as it wrote it into the lock file) when known.
bool TakeLock(Store& s, std::string& holder)
{
    const std::string path = (fs::path(s.Dir) / LockName).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        // A folder where no lock can be made (read-only): writes will fail there anyway and say so.
        Log::Warning("Prefs: cannot create the lock file " + path + " (" + std::strerror(errno) + ")");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        for (ssize_t i = 0; i < n; ++i)
            if (buf[i] >= '0' && buf[i] <= '9')
                holder += buf[i];
            else
                break;
        ::close(fd);
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    s.LockFd = fd;
    return true;
}

// ---- file form ------------------------------------------------------------------------------------------

Json FloatToJson(float f)
{
    // JSON has no non-finite numbers; these spellings keep them through the file.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // A float widened to double prints with enough digits to read back the same float.
    return double(f);
}

bool FloatFromJson(const Json& v, float& out)
{
    if (v.is_number())
    {
        out = float(v.get<double>());
        return true;
    }
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "NaN")
        out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity")
        out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity")
        out = -std::numeric_limits<float>::infinity();
    else
        return false;
    return true;
}

Json ToFileJson(const std::map<std::string, Value, std::less<>>& values)
{
    Json root = Json::object();
    for (const auto& [key, value] : values)
    {
        Json entry = Json::object();
        if (auto* s = std::get_if<std::string>(&value))
        {
            entry["t"] = "s";
            entry["v"] = *s;
        }
        else if (auto* i = std::get_if<int64_t>(&value))
        {
            entry["t"] = "i";
            entry["v"] = *i;
        }
        else
        {
            entry["t"] = "f";
            entry["v"] = FloatToJson(std::get<float>(value));
        }
        root[key] = std::move(entry);
    }
    return root;
}

/// False with a reason when `root` is not the store's shape; nothing is half-loaded then.
bool FromFileJson(const Json& root, std::map<std::string, Value, std::less<>>& out, std::string& reason)
{
    if (!root.is_object())
    {
        reason = "the top level is not an object";
        return false;
    }
    std::map<std::string, Value, std::less<>> values;
    for (const auto& item : root.items())
    {
        const std::string& key = item.key();
        const Json& entry = item.value();
        auto bad = [&](const char* what)
        {
            reason = "entry \"" + key + "\" " + what;
            return false;
        };
        if (!entry.is_object()) return bad("is not an object");
        auto t = entry.find("t"), v = entry.find("v");
        if (t == entry.end() || !t->is_string() || v == entry.end()) return bad("lacks \"t\" or \"v\"");
        const std::string& type = t->get_ref<const std::string&>();
        if (type == "s")
        {
            if (!v->is_string()) return bad("is not a string");
            values[key] = v->get<std::string>();
        }
        else if (type == "i")
        {
            if (!v->is_number_integer() ||
                (v->is_number_unsigned() &&
                 v->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())))
                return bad("is not a 64-bit integer");
            values[key] = v->get<int64_t>();
        }
        else if (type == "f")
        {
            float f = 0;
            if (!FloatFromJson(*v, f)) return bad("is not a float");
            values[key] = f;
        }
        else
            return bad("has an unknown type");
    }
    out = std::move(values);
    return true;
}

// ---- loading --------------------------------------------------------------------------------------------

bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return false;
    out = buf.str();
    return true;
}

/// Renames `path` to path + ".corrupt-YYYYMMDD-HHMMSS" (with "-N" added when that name is taken).
/// Returns the new name, or empty when the file could not be moved.
std::string MoveAside(const std::string& path)
{
    DateTime now = Clock::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
    for (int attempt = 0; attempt < MaxAsideAttempts; ++attempt)
    {
        std::string aside = path + stamp + (attempt ? "-" + std::to_string(attempt) : std::string());
        std::error_code ec;
        if (fs::exists(aside, ec) || ec) continue;
        // link + unlink never replaces an existing file, even if one appears between the check and here.
        if (::link(path.c_str(), aside.c_str()) == 0)
        {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: fall back to a rename of the name just checked.
        fs::rename(path, aside, ec);
        if (!ec) return aside;
        return {};
    }
    return {};
}

void Load(Store& s)
{
    std::error_code ec;
    // Temporary files left by a crash between writing and renaming; the store file itself is still
    // the last good one. The lock is held, so no other writer is using any of them.
    const std::string tmpPrefix = std::string(FileName) + ".tmp";
    for (auto it = fs::directory_iterator(s.Dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(tmpPrefix)) continue;
        Log::Warning("Prefs: removing the unfinished temporary file " + it->path().string());
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
    ec.clear();

    std::string path = FilePath(s);
    if (!fs::exists(path, ec)) return;

    std::string text, reason;
    Json root;
    bool ok = false;
    if (!ReadWholeFile(path, text))
        reason = "it cannot be read";
    else if (!ParseJson(text, root, &reason))
        reason = "it is not valid JSON (" + reason + ")";
    else
        ok = FromFileJson(root, s.Values, reason);
    if (ok) return;

    std::string aside = MoveAside(path);
    if (aside.empty())
    {
        // Keep the unreadable file rather than overwrite what may still be recoverable.
        Log::Error("Prefs: " + path + " is unusable: " + reason +
                   "; it could not be moved aside, so preferences will not be saved this session");
        s.Attached = false;
        s.Blocked = true;
        return;
    }
    Log::Error("Prefs: " + path + " is unusable: " + reason + "; moved it to " + aside +
               " and started empty");
}

// ---- writing --------------------------------------------------------------------------------------------

bool SyncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFile(Store& s)
{
    std::string text = DumpJson(ToFileJson(s.Values), 1) + "\n";
    std::string path = FilePath(s), tmp = TempPath(s);
    auto fail = [&](const std::string& what)
    {
        const std::string kind = what + " (" + std::strerror(errno) + ")";
        std::error_code ec;
        fs::remove(tmp, ec);
        s.FailedWrites++;
        s.RetryDelay = s.RetryDelay <= 0 ? FirstRetryDelay : std::min(s.RetryDelay * 2, MaxRetryDelay);
        s.NextAttempt = s.LastTickTime + s.RetryDelay;
        if (kind != s.LastFailure)
        {
            Log::Error("Prefs: cannot write " + path + ": " + kind +
                       "; retrying with a growing delay, logged again only if the failure changes");
            s.LastFailure = kind;
        }
        return false;
    };

    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail("cannot create " + tmp);
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    written = written && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    bool closed = std::fclose(f) == 0;
    if (!written || !closed) return fail("writing " + tmp + " failed");
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("renaming " + tmp + " failed");
    // Makes the rename itself durable; a failure here still leaves a complete file, so it is not fatal.
    SyncDirectory(s.Dir);

    if (s.FailedWrites > 0)
        Log::Info("Prefs: " + path + " written again after " + std::to_string(s.FailedWrites) +
                  " failed attempts");
    s.FailedWrites = 0;
    s.RetryDelay = 0;
    s.LastFailure.clear();
    s.Writes++;
    s.Dirty = false;
    s.HasWritten = true;
    s.LastWriteTime = s.LastTickTime;
    return true;
}

bool FlushLocked(Store& s)
{
    if (!s.Dirty) return true;
    if (s.Blocked)
    {
        Log::Error("Prefs: changes not saved; the store file in " + s.Dir + " is unusable this session");
        return false;
    }
    if (!s.Attached) return true;
    return WriteFile(s);
}

template <typename T> T Get(std::string_view key, T def)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    auto it = s.Values.find(key);
    if (it == s.Values.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

template <typename T> void Set(std::string_view key, T value)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    auto it = s.Values.find(key);
    if (it == s.Values.end())
        s.Values.emplace(std::string(key), Value(std::move(value)));
    else
    {
        if (auto* old = std::get_if<T>(&it->second); old && *old == value) return;
        it->second = std::move(value);
    }
    s.Dirty = true;
}
} // namespace

// ---- public API -----------------------------------------------------------------------------------------

bool Open(const std::string& dataDir)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    FlushLocked(s);
    ReleaseLock(s);
    s.FailedWrites = 0;
    s.RetryDelay = 0;
    s.LastFailure.clear();
    s.Values.clear();
    s.Dirty = false;
    s.HasWritten = false;
    s.Dir = dataDir;
    s.Attached = false;
    s.Blocked = false;
    if (dataDir.empty())
    {
        Log::Warning("Prefs: no data folder given; preferences live in memory only");
        return true;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec))
    {
        Log::Error("Prefs: cannot create the data folder " + dataDir + " (" + ec.message() +
                   "); preferences live in memory only");
        s.Blocked = true;
        return true;
    }
    std::string holder;
    if (!TakeLock(s, holder))
    {
        Log::Error("Prefs: the data folder " + dataDir + " is in use by another running game" +
                   (holder.empty() ? std::string() : " (process " + holder + ")") +
                   "; nothing will be saved");
        s.Blocked = true;
        return false;
    }
    s.Attached = true;
    Load(s);
    return true;
}

const std::string& DataDir()
{
    return S().Dir;
}

std::string DefaultDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "tarsel").string();
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    if (homeDir.empty())
    {
        Log::Warning("Prefs: neither XDG_DATA_HOME nor HOME is set; using ./tarsel-data");
        return "tarsel-data";
    }
    return (fs::path(homeDir) / ".local" / "share" / "tarsel").string();
}

bool HasKey(std::string_view key)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    return s.Values.find(key) != s.Values.end();
}

void DeleteKey(std::string_view key)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    auto it = s.Values.find(key);
    if (it == s.Values.end()) return;
    s.Values.erase(it);
    s.Dirty = true;
}

void DeleteAll()
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    if (s.Values.empty()) return;
    s.Values.clear();
    s.Dirty = true;
}

std::string GetString(std::string_view key, std::string_view def)
{
    return Get<std::string>(key, std::string(def));
}
int64_t GetInt(std::string_view key, int64_t def)
{
    return Get<int64_t>(key, def);
}
float GetFloat(std::string_view key, float def)
{
    return Get<float>(key, def);
}

void SetString(std::string_view key, std::string_view value)
{
    Set<std::string>(key, std::string(value));
}
void SetInt(std::string_view key, int64_t value)
{
    Set<int64_t>(key, value);
}
void SetFloat(std::string_view key, float value)
{
    Set<float>(key, value);
}

void Tick(double realSeconds)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    s.LastTickTime = realSeconds;
    if (!s.Dirty || !s.Attached) return;
    // A clock that went backwards (a restarted timer) must not hold writes back for good.
    bool due = !s.HasWritten || realSeconds - s.LastWriteTime >= MinSecondsBetweenWrites ||
               realSeconds < s.LastWriteTime;
    if (due && s.FailedWrites > 0)
        due = realSeconds >= s.NextAttempt || realSeconds < s.NextAttempt - MaxRetryDelay;
    if (due) WriteFile(s);
}

bool Flush()
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    return FlushLocked(s);
}

std::string FileText()
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    return DumpJson(ToFileJson(s.Values), 1) + "\n";
}

bool LoadFileText(std::string_view text, std::string* reason)
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    Json root;
    std::string why;
    bool ok = ParseJson(text, root, &why);
    if (!ok)
        why = "it is not valid JSON (" + why + ")";
    else
        ok = FromFileJson(root, s.Values, why);
    if (!ok && reason) *reason = why;
    if (ok) s.Dirty = true;
    return ok;
}

void ResetForTests()
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    ReleaseLock(s);
    s.FailedWrites = 0;
    s.RetryDelay = 0;
    s.NextAttempt = 0;
    s.LastFailure.clear();
    s.Values.clear();
    s.Dir.clear();
    s.Dirty = false;
    s.Attached = false;
    s.Blocked = false;
    s.HasWritten = false;
    s.LastWriteTime = 0;
    s.LastTickTime = 0;
    s.Writes = 0;
}

int WriteCount()
{
    Store& s = S();
    std::lock_guard lock(s.Mutex);
    return s.Writes;
}
} // namespace Engine::Prefs
