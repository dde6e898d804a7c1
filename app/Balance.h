// The balance lab: `tarsel --balance [N]` plays N seeded headless matches with the autopilot and N with
// an idle player, several at a time (one process each), collects their --report files under
// build/balance/ and has tools/balance/report.py write docs/balance.md with its plots.
#pragma once

#include <string>
#include <vector>

namespace TarselApp
{
/// True when the command line asks for --help (or -h).
bool WantsHelp(int argc, char** argv);
/// The help lines of the game's own options (the balance lab and the idle autopilot).
const char* BalanceUsage();
/// True when the command line asks for the balance lab.
bool WantsBalance(int argc, char** argv);
/// Runs the lab; returns the process exit code.
int RunBalance(int argc, char** argv);
/// Reads and removes `--autoplay-idle` (the autopilot answers the pop-ups but never steers); the
/// remaining arguments, with `--autoplay` in its place, are returned.
std::vector<std::string> TakeIdleOption(int argc, char** argv, bool& bIdle);
} // namespace TarselApp
