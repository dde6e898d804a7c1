// The player's preferences store: text, integer and float values by text key, one type per key.
// Writes go to memory; the file is rewritten atomically (temporary file, flush, rename) soon after a
// change (at most about once a second, from Tick at the end of a frame) and at once by Flush, which the
// loop calls on pause, scene change and quit. A file that cannot be read is logged, moved aside under a
// timestamped name and the store starts empty.
//
// On disk: <dataDir>/prefs.json, a JSON object of key -> {"t": "s" | "i" | "f", "v": value} (non-finite
// floats as "NaN", "Infinity", "-Infinity"). An unreadable file becomes prefs.json.corrupt-YYYYMMDD-HHMMSS
// (local clock time, "-N" added when taken). Temporary files are prefs.json.tmp-<process id>; any left
// by a crash are deleted at Open.
//
// One writer per data folder: Open takes an exclusive lock on <dataDir>/prefs.lock (holding the
// process id) for as long as the store is attached. A second process on the same folder gets false
// from Open, keeps its store in memory and saves nothing; the game then says so and exits.
//
// A failed write (read-only folder, full disk) is retried no sooner than 1, 2, 4 ... up to 60 seconds
// later; each kind of failure is logged once until a write succeeds, which is logged too.
// Main thread use is expected; calls are nonetheless serialised by a lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Prefs
{
/// Opens (or creates) the store in `dataDir` (created if missing). Without a call the store lives
/// in memory only. Reopening flushes the previous store and releases its folder first. Returns false
/// only when another process holds the folder's lock (logged; the store is memory-only then).
bool Open(const std::string& dataDir);
/// The folder given to Open, empty when memory-only.
const std::string& DataDir();
/// The player's per-user data folder for this game (XDG data home).
std::string DefaultDataDir();

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

/// Getters return `def` when the key is missing or holds another type.
std::string GetString(std::string_view key, std::string_view def = {});
int64_t GetInt(std::string_view key, int64_t def = 0);
float GetFloat(std::string_view key, float def = 0.0f);
/// Setting a key replaces its value and type.
void SetString(std::string_view key, std::string_view value);
void SetInt(std::string_view key, int64_t value);
void SetFloat(std::string_view key, float value);

/// Called by the main loop at the end of every frame with the unscaled real time in seconds;
/// writes the file when there are unsaved changes and the last write is at least a second old.
void Tick(double realSeconds);
/// Writes unsaved changes now. Returns false (and logs) when the file cannot be written.
bool Flush();
/// The text Flush would write for the values in memory.
std::string FileText();
/// Replaces the values in memory with those of a store file's text, as Open reads it from disk. False
/// (with the reason, never quoting the text) when the text is not a store file; nothing changes then.
bool LoadFileText(std::string_view text, std::string* reason = nullptr);
/// Forgets everything in memory and detaches from the file without writing (tests).
void ResetForTests();
/// Number of file writes so far (tests check the throttling).
int WriteCount();
} // namespace Engine::Prefs
