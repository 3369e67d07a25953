// What a host hands the tap tracker at each pointer or key event, and what it does with the
// answer that the tracker leaves to it (closing the video, scrolling what a drag or the wheel
// moved). Both hosts go through these two, so the window and the page cannot differ in how a
// tap, a drag or the video's close is carried out.
//
// Who calls it: the window's input (window_input.cpp) and the page's (app/web/web_input.cpp), at
// every event they hand the tracker, and for the wheel.
#pragma once

#include "app/desktop/rewarded_video.h"
#include "app/desktop/screen_layout.h"
#include "app/desktop/tap_tracker.h"
#include "engine/engine.h"
#include "engine/types.h"

namespace qr::desktop {

// The scene, the layout, the video's state and the engine's clock (in step with the game's frames,
// whether they follow the wall clock or a script's fixed frames) as they are now.
[[nodiscard]] TapContext TapContextOf(const Engine& engine, const ScreenLayout& layout, const DesktopRewardedVideo& ads);

// Closes the video for a tap on its close button, scrolls for a drag; returns `outcome`.
const TapOutcome& CarryOut(const TapOutcome& outcome, const Engine& engine, DesktopRewardedVideo& ads);

// Scrolls what lies at `reference` by `dy` reference points (positive reveals what lies further
// down), unless the video covers the game. Whether anything scrolled.
bool ScrollAt(const Engine& engine, const DesktopRewardedVideo& ads, Vec2 reference, float dy);

}  // namespace qr::desktop
