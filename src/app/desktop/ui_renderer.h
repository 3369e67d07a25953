// UiRenderer: draws the scene's UI controls with Dear ImGui, every frame, in scene order (a later
// object on top of an earlier one), scaled from the reference screen to the window: panels and
// images (colour, shape, the game's pictures drawn as shapes), buttons (filled, round, or not
// drawn at all for the decoys; greyed out when not interactable), text labels, outlines, and the
// two controls that ImGui itself runs: the sliders (moving one calls Slider::SetValue) and the
// colour picker (a change calls ColorPicker::Pick). It also draws the rewarded video over
// everything while one shows.
//
// Taps on buttons are not handled here: the window routes them (input_routing.h) unless the
// pointer is on one of ImGui's controls (PointerOnControl()).
//
// Who calls it: the desktop loop, between ImGui::NewFrame() and ImGui::Render(), after the room.
#pragma once

#include <vector>

#include "app/desktop/rewarded_video.h"
#include "app/desktop/screen_layout.h"
#include "engine/scene.h"

struct ImFont;

namespace qr::desktop {

class UiRenderer {
public:
    // Where the window looks for its font; ImGui's own font is the fallback.
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Builds ImGui's font atlas with the game's fonts and uploads it; call with the window's GL
    // context current, after ImGui_ImplOpenGL3_Init and before the first frame. The atlas holds
    // only the characters the game writes, at the sizes it writes them times the screen's pixels a
    // point; it goes to the GPU as one byte a texel, and neither its pixels nor the font files
    // stay in memory after that. Returns false when DejaVu is not installed (ImGui's built-in
    // font is used then).
    bool LoadFonts();

    // Draws every shown control of `scene`. With `blocked` (the video covers the game) the
    // controls are drawn but do not react.
    void Draw(const Scene& scene, const ScreenLayout& layout, bool blocked);

    // The rewarded video, over everything (the whole window, bars included).
    void DrawVideo(const DesktopRewardedVideo::Screen& video, const ScreenLayout& layout, double realTime);
    // The video's close button, in reference-screen units.
    [[nodiscard]] static bool HitsVideoClose(Vec2 reference);

    // Whether the pointer was on a slider or the colour picker in the last frame drawn, or one of
    // them is being dragged: such a tap is ImGui's, not a button's.
    [[nodiscard]] bool PointerOnControl() const { return pointerOnControl_; }

private:
    struct SizedFont {
        ImFont* font = nullptr;
        float pixels = 0.0f;
    };
    [[nodiscard]] ImFont* FontFor(float pixels, bool bold) const;
    void DrawObject(const Scene& scene, std::size_t index, const ScreenLayout& layout);
    void DrawText(const GameObject& object, const ScreenLayout& layout, float dim);
    void UploadAtlas();

    std::vector<SizedFont> regular_;
    std::vector<SizedFont> bold_;
    bool pointerOnControl_ = false;
    unsigned fontTexture_ = 0;
};

}  // namespace qr::desktop
