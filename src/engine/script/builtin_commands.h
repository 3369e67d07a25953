// The script commands every host has: frames, wait, press, slider, pick, scroll,
// network, ad, scene, quit.
// Each is one entry of the runner's command table, with the usage line --help shows. The runner
// (script_runner.cpp) registers them, in this order, before any command a host adds.
#pragma once

#include <vector>

#include "engine/script/script_command.h"
#include "engine/time.h"

namespace qr::script {

// One second of script time is this many frames (the hosts' fixed frame); `wait` turns seconds
// into frames with it.
inline constexpr int kFramesPerSecond = kFixedFramesPerSecond;
// Longest `wait` we take: a bit over a day of game. Anything longer is a typo, not a plan.
inline constexpr long long kLongestWaitSeconds = 100000;
// The same bound for `frames`.
inline constexpr long long kMostFrames = kLongestWaitSeconds * kFramesPerSecond;

[[nodiscard]] const std::vector<ScriptCommandSpec>& BuiltinCommands();

}  // namespace qr::script
