// The bot that plays: `quietroom --headless --autoplay N` plays N levels the way a player would,
// on the headless host, and prints one summary line per level and a total line.
//
// It only does what a player can do: it looks at which buttons of the current scene are shown and
// pressable and presses them (Button::Press), drags a slider (Slider::SetValue) and picks a colour
// on the shop's colour picker (ColorPicker::Pick). It reads what a player can see: which response
// buttons are up, the labels with the coins and the prices. It never calls an operation of the
// game's components, so what it finds is what a player would find. How it plays a level and its
// end panel is players/level_player.h; the menu, the shop and the settings players/menu_visitor.h.
// This driver lets the frames pass, hands each scene to the one who plays it, prints the lines
// and notices a game that is stuck.
//
// Who calls it: main() for --autoplay, after the launch has reached the menu. Everything runs on
// the calling thread, one host frame at a time.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/headless/host.h"
#include "state/save_system.h"

namespace qr {

struct AutoplayOptions {
    int levels = 1;
    float reactionSeconds = 0.6f;  // mean delay from a response button showing to the tap
    float mistakeRate = 0.05f;     // chance per disturbance of also tapping a quiet object's decoy
    std::uint64_t seed = 0;        // the bot's own choices; the game's generator is seeded apart
    bool reportMemory = false;     // print the heap and RSS every 50 levels and after the last
};

// Valid option ranges, checked by the command line.
inline constexpr float kMinReactionSeconds = 0.05f;
inline constexpr float kMaxReactionSeconds = 10.0f;
inline constexpr int kMaxAutoplayLevels = 1000000;

// Plays options.levels levels from the menu the host is in. Summary lines go to `out`, a stuck
// game (a level or a menu visit that does not end in a long while) is reported on `err`. Returns
// the exit status: 0, or 1 when stuck.
[[nodiscard]] int RunAutoplay(HeadlessHost& host, const SaveSystem& record, const AutoplayOptions& options, std::ostream& out,
                              std::ostream& err);

}  // namespace qr
