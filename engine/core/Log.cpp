#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Engine::Log
{
namespace
{
// The capture is a fixed set of line buffers made on the first line and reused from then on, so
// writing a line allocates nothing unless it is longer than any line its buffer held before.
constexpr std::size_t CaptureCap = 4096;
constexpr std::size_t MessageRoom = 128;
constexpr std::size_t ContextRoom = 32;
std::vector<LogEntry> GCapture;
std::size_t GCaptured = 0; ///< entries [0, GCaptured) are the captured lines; the rest are spare buffers
std::size_t GTotals[4] = {0, 0, 0, 0};
bool GConsole = true;
LogLevel GConsoleLevel = LogLevel::Info;

const char* LevelName(LogLevel l)
{
    switch (l)
    {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Write(LogLevel level, std::string_view message, std::string_view context)
{
    GTotals[static_cast<int>(level)]++;
    if (GCapture.empty())
    {
        GCapture.resize(CaptureCap);
        for (LogEntry& e : GCapture)
        {
            e.Message.reserve(MessageRoom);
            e.Context.reserve(ContextRoom);
        }
    }
    if (GCaptured == CaptureCap)
    {
        // Oldest half out; its buffers move behind the kept lines for reuse.
        std::rotate(GCapture.begin(), GCapture.begin() + CaptureCap / 2, GCapture.end());
        GCaptured -= CaptureCap / 2;
    }
    LogEntry& entry = GCapture[GCaptured++];
    entry.Level = level;
    entry.Message.assign(message);
    entry.Context.assign(context);
    if (GConsole && level >= GConsoleLevel)
    {
        FILE* out = level <= LogLevel::Info ? stdout : stderr;
        if (context.empty())
            std::fprintf(out, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                         message.data());
        else
            std::fprintf(out, "[%s] %.*s (%.*s)\n", LevelName(level), static_cast<int>(message.size()),
                         message.data(), static_cast<int>(context.size()), context.data());
    }
}

std::span<const LogEntry> Captured()
{
    return {GCapture.data(), GCaptured};
}
void ClearCapture()
{
    GCaptured = 0;
}

std::size_t CountExact(std::string_view message)
{
    std::size_t n = 0;
    for (const LogEntry& e : Captured())
        n += e.Message == message;
    return n;
}

std::size_t CountContaining(std::string_view fragment)
{
    std::size_t n = 0;
    for (const LogEntry& e : Captured())
        n += e.Message.find(fragment) != std::string::npos;
    return n;
}

std::size_t TotalCount(LogLevel level)
{
    return GTotals[static_cast<int>(level)];
}
void SetConsoleEnabled(bool enabled)
{
    GConsole = enabled;
}
void SetConsoleLevel(LogLevel level)
{
    GConsoleLevel = level;
}
} // namespace Engine::Log
