#include "app/desktop/ui_renderer.h"

#include <imgui.h>
#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <imgui_impl_opengl3.h>
#endif

#include "app/desktop/gl_api.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::desktop {

namespace {

constexpr float kOpaqueAlpha = 0.02f;
// A panel fades in and out over this much real time; a scene change cross-fades over
// kSceneFadeSeconds.
constexpr double kPanelFadeSeconds = 0.15;
constexpr double kSceneFadeSeconds = 0.3;
constexpr Color kSceneFadeColor{0.04f, 0.04f, 0.06f, 1.0f};

// How opaque what is being drawn now is (a fading panel and everything on it); every colour goes
// through ToImU32, which applies it.
float gOpacity = 1.0f;

// How a control that cannot be used looks: greyer and fainter.
Color Dimmed(Color c, float dim) {
    if (dim >= 1.0f) {
        return c;
    }
    const float grey = (c.r + c.g + c.b) / 3.0f;
    const auto mix = [&](float v) { return v * dim + grey * (1.0f - dim); };
    return Color{mix(c.r) * 0.85f, mix(c.g) * 0.85f, mix(c.b) * 0.85f, c.a * (0.4f + 0.6f * dim)};
}

ImU32 ToImU32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a * gOpacity, 0.0f, 1.0f)));
}

Color Tint(Color base, Color tint) { return Color{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a}; }

ImVec2 ToIm(Vec2 v) { return ImVec2(v.x, v.y); }

struct Box {
    ImVec2 min;
    ImVec2 max;
    [[nodiscard]] float Width() const { return max.x - min.x; }
    [[nodiscard]] float Height() const { return max.y - min.y; }
    [[nodiscard]] ImVec2 Center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

Box BoxOf(const Rect& r, const ScreenLayout& layout) {
    const Vec2 half{r.size.x * 0.5f, r.size.y * 0.5f};
    return Box{ToIm(layout.ToWindow(r.center - half)), ToIm(layout.ToWindow(r.center + half))};
}

float Rounding(const Box& b) { return std::min(std::min(b.Width(), b.Height()) * 0.3f, 18.0f); }

// One coin: a gold disc with a rim and a shine.
void DrawCoin(ImDrawList* dl, ImVec2 c, float r, Color tint) {
    dl->AddCircleFilled(c, r, ToImU32(Tint(Color{0.78f, 0.55f, 0.08f, 1.0f}, tint)));
    dl->AddCircleFilled(c, r * 0.84f, ToImU32(Tint(Color{0.98f, 0.78f, 0.2f, 1.0f}, tint)));
    dl->AddCircle(c, r * 0.6f, ToImU32(Tint(Color{0.85f, 0.62f, 0.12f, 1.0f}, tint)), 0, std::max(1.0f, r * 0.1f));
    dl->AddCircleFilled(ImVec2(c.x - r * 0.35f, c.y - r * 0.35f), r * 0.16f, ToImU32(Tint(Color{1.0f, 0.95f, 0.7f, 1.0f}, tint)));
}

// The game's pictures, drawn into `b`: the three coin piles, a tick and one coin.
void DrawSprite(ImDrawList* dl, std::string_view sprite, const Box& b, Color tint) {
    const float size = std::min(b.Width(), b.Height());
    const ImVec2 c = b.Center();
    if (sprite == sprites::kCoin) {
        DrawCoin(dl, c, size * 0.45f, tint);
    } else if (sprite == sprites::kTick) {
        const float s = size * 0.42f;
        const ImVec2 points[3] = {ImVec2(c.x - s, c.y), ImVec2(c.x - s * 0.3f, c.y + s * 0.65f), ImVec2(c.x + s, c.y - s * 0.7f)};
        dl->AddPolyline(points, 3, ToImU32(Tint(Color{0.15f, 0.7f, 0.25f, 1.0f}, tint)), ImDrawFlags_None, std::max(2.0f, size * 0.16f));
    } else if (sprite == sprites::kHeart) {
        // Two lobes and a point, in the image's own colour.
        const float r = size * 0.26f;
        const ImU32 fill = ToImU32(tint);
        const float top = c.y - size * 0.12f;
        dl->AddCircleFilled(ImVec2(c.x - r * 0.95f, top), r, fill, 24);
        dl->AddCircleFilled(ImVec2(c.x + r * 0.95f, top), r, fill, 24);
        dl->AddTriangleFilled(ImVec2(c.x - r * 1.9f, top + r * 0.25f), ImVec2(c.x + r * 1.9f, top + r * 0.25f),
                              ImVec2(c.x, c.y + size * 0.42f), fill);
    } else if (sprite == sprites::kSmallCoins || sprite == sprites::kMedCoins || sprite == sprites::kBigCoins) {
        // A pile that grows with the level's haul: 3, 6 or 10 coins, bottom row first.
        const int rows = sprite == sprites::kSmallCoins ? 2 : (sprite == sprites::kMedCoins ? 3 : 4);
        const float r = size / (static_cast<float>(rows) * 2.0f + 0.4f);
        for (int row = 0; row < rows; ++row) {
            const int count = rows - row;
            const float y = b.max.y - r * (1.2f + 1.7f * static_cast<float>(row)) - (b.Height() - size) * 0.5f;
            for (int i = 0; i < count; ++i) {
                const float x = c.x + (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * r * 2.0f;
                DrawCoin(dl, ImVec2(x, y), r, tint);
            }
        }
    }
}

// A label's lines: its own line breaks, and words wrapped to `width` (when positive).
std::vector<std::string> WrapLines(ImFont* font, float size, const std::string& text, float width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t i = 0;
        while (i <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', i), paragraph.size());
            const std::string word = paragraph.substr(i, space - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, candidate.c_str()).x;
            if (width > 0.0f && w > width && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = space + 1;
        }
        lines.push_back(line);
        if (end >= text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// The button whose look an object takes: its own, else the nearest one it lies on.
const Button* ButtonOf(const GameObject& object) { return object.GetComponentInParent<Button>(); }

float DimOf(const GameObject& object) {
    const Button* button = ButtonOf(object);
    return button != nullptr && (!button->interactable || !button->enabled) ? 0.45f : 1.0f;
}

bool IsDescendantOf(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// Whether something drawn later (not the control's own parts) covers the control's centre: then
// the control shows beneath it but does not take the pointer.
bool CoveredLater(const Scene& scene, std::size_t index) {
    const auto& objects = scene.objects();
    const GameObject& self = *objects[index];
    for (std::size_t i = index + 1; i < objects.size(); ++i) {
        const GameObject& other = *objects[i];
        if (!other.activeInHierarchy() || IsDescendantOf(other, self) || !other.rect.Contains(self.rect.center)) {
            continue;
        }
        const Image* image = other.GetComponent<Image>();
        const Button* button = other.GetComponent<Button>();
        if ((image != nullptr && image->color.a > kOpaqueAlpha) || (button != nullptr && button->style != ButtonStyle::Invisible)) {
            return true;
        }
    }
    return false;
}

// The countdown ring: a faint full track, and over it the part of the turn still left, from
// twelve o'clock clockwise, so the drawn arc shortens as the time runs out.
void DrawRing(ImDrawList* dl, const Box& b, const Image& image, Color colour, float scale) {
    const float width = std::max(1.0f, image.ringWidth * scale);
    const float radius = std::min(b.Width(), b.Height()) * 0.5f - width * 0.5f;
    if (radius <= 0.0f) {
        return;
    }
    dl->AddCircle(b.Center(), radius, ToImU32(Color{1.0f, 1.0f, 1.0f, 0.28f}), 64, width);
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) {
        return;
    }
    constexpr float kStart = -std::numbers::pi_v<float> * 0.5f;
    const float end = kStart + 2.0f * std::numbers::pi_v<float> * fill;
    const int segments = std::max(2, static_cast<int>(64.0f * fill));
    dl->PathArcTo(b.Center(), radius, kStart, end, segments);
    dl->PathStroke(ToImU32(colour), ImDrawFlags_None, width);
}

// A panel that shows and hides as a whole (a plain object with a background and content, not a
// button): it fades rather than pops.
bool IsFadingPanel(const GameObject& object) {
    return !object.children().empty() && object.GetComponent<Image>() != nullptr && object.GetComponent<Button>() == nullptr;
}

}  // namespace

namespace {

// Every character the game writes is printable ASCII (the labels, the numbers, the prices), so
// the atlas holds those and nothing else.
constexpr ImWchar kGameGlyphs[] = {0x0020, 0x007E, 0};

// The sizes the labels are rasterised at, in pixels at one pixel a point; a label takes the
// smallest that is not much smaller than it is (FontFor).
constexpr float kRegularSizes[] = {16.0f, 26.0f, 40.0f, 64.0f};
constexpr float kBoldSizes[] = {26.0f, 48.0f};

std::vector<char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels a point of the window that is current now (2 on a high-DPI screen), so the fonts are
// rasterised for the pixels they land on.
float CurrentPixelsPerPoint() {
#if defined(__EMSCRIPTEN__)
    // The page sizes the UI in the canvas's own pixels already.
    return 1.0f;
#else
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window == nullptr) {
        return 1.0f;
    }
    int w = 0;
    int h = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return h > 0 && dh > 0 ? std::max(1.0f, static_cast<float>(dh) / static_cast<float>(h)) : 1.0f;
#endif
}

}  // namespace

UiRenderer::~UiRenderer() {
    if (fontTexture_ != 0) {
        glDeleteTextures(1, &fontTexture_);
    }
}

void UiRenderer::TrackFades(const Scene& scene) {
    const double now = scene.engine().time().realtimeSinceStartup;
    now_ = now;
    if (!tracking_ || scene.engine().sceneGeneration() != generation_) {
        fades_.clear();
        generation_ = scene.engine().sceneGeneration();
        sceneStart_ = now;
        tracking_ = true;
        outgoing_ = std::move(lastFrame_);  // what the old scene last showed, to fade out
    }
    for (const auto& object : scene.objects()) {
        if (!IsFadingPanel(*object)) {
            continue;
        }
        auto [it, added] = fades_.try_emplace(object.get(), Fade{object->activeSelf(), -1.0e9});
        if (!added && it->second.shown != object->activeSelf()) {
            it->second.shown = object->activeSelf();
            it->second.changedAt = now;
        }
    }
}

float UiRenderer::OpacityOf(const GameObject& object) const {
    float opacity = 1.0f;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const auto it = fades_.find(o);
        if (it == fades_.end()) {
            if (!o->activeSelf()) {
                return 0.0f;
            }
            continue;
        }
        const auto t = static_cast<float>((now_ - it->second.changedAt) / kPanelFadeSeconds);
        opacity *= it->second.shown ? std::clamp(t, 0.0f, 1.0f) : std::clamp(1.0f - t, 0.0f, 1.0f);
        if (opacity <= 0.0f) {
            return 0.0f;
        }
    }
    return opacity;
}

void UiRenderer::DrawListDeleter::operator()(ImDrawList* list) const { IM_DELETE(list); }

void UiRenderer::ReplayFading(const DrawListCopy& list, float opacity) const {
    if (!list || opacity <= 0.0f) {
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto fade = [opacity](ImU32 col) {
        const auto a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFFu) * opacity;
        return (col & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a + 0.5f) << IM_COL32_A_SHIFT);
    };
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
            continue;
        }
        dl->PushClipRect(ImVec2(cmd.ClipRect.x, cmd.ClipRect.y), ImVec2(cmd.ClipRect.z, cmd.ClipRect.w), false);
        dl->PushTextureID(cmd.TextureId);
        // Vertex by vertex, in chunks a 16-bit index can reach: the copy's own indices and
        // offsets do not carry over into this frame's list.
        constexpr unsigned int kChunk = 30000;  // whole triangles
        for (unsigned int done = 0; done < cmd.ElemCount; done += kChunk) {
            const unsigned int count = std::min(kChunk, cmd.ElemCount - done);
            dl->PrimReserve(static_cast<int>(count), static_cast<int>(count));
            for (unsigned int i = 0; i < count; ++i) {
                const ImDrawIdx index = list->IdxBuffer[static_cast<int>(cmd.IdxOffset + done + i)];
                const ImDrawVert& v = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + index)];
                dl->PrimVtx(v.pos, v.uv, fade(v.col));
            }
        }
        dl->PopTextureID();
        dl->PopClipRect();
    }
}

float UiRenderer::SceneFade() const {
    return std::clamp(1.0f - static_cast<float>((now_ - sceneStart_) / kSceneFadeSeconds), 0.0f, 1.0f);
}

bool UiRenderer::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    {
        ImFontConfig config;
        config.GlyphRanges = kGameGlyphs;
        atlas.AddFontDefault(&config);  // the fallback, and ImGui's own for anything we do not size
    }
    // Each file is read once for all its sizes, and dropped as soon as the atlas is built.
    const float ppp = CurrentPixelsPerPoint();
    const std::vector<char> regular = ReadFile(kFontPath);
    const std::vector<char> bold = regular.empty() ? std::vector<char>{} : ReadFile(kBoldFontPath);
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.GlyphRanges = kGameGlyphs;
    config.FontDataOwnedByAtlas = false;
    const auto add = [&](const std::vector<char>& ttf, float pixels, std::vector<SizedFont>& into) {
        // ImGui takes the data as writable but leaves it alone when it does not own it.
        void* data = const_cast<char*>(ttf.data());
        if (ImFont* font = atlas.AddFontFromMemoryTTF(data, static_cast<int>(ttf.size()), std::round(pixels * ppp), &config)) {
            into.push_back(SizedFont{font, std::round(pixels * ppp)});
        }
    };
    if (!regular.empty()) {
        for (const float pixels : kRegularSizes) {
            add(regular, pixels, regular_);
        }
    }
    if (!bold.empty()) {
        for (const float pixels : kBoldSizes) {
            add(bold, pixels, bold_);
        }
    }
    // Built while the files are still here: the atlas does not own their data.
    atlas.Build();
#if !defined(__EMSCRIPTEN__)
    UploadAtlas();
#endif
    return !regular_.empty();
}

#if !defined(__EMSCRIPTEN__)
// The page's draw-list renderer uploads the atlas its own way (WebGL2 has no texture swizzle).
void UiRenderer::UploadAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);

    // One byte a texel; the sampler reads it as white with that coverage, which is what ImGui's
    // shader multiplies the text colour by.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

    // ImGui's OpenGL backend makes its own RGBA copy of whatever atlas it finds when it sets up.
    // Let it set up now on a one-texel stand-in, so the real atlas is never widened to four bytes
    // a texel, then hand it the real one.
    ImFontAtlas standIn;
    standIn.TexWidth = 1;
    standIn.TexHeight = 1;
    standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *standIn.TexPixelsRGBA32 = 0xFFFFFFFFu;
    io.Fonts = &standIn;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    io.Fonts = &atlas;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));

    // The glyphs' metrics stay in the fonts; the pixels live on in the texture only.
    atlas.ClearTexData();
    atlas.ClearInputData();
}
#endif

ImFont* UiRenderer::FontFor(float pixels, bool bold) const {
    const std::vector<SizedFont>& fonts = bold && !bold_.empty() ? bold_ : regular_;
    if (fonts.empty()) {
        return ImGui::GetFont();
    }
    // The smallest that is not scaled up by much; scaling down stays sharp.
    for (const SizedFont& f : fonts) {
        if (f.pixels >= pixels * 0.9f) {
            return f.font;
        }
    }
    return fonts.back().font;
}

void UiRenderer::DrawText(const GameObject& object, const ScreenLayout& layout, float dim) {
    const Text* text = object.GetComponent<Text>();
    if (text == nullptr || !text->enabled || text->text.empty()) {
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Box b = BoxOf(object.rect, layout);
    const float size = std::max(1.0f, text->fontSize * layout.scale);
    const bool onButton = object.GetComponent<Button>() != nullptr || (object.parent() != nullptr && object.parent()->GetComponent<Button>() != nullptr);
    ImFont* font = FontFor(size * layout.pixelsPerPointY, onButton);
    const float wrapWidth = object.rect.size.x > 0.0f ? b.Width() : 0.0f;
    const std::vector<std::string> lines = WrapLines(font, size, text->text, wrapWidth);
    const float lineHeight = size * 1.15f;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const float top = object.rect.size.y > 0.0f ? b.Center().y - blockHeight * 0.5f : b.min.y;
    const ImU32 colour = ToImU32(Dimmed(text->color, dim));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, lines[i].c_str()).x;
        float x = b.min.x;
        if (text->align == TextAlign::Center) {
            x = b.Center().x - width * 0.5f;
        } else if (text->align == TextAlign::Right) {
            x = b.max.x - width;
        }
        const float y = top + lineHeight * static_cast<float>(i) + (lineHeight - size) * 0.5f;
        dl->AddText(font, size, ImVec2(x, y), colour, lines[i].c_str());
    }
}

void UiRenderer::DrawObject(const Scene& scene, std::size_t index, const ScreenLayout& layout, bool live) {
    const GameObject& object = *scene.objects()[index];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Box b = BoxOf(object.rect, layout);
    const bool hasArea = object.rect.size.x > 0.0f && object.rect.size.y > 0.0f;
    const float dim = DimOf(object);

    const Button* button = object.GetComponent<Button>();
    const Image* image = object.GetComponent<Image>();
    if (hasArea) {
        if (button != nullptr && button->enabled) {
            const Color fill = image != nullptr ? image->color : Color{0.85f, 0.85f, 0.88f, 1.0f};
            switch (button->style) {
            case ButtonStyle::Normal:
                dl->AddRectFilled(b.min, b.max, ToImU32(Dimmed(fill, dim)), Rounding(b));
                break;
            case ButtonStyle::Round:
                dl->AddCircleFilled(b.Center(), std::min(b.Width(), b.Height()) * 0.5f, ToImU32(Dimmed(fill, dim)), 40);
                break;
            case ButtonStyle::Invisible:
                break;  // a tap area only
            }
            if (image != nullptr && !image->sprite.empty() && button->style != ButtonStyle::Invisible) {
                DrawSprite(dl, image->sprite, b, Dimmed(Color{1.0f, 1.0f, 1.0f, 1.0f}, dim));
            }
        } else if (image != nullptr && image->enabled) {
            const Color colour = Dimmed(image->color, dim);
            if (!image->sprite.empty()) {
                DrawSprite(dl, image->sprite, b, colour);
            } else if (image->color.a > 0.0f) {
                switch (image->shape) {
                case ImageShape::Rect:
                    dl->AddRectFilled(b.min, b.max, ToImU32(colour));
                    break;
                case ImageShape::Rounded:
                    dl->AddRectFilled(b.min, b.max, ToImU32(colour), Rounding(b));
                    break;
                case ImageShape::Circle:
                    dl->AddCircleFilled(b.Center(), std::min(b.Width(), b.Height()) * 0.5f, ToImU32(colour), 40);
                    break;
                case ImageShape::Ring:
                    DrawRing(dl, b, *image, colour, layout.scale);
                    break;
                }
            }
        }
    }

    DrawText(object, layout, dim);

    if (Slider* slider = object.GetComponent<Slider>(); slider != nullptr && slider->enabled && hasArea && live) {
        const bool covered = CoveredLater(scene, index);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, gOpacity);
        ImGui::PushID(slider);
        ImGui::BeginDisabled(covered);
        ImFont* font = FontFor(16.0f, false);
        ImGui::PushFont(font);
        const float height = b.Height();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, std::max(0.0f, (height - ImGui::GetFontSize()) * 0.5f)));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, height * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, height * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, height);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.78f, 0.8f, 0.85f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.72f, 0.75f, 0.82f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.68f, 0.72f, 0.8f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.25f, 0.45f, 0.85f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(0.2f, 0.38f, 0.75f, 1.0f));
        ImGui::SetCursorScreenPos(b.min);
        ImGui::SetNextItemWidth(b.Width());
        float value = slider->value();
        if (ImGui::SliderFloat("##slider", &value, slider->minValue, slider->maxValue, "", ImGuiSliderFlags_AlwaysClamp)) {
            slider->SetValue(value);
        }
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar(4);
        ImGui::PopFont();
        ImGui::EndDisabled();
        ImGui::PopID();
        ImGui::PopStyleVar();
    }

    if (ColorPicker* picker = object.GetComponent<ColorPicker>(); picker != nullptr && picker->enabled && hasArea && live) {
        const bool covered = CoveredLater(scene, index);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, gOpacity);
        ImGui::PushID(picker);
        ImGui::BeginDisabled(covered);
        // The wheel in the top square of the control; what lies below is the control's own (the
        // preview of the picked colour).
        const float side = std::min(b.Width(), b.Height());
        const float pad = std::max(0.0f, std::min(side * 0.04f, (b.Height() - side) * 0.5f));
        ImGui::SetCursorScreenPos(ImVec2(b.Center().x - side * 0.5f + pad, b.min.y + pad));
        ImGui::SetNextItemWidth(side - 2.0f * pad);
        float rgba[4] = {picker->color.r, picker->color.g, picker->color.b, picker->color.a};
        constexpr ImGuiColorEditFlags kFlags = ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoLabel |
                                               ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha |
                                               ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_NoTooltip;
        if (ImGui::ColorPicker4("##picker", rgba, kFlags)) {
            picker->Pick(Color{rgba[0], rgba[1], rgba[2], picker->color.a});
        }
        ImGui::EndDisabled();
        ImGui::PopID();
        ImGui::PopStyleVar();
    }

    if (const Outline* outline = object.GetComponent<Outline>(); outline != nullptr && outline->enabled && hasArea) {
        // The outline follows the shape drawn: a round button or a circle image gets a ring.
        const float w = std::max(1.0f, outline->width * layout.scale);
        const bool round = (button != nullptr && button->style == ButtonStyle::Round) ||
                           (button == nullptr && image != nullptr && image->shape == ImageShape::Circle);
        const bool rounded = (button != nullptr && button->style == ButtonStyle::Normal) ||
                             (button == nullptr && image != nullptr && image->shape == ImageShape::Rounded);
        const float rounding = rounded ? Rounding(b) : 0.0f;
        if (round) {
            dl->AddCircle(b.Center(), std::min(b.Width(), b.Height()) * 0.5f + w * 0.5f, ToImU32(outline->effectColor), 40, w);
        } else {
            dl->AddRect(ImVec2(b.min.x - w * 0.5f, b.min.y - w * 0.5f), ImVec2(b.max.x + w * 0.5f, b.max.y + w * 0.5f),
                        ToImU32(outline->effectColor), rounding, ImDrawFlags_None, w);
        }
    }
}

void UiRenderer::Draw(const Scene& scene, const ScreenLayout& layout, bool blocked) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(layout.windowWidth, layout.windowHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                                        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##game", nullptr, kFlags);
    ImGui::BeginDisabled(blocked);
    // Nothing of the UI spills onto the bars beside the reference screen.
    const Vec2 topLeft = layout.ToWindow({0.0f, 0.0f});
    const Vec2 bottomRight = layout.ToWindow({kScreenWidth, kScreenHeight});
    ImGui::PushClipRect(ToIm(topLeft), ToIm(bottomRight), false);
    TrackFades(scene);
    const float outgoing = outgoing_ ? SceneFade() : 0.0f;
    if (outgoing <= 0.0f) {
        outgoing_.reset();
    }
    const auto& objects = scene.objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const GameObject& object = *objects[i];
        gOpacity = OpacityOf(object) * (1.0f - outgoing);
        if (gOpacity <= 0.0f) {
            continue;
        }
        // A scrolled part shows only inside its view.
        const ScrollView* view = EnclosingScrollView(object);
        if (view != nullptr) {
            const Box clip = BoxOf(view->viewport, layout);
            ImGui::PushClipRect(clip.min, clip.max, true);
        }
        DrawObject(scene, i, layout, object.activeInHierarchy());
        if (view != nullptr) {
            ImGui::PopClipRect();
        }
    }
    gOpacity = 1.0f;
    // This frame's drawing is what a scene change would fade out; the old scene's goes on top.
    lastFrame_.reset(ImGui::GetWindowDrawList()->CloneOutput());
    if (outgoing > 0.0f) {
        ReplayFading(outgoing_, outgoing);
    } else if (const float veil = SceneFade(); veil > 0.0f && generation_ <= 1) {
        // The first scene has nothing before it to cross-fade from: it comes up out of the dark.
        ImGui::GetWindowDrawList()->AddRectFilled(ToIm(topLeft), ToIm(bottomRight),
                                                  ToImU32(Color{kSceneFadeColor.r, kSceneFadeColor.g, kSceneFadeColor.b, veil}));
    }
    ImGui::PopClipRect();
    pointerOnControl_ = !blocked && (ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive());
    ImGui::EndDisabled();
    ImGui::End();
    ImGui::PopStyleVar(2);
}

namespace {

constexpr Vec2 kVideoCloseCenter{492.0f, 52.0f};
constexpr float kVideoCloseRadius = 30.0f;

}  // namespace

bool UiRenderer::HitsVideoClose(Vec2 reference) {
    const float dx = reference.x - kVideoCloseCenter.x;
    const float dy = reference.y - kVideoCloseCenter.y;
    return dx * dx + dy * dy <= kVideoCloseRadius * kVideoCloseRadius;
}

void UiRenderer::DrawVideo(const DesktopRewardedVideo::Screen& video, const ScreenLayout& layout, double realTime) {
    if (!video.showing) {
        return;
    }
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const auto t = static_cast<float>(realTime);
    dl->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(layout.windowWidth, layout.windowHeight), IM_COL32(0, 0, 0, 255));

    // The "video": slowly shifting colours behind a coin that bounces.
    const auto at = [&](float x, float y) { return ToIm(layout.ToWindow({x, y})); };
    const float hue = std::fmod(t * 0.05f, 1.0f);
    float r1 = 0.0f, g1 = 0.0f, b1 = 0.0f, r2 = 0.0f, g2 = 0.0f, b2 = 0.0f;
    ImGui::ColorConvertHSVtoRGB(hue, 0.55f, 0.55f, r1, g1, b1);
    ImGui::ColorConvertHSVtoRGB(std::fmod(hue + 0.35f, 1.0f), 0.6f, 0.35f, r2, g2, b2);
    const ImU32 top = ToImU32(Color{r1, g1, b1, 1.0f});
    const ImU32 bottom = ToImU32(Color{r2, g2, b2, 1.0f});
    dl->AddRectFilledMultiColor(at(0.0f, 0.0f), at(kScreenWidth, kScreenHeight), top, top, bottom, bottom);
    const float bounce = std::fabs(std::sin(t * 2.6f));
    DrawCoin(dl, at(270.0f, 470.0f - 140.0f * bounce), 70.0f * layout.scale, Color{1.0f, 1.0f, 1.0f, 1.0f});

    ImFont* big = FontFor(40.0f * layout.scale * layout.pixelsPerPointY, true);
    ImFont* small = FontFor(26.0f * layout.scale * layout.pixelsPerPointY, false);
    const auto centred = [&](ImFont* font, float size, float y, const char* text) {
        const float s = size * layout.scale;
        const float w = font->CalcTextSizeA(s, FLT_MAX, 0.0f, text).x;
        const ImVec2 p = at(270.0f, y);
        dl->AddText(font, s, ImVec2(p.x - w * 0.5f, p.y), IM_COL32(255, 255, 255, 255), text);
    };
    centred(big, 40.0f, 200.0f, "Rewarded video");
    const std::string status = video.closable
                                   ? std::string("Reward earned!")
                                   : "Reward in " + std::to_string(static_cast<int>(std::ceil(DesktopRewardedVideo::kVideoSeconds - video.elapsed))) + " s";
    centred(small, 26.0f, 640.0f, status.c_str());

    // Progress along the bottom.
    const ImVec2 barMin = at(40.0f, 880.0f);
    const ImVec2 barMax = at(500.0f, 900.0f);
    dl->AddRectFilled(barMin, barMax, IM_COL32(255, 255, 255, 60), 10.0f * layout.scale);
    const ImVec2 fillMax(barMin.x + (barMax.x - barMin.x) * video.progress, barMax.y);
    if (video.progress > 0.0f) {
        dl->AddRectFilled(barMin, fillMax, IM_COL32(255, 210, 60, 255), 10.0f * layout.scale);
    }

    if (video.closable) {
        const ImVec2 c = at(kVideoCloseCenter.x, kVideoCloseCenter.y);
        const float r = kVideoCloseRadius * layout.scale;
        dl->AddCircleFilled(c, r, IM_COL32(255, 255, 255, 230), 32);
        const float k = r * 0.4f;
        dl->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), IM_COL32(30, 30, 30, 255), std::max(2.0f, r * 0.15f));
        dl->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), IM_COL32(30, 30, 30, 255), std::max(2.0f, r * 0.15f));
    }
}

}  // namespace qr::desktop
