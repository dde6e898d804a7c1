#include "engine/core/Log.h"

#include <cstdio>

namespace Engine::Log
{
namespace
{
constexpr std::size_t CaptureCap = 200000;
std::vector<LogEntry> GCapture;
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
    if (GCapture.size() >= CaptureCap) GCapture.erase(GCapture.begin(), GCapture.begin() + CaptureCap / 2);
    GCapture.push_back(LogEntry{level, std::string(message), std::string(context)});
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

const std::vector<LogEntry>& Captured()
{
    return GCapture;
}
void ClearCapture()
{
    GCapture.clear();
}

std::size_t CountExact(std::string_view message)
{
    std::size_t n = 0;
    for (auto& e : GCapture)
        n += e.Message == message;
    return n;
}

std::size_t CountContaining(std::string_view fragment)
{
    std::size_t n = 0;
    for (auto& e : GCapture)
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
