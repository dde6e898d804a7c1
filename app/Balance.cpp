/*
 * Helps main read the command line and runs a batch of headless matches as child processes of the
 * same executable. RunBalance checks its options, clears the output folder, queues two runs per
 * seed and keeps a limited number of children alive, starting another as one ends. Each child gets
 * its own data folder, log and report path, so parallel matches do not write over each other. A
 * Python script then turns the folder of reports into the final document. The exit code is 2 for
 * bad options, 1 when a step or a match failed, and 0 otherwise.
 */
#include "Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

extern char** environ;

namespace TarselApp
{
namespace fs = std::filesystem;

namespace
{
constexpr long DefaultMatches = 40;
constexpr long MaxMatches = 2000;
constexpr double DefaultAutoSeconds = 400;
constexpr double IdleSeconds = 90;

struct Run
{
    std::string Kind; ///< "auto" or "idle"
    long Seed = 0;
    std::vector<std::string> Args;
};

// Accepts s only when the whole text is a decimal number within lo..hi, both ends included. A null
// or empty string, trailing characters ("40x" stops at the x) or overflow give false and leave out
// unchanged.
bool ParseCount(const char* s, long lo, long hi, long& out)
{
    if (!s || !*s) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Follows the Linux link to the running binary, so the result does not depend on argv[0]; empty
// when the link cannot be read.
fs::path SelfPath()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path{} : p;
}

// Starts args[0] with stdout and stderr in one log file and returns without waiting. args must not
// be empty, and args[0] must be a path, since posix_spawn does not search PATH. Returns -1 when
// the start fails; otherwise the caller has to reap the pid.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: descriptor 1 must already be the log when it is copied
    // to 2.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}
} // namespace

bool WantsHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

const char* BalanceUsage()
{
    // The limits and defaults are plain text here; keep them in step with DefaultMatches,
    // MaxMatches and the ranges parsed in RunBalance.
    return "  --autoplay-idle        the pop-ups are answered but the worm is never steered\n"
           "  --balance [N]          the balance lab: N seeds (1..2000, default 40) with the autopilot and\n"
           "                         an idle player; --jobs J (1..64) at a time, --seconds S (30..7200)\n"
           "                         per autopilot match; writes docs/balance.md\n";
}

bool WantsBalance(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--balance") == 0) return true;
    return false;
}

// argv[0] is copied without being compared, and bIdle is reset first, so its earlier value does
// not matter. The idle matches queued by RunBalance pass through here in their own process.
std::vector<std::string> TakeIdleOption(int argc, char** argv, bool& bIdle)
{
    bIdle = false;
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--autoplay-idle") == 0)
        {
            bIdle = true;
            out.emplace_back("--autoplay");
            continue;
        }
        out.emplace_back(argv[i]);
    }
    return out;
}

int RunBalance(int argc, char** argv)
{
    long matches = DefaultMatches;
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1,
    // and a 16-thread machine gets 4.
    long jobs = std::clamp<long>(static_cast<long>(std::thread::hardware_concurrency()), 1, 4);
    double autoSeconds = DefaultAutoSeconds;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        auto fail = [](const char* what)
        {
            std::fprintf(stderr, "tarsel: %s\n", what);
            return 2;
        };
        if (a == "--balance")
        {
            // The number is optional: a following word that starts with '-' is left for the next
            // turn of the loop, so "--balance --jobs 2" keeps 40 seeds.
            if (next && next[0] != '-')
            {
                if (!ParseCount(next, 1, MaxMatches, matches))
                    return fail("--balance takes a number of matches from 1 to 2000");
                ++i;
            }
        }
        else if (a == "--jobs")
        {
            if (!ParseCount(next, 1, 64, jobs)) return fail("--jobs needs a number from 1 to 64");
            ++i;
        }
        else if (a == "--seconds")
        {
            long s = 0;
            if (!ParseCount(next, 30, 7200, s))
                return fail("--seconds needs whole seconds from 30 to 7200 with --balance");
            autoSeconds = static_cast<double>(s);
            ++i;
        }
        else
        {
            std::fprintf(stderr, "tarsel: --balance takes only --jobs J and --seconds S, not '%s'\n",
                         a.c_str());
            return 2;
        }
    }

    const fs::path self = SelfPath();
    if (self.empty())
    {
        std::fprintf(stderr, "tarsel: [ERROR] cannot find the game's own executable\n");
        return 1;
    }
    const fs::path out = self.parent_path() / "balance";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out / "data", ec);
    fs::create_directories(out / "logs", ec);
    if (ec)
    {
        std::fprintf(stderr, "tarsel: [ERROR] cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    std::deque<Run> queue;
    // Both kinds play the same seeds: the default 40 give 80 runs, in the order auto-1, idle-1,
    // auto-2 and so on.
    for (long seed = 1; seed <= matches; ++seed)
        for (const char* kind : {"auto", "idle"})
        {
            Run r{kind, seed, {}};
            const std::string name = r.Kind + "-" + std::to_string(seed);
            const bool idle = r.Kind == "idle";
            r.Args = {self.string(),
                      "--headless",
                      "--scene",
                      "Playground",
                      "--seed",
                      std::to_string(seed),
                      "--seconds",
                      std::to_string(static_cast<long>(idle ? IdleSeconds : autoSeconds)),
                      idle ? "--autoplay-idle" : "--autoplay",
                      "--data-dir",
                      (out / "data" / name).string(),
                      "--report",
                      (out / (name + ".json")).string()};
            queue.push_back(std::move(r));
        }

    std::printf("Balance lab: %ld seeds, autopilot %.0f s and idle player %.0f s each, %ld at a time\n",
                matches, autoSeconds, IdleSeconds, jobs);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, std::string> running;
    int failed = 0;
    const std::size_t total = queue.size();
    std::size_t done = 0;
    while (!queue.empty() || !running.empty())
    {
        // Fills the free places before waiting. A failed start takes no place and counts in failed
        // but not in done, so the loop goes straight to the next run.
        while (!queue.empty() && static_cast<long>(running.size()) < jobs)
        {
            Run r = std::move(queue.front());
            queue.pop_front();
            const std::string name = r.Kind + "-" + std::to_string(r.Seed);
            const pid_t pid = Spawn(r.Args, out / "logs" / (name + ".log"));
            if (pid < 0)
            {
                std::fprintf(stderr, "tarsel: [ERROR] could not start the match %s\n", name.c_str());
                ++failed;
                continue;
            }
            running[pid] = name;
        }
        // The remaining starts all failed, so there is no child to wait for.
        if (running.empty()) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        ++done;
        // A match killed by a signal has no exit code and counts as failed too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            ++failed;
            std::fprintf(stderr, "tarsel: [ERROR] match %s ended with status %d (log: %s)\n",
                         it->second.c_str(), status, (out / "logs" / (it->second + ".log")).c_str());
        }
        running.erase(it);
        if (done % 10 == 0 || done == total)
        {
            std::printf("  %zu/%zu matches played\n", done, total);
            std::fflush(stdout);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Played %zu matches in %.1f s (%d failed)\n", done, wall, failed);

    // With the executable at /x/build/tarsel, root is /x, while the reports are in
    // /x/build/balance.
    const fs::path root = self.parent_path().parent_path();
    const fs::path script = root / "tools" / "balance" / "report.py";
    if (!fs::exists(script))
    {
        std::fprintf(stderr, "tarsel: [ERROR] %s is missing; the reports are in %s\n", script.c_str(),
                     out.c_str());
        return 1;
    }
    // Debian's interpreter carries python3-matplotlib; another python3 earlier on the PATH may not.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::fflush(stdout);
    const std::string cmd = python + " '" + script.string() + "' '" + out.string() + "' '" +
                            (root / "docs").string() + "' --wall-seconds " + std::to_string(wall) +
                            " --jobs " + std::to_string(jobs);
    const int rc = std::system(cmd.c_str());
    if (rc != 0)
    {
        std::fprintf(stderr, "tarsel: [ERROR] the balance report could not be written (%s)\n", cmd.c_str());
        return 1;
    }
    // Failed matches do not stop the report, but they still make the exit code 1.
    return failed ? 1 : 0;
}

} // namespace TarselApp
