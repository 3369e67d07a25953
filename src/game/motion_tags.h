// How a drawn part of the room follows the game's state. The room's builder tags each part with
// one of these (MeshRenderer::motion); a host's renderer reads the animator, animation, audio
// source or light on the part or its nearest ancestor and moves the part accordingly. Nothing in
// the game's rules reads them.
#pragma once

namespace qr {

enum class Motion : int {
    None,
    LampSwing,         // swings while its Animation plays
    FanBlades,         // turns while the animator's "Use" is true
    Curtain,           // drawn closed while "Use" is false, open while true
    Armchair,          // tips back while "Use" is false
    Telephone,         // shakes while its audio source plays
    TelevisionScreen,  // glows while its audio source plays
    LightBulb,         // glows while the light beneath its object is enabled
    Boss,              // sleeps; twitches on "Disturbed"; rises on "WakeUp"
    Chair,             // turns away when "Use" goes false
};

// What MeshRenderer::motion holds for each kind.
[[nodiscard]] constexpr int MotionTag(Motion motion) { return static_cast<int>(motion); }
[[nodiscard]] constexpr Motion MotionOf(int tag) { return static_cast<Motion>(tag); }

}  // namespace qr
