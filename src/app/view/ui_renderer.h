// UiRenderer: draws the scene's UI controls with Dear ImGui, every frame, in scene order (a later
// object on top of an earlier one), scaled from the reference screen to the window: panels and
// images (colour, shape, the game's pictures drawn as shapes), buttons (filled, round, or not
// drawn at all for the decoys; greyed out when not interactable), text labels, outlines, and the
// two controls that ImGui itself runs: the sliders (moving one calls Slider::SetValue) and the
// colour picker (a change calls ColorPicker::Pick), the countdown rings (ImageShape::Ring, an arc
// from twelve o'clock clockwise whose length is the image's fillAmount) and the contents of scroll
// views, clipped to their viewports. A panel (an object with a background and content, not a
// button) fades in and out over 0.15 s of real time when it is shown or hidden (the end panel
// comes up slower, so the boss is seen getting up first); the button held down is drawn darker
// (SetPressed). A scene change
// cross-fades over 0.3 s: the last frame's UI of the old scene (kept as ImGui drawing data) fades
// out over the new scene's, which fades in; both scenes show the same room beneath, so the room
// itself stays. The very first scene comes up out of the dark. It also draws the rewarded video
// over everything while one shows.
//
// Taps on buttons are not handled here: the hosts route them (tap_tracker.h), which leaves a
// press on a slider or the colour picker to ImGui.
//
// Who calls it: the window's and the page's loops, once a frame after the room (BuildFrame).
//
// Its parts: the frame (ui_renderer.cpp), the fonts and their atlas (ui_fonts.cpp), the fades
// and the cross-fade (ui_fades.cpp), one object's drawing (ui_objects.cpp), the rewarded-video
// screen (ui_video.cpp), and the colours, boxes and pictures they share (ui_paint.h).
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "app/view/drawn_rewarded_video.h"
#include "app/view/panel_fades.h"
#include "app/view/screen_layout.h"
#include "engine/scene.h"
#include "engine/ui.h"

struct ImFont;
struct ImFontAtlas;
struct ImDrawList;

namespace qr::view {

// The game's fonts rasterised into an ImGui atlas of their own, with no window or GL needed:
// UiRenderer::StartBakingFonts makes one on a worker thread while the set-up goes on, and
// UiRenderer::LoadFonts takes it over.
struct BakedFonts {
    struct Sized {
        ImFont* font = nullptr;
        float pixels = 0.0f;
    };
    BakedFonts() = default;
    ~BakedFonts();
    BakedFonts(BakedFonts&& other) noexcept;
    BakedFonts& operator=(BakedFonts&& other) noexcept;
    BakedFonts(const BakedFonts&) = delete;
    BakedFonts& operator=(const BakedFonts&) = delete;

    ImFontAtlas* atlas = nullptr;  // owned until LoadFonts hands it to ImGui
    float pixelsPerPoint = 1.0f;   // what the sizes were multiplied by
    std::vector<Sized> regular;
    std::vector<Sized> bold;
};

// The printable ASCII of DejaVu (and ImGui's own font) at the sizes the labels use, times
// `pixelsPerPoint`; the font files are read and dropped again. Any thread.
[[nodiscard]] BakedFonts BakeFonts(float pixelsPerPoint);

class UiRenderer {
public:
    // Where the window looks for its font; ImGui's own font is the fallback.
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Gives ImGui's context its font atlas with the game's fonts, before the first frame; the
    // host then uploads the atlas to its GPU. The atlas holds only the characters the game
    // writes, at the sizes it writes them times the host's pixels a point (2 on a high-DPI
    // screen), so the fonts are rasterised for the pixels they land on; fonts baked for another
    // ratio are baked again. The font files do not stay in memory. Returns false when DejaVu is
    // not installed (ImGui's built-in font is used then).
    bool LoadFonts(float pixelsPerPoint);
    // Starts baking the fonts on a worker thread, for the host's pixels a point, so the work
    // before the first frame can go on; LoadFonts() then takes them over (waiting if need be). A
    // host without threads (the page) leaves it out and LoadFonts() bakes them.
    void StartBakingFonts(float pixelsPerPoint);
    [[nodiscard]] bool fontsLoaded() const { return fontsLoaded_; }

    // The UI's frame in ImGui (no GL): ImGui::NewFrame(), the controls of `scene` (none before
    // the first), the rewarded video over them, ImGui::Render(). The host has started its
    // backends' frame and set ImGui's display before, and draws ImGui's draw data after.
    // `realTime`: the engine's real time since start-up, which the video's picture moves with.
    void BuildFrame(const Scene* scene, const ScreenLayout& layout, const DrawnRewardedVideo& ads, double realTime);

    // Draws every shown control of `scene`. With `blocked` (the video covers the game) the
    // controls are drawn but do not react.
    void Draw(const Scene& scene, const ScreenLayout& layout, bool blocked);
    // The button the player holds a press on (TapTracker::held()), drawn pressed; null for none.
    // The host sets it before each Draw.
    void SetPressed(const Button* button) { pressed_ = button; }
    // The panels' fades as the last frame drew them, which the input layer asks before a press.
    [[nodiscard]] const PanelFades& panelFades() const { return panelFades_; }

    // The rewarded video, over everything (the whole window, bars included).
    void DrawVideo(const DrawnRewardedVideo::Screen& video, const ScreenLayout& layout, double realTime);

private:
    using SizedFont = BakedFonts::Sized;
    [[nodiscard]] ImFont* FontFor(float pixels, bool bold) const;
    // `live`: shown in the scene (not a hidden panel fading out), so its controls may react.
    // `opacity`: how much of it shows (OpacityOf, and the outgoing scene's fade).
    void DrawObject(const Scene& scene, std::size_t index, const ScreenLayout& layout, bool live, float opacity);
    // Notes which panels were shown or hidden since the last frame drawn.
    void TrackFades(const Scene& scene);
    // 0..1: how much of `object` shows, its panels' fades included; 0 for what is hidden.
    [[nodiscard]] float OpacityOf(const GameObject& object) const;
    // 1 just after a scene change, down to 0.
    [[nodiscard]] float SceneFade() const;

    // The UI drawing of the last frame, and of the old scene's last frame while it fades out.
    struct DrawListDeleter {
        void operator()(ImDrawList* list) const;
    };
    using DrawListCopy = std::unique_ptr<ImDrawList, DrawListDeleter>;
    void ReplayFading(const DrawListCopy& list, float opacity) const;
    DrawListCopy lastFrame_;
    DrawListCopy outgoing_;

    PanelFades panelFades_;
    std::uint64_t generation_ = 0;  // the scene last drawn
    double now_ = 0.0;
    double sceneStart_ = 0.0;
    void DrawText(const GameObject& object, const ScreenLayout& layout, float dim, float opacity);

    std::vector<SizedFont> regular_;
    std::vector<SizedFont> bold_;
    std::future<BakedFonts> baking_;  // StartBakingFonts' work, until LoadFonts takes it
    bool fontsLoaded_ = false;
    const Button* pressed_ = nullptr;
};

}  // namespace qr::view
