// The UiRenderer's fonts: DejaVu read from disk and rasterised into ImGui's atlas at the few sizes
// the labels use, for the pixels a point the host hands in; FontFor picks a size for a label. The
// host uploads the atlas its own way (the window as one byte a texel, the page's draw-list
// renderer as its WebGL2 allows).
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <utility>
#include <vector>

namespace qr::view {

namespace {

// Every character the game writes is printable ASCII (the labels, the numbers, the prices), so
// the atlas holds those and nothing else.
constexpr ImWchar kGameGlyphs[] = {0x0020, 0x007E, 0};

// The sizes the labels are rasterised at, in pixels at one pixel a point; a label takes the
// smallest that is not much smaller than it is (FontFor).
constexpr float kRegularSizes[] = {16.0f, 26.0f, 40.0f, 64.0f};
constexpr float kBoldSizes[] = {26.0f, 48.0f};

// Read with stdio rather than a stream: on the page, a std::ifstream alone links in the whole of
// the C++ locale machinery (some 70 KB of the wasm).
std::vector<char> ReadFile(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return {};
    }
    std::vector<char> data;
    char block[16384];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
        data.insert(data.end(), block, block + got);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return failed ? std::vector<char>{} : data;
}

}  // namespace

UiRenderer::~UiRenderer() = default;

BakedFonts::~BakedFonts() {
    if (atlas != nullptr) {
        IM_DELETE(atlas);
    }
}

BakedFonts::BakedFonts(BakedFonts&& other) noexcept
    : atlas(std::exchange(other.atlas, nullptr)),
      pixelsPerPoint(other.pixelsPerPoint),
      regular(std::move(other.regular)),
      bold(std::move(other.bold)) {}

BakedFonts& BakedFonts::operator=(BakedFonts&& other) noexcept {
    if (this != &other) {
        if (atlas != nullptr) {
            IM_DELETE(atlas);
        }
        atlas = std::exchange(other.atlas, nullptr);
        pixelsPerPoint = other.pixelsPerPoint;
        regular = std::move(other.regular);
        bold = std::move(other.bold);
    }
    return *this;
}

BakedFonts BakeFonts(float pixelsPerPoint) {
    BakedFonts baked;
    baked.pixelsPerPoint = pixelsPerPoint;
    baked.atlas = IM_NEW(ImFontAtlas)();
    ImFontAtlas& atlas = *baked.atlas;
    // The texture only as tall as the glyphs need: rounded up to a power of two it would be
    // close to twice that, and every GL we draw with takes any height.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    {
        ImFontConfig config;
        config.GlyphRanges = kGameGlyphs;
        atlas.AddFontDefault(&config);  // the fallback, and ImGui's own for anything we do not size
    }
    // Each file is read once for all its sizes, and dropped as soon as the atlas is built.
    const std::vector<char> regular = ReadFile(UiRenderer::kFontPath);
    const std::vector<char> bold = regular.empty() ? std::vector<char>{} : ReadFile(UiRenderer::kBoldFontPath);
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.GlyphRanges = kGameGlyphs;
    config.FontDataOwnedByAtlas = false;
    const auto add = [&](const std::vector<char>& ttf, float pixels, std::vector<BakedFonts::Sized>& into) {
        // ImGui takes the data as writable but leaves it alone when it does not own it.
        void* data = const_cast<char*>(ttf.data());
        const float size = std::round(pixels * pixelsPerPoint);
        if (ImFont* font = atlas.AddFontFromMemoryTTF(data, static_cast<int>(ttf.size()), size, &config)) {
            into.push_back(BakedFonts::Sized{font, size});
        }
    };
    if (!regular.empty()) {
        for (const float pixels : kRegularSizes) {
            add(regular, pixels, baked.regular);
        }
    }
    if (!bold.empty()) {
        for (const float pixels : kBoldSizes) {
            add(bold, pixels, baked.bold);
        }
    }
    // Built while the files are still here: the atlas does not own their data.
    atlas.Build();
    atlas.ClearInputData();
    return baked;
}

void UiRenderer::StartBakingFonts(float pixelsPerPoint) { baking_ = std::async(std::launch::async, BakeFonts, pixelsPerPoint); }

bool UiRenderer::LoadFonts(float pixelsPerPoint) {
    BakedFonts baked;
    if (baking_.valid()) {
        baked = baking_.get();
    }
    if (baked.atlas == nullptr || baked.pixelsPerPoint != pixelsPerPoint) {
        baked = BakeFonts(pixelsPerPoint);
    }
    fontsLoaded_ = true;
    // The context's own (empty) atlas makes way for this one, which the context owns from now on.
    ImGuiIO& io = ImGui::GetIO();
    IM_DELETE(io.Fonts);
    io.Fonts = std::exchange(baked.atlas, nullptr);
    regular_ = std::move(baked.regular);
    bold_ = std::move(baked.bold);
    return !regular_.empty();
}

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

}  // namespace qr::view
