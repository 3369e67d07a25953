// CopyShelf: where the player keeps copies of their save outside the game, and how a copy comes
// back. Saving puts bytes on the shelf under a name (the page downloads them, the window writes
// them into the documents folder, the headless host keeps them in memory); loading is the other
// way: the host hands over a copy the player chose (the page's file chooser, a file dropped onto
// the window, --load-copy, a script's copy-file), and the game takes it from the shelf between
// frames, whenever it arrived.
//
// Who calls it: the settings panel's copy buttons (settings/copies.h) keep, choose and take; the
// hosts offer. Everything on the main thread, except where a host says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qr {

// A day of the host's calendar, for the copy's name.
struct CalendarDay {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

// What became of a kept copy: where the player finds it (a path, or the name a download got), or
// why it could not be kept.
struct KeptCopy {
    bool ok = false;
    std::string where;
    std::string error;
};

// A copy the player handed over: its name (for messages) and its bytes, or why the host would not
// read it (larger than a save can be, unreadable) -- then `bytes` is empty and `refusal` says why.
struct OfferedCopy {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string refusal;
};

class CopyShelf {
public:
    virtual ~CopyShelf() = default;

    // Today, where the player is: the copy is named after it.
    [[nodiscard]] virtual CalendarDay Today() const = 0;
    // Puts `bytes` on the shelf under `name`.
    virtual KeptCopy Keep(const std::string& name, std::span<const std::uint8_t> bytes) = 0;
    // The player asked to load a copy. Empty if the host opened a way to choose one (the page's
    // file chooser; the copy comes later through TakeOffered); else what to tell the player, where
    // they hand it over themselves (the window: a drop or --load-copy).
    [[nodiscard]] virtual std::string Choose() = 0;

    // The host's side: a copy has arrived. A second one before the first is taken replaces it:
    // the player's latest choice is the one they mean.
    void Offer(OfferedCopy copy) { offered_ = std::move(copy); }
    // The game's side: the copy that arrived since the last call, if any.
    [[nodiscard]] std::optional<OfferedCopy> TakeOffered() {
        std::optional<OfferedCopy> taken = std::move(offered_);
        offered_.reset();
        return taken;
    }

private:
    std::optional<OfferedCopy> offered_;
};

// The local calendar day of the system clock (the window's and the headless host's Today).
[[nodiscard]] CalendarDay LocalToday();

}  // namespace qr
