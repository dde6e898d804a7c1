// The engine log: four levels (debug lines reach the console only when asked for), an optional context name,
// to the console and to an in-memory capture that tests read to assert exact messages.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Engine
{

enum class LogLevel
{
    Debug,
    Info,
    Warning,
    Error
};

struct LogEntry
{
    LogLevel Level = LogLevel::Info;
    std::string Message;
    std::string Context; ///< name of the context object, empty when none
};

namespace Log
{
/// Writes one line. `context` is the name of the object the message is about (may be empty).
void Write(LogLevel level, std::string_view message, std::string_view context = {});
inline void Debug(std::string_view m, std::string_view ctx = {})
{
    Write(LogLevel::Debug, m, ctx);
}
inline void Info(std::string_view m, std::string_view ctx = {})
{
    Write(LogLevel::Info, m, ctx);
}
inline void Warning(std::string_view m, std::string_view ctx = {})
{
    Write(LogLevel::Warning, m, ctx);
}
inline void Error(std::string_view m, std::string_view ctx = {})
{
    Write(LogLevel::Error, m, ctx);
}

/// Lines written since the last ClearCapture (the newest 4,096 at most; the oldest half is dropped when
/// full). Valid until the next Write or ClearCapture.
std::span<const LogEntry> Captured();
void ClearCapture();
/// Number of captured lines whose message equals `message` exactly (any level when level is null).
std::size_t CountExact(std::string_view message);
std::size_t CountContaining(std::string_view fragment);
/// Lines of each level written since start-up (never cleared by ClearCapture).
std::size_t TotalCount(LogLevel level);
/// When false, nothing goes to the console (the capture still records). Default true.
void SetConsoleEnabled(bool enabled);
/// Lowest level written to the console. Default Info (debug lines are captured only).
void SetConsoleLevel(LogLevel level);
} // namespace Log

} // namespace Engine
