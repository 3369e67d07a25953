// The UiRenderer's drawing of one scene object: its button or image (shape, colour, picture,
// countdown ring), its text label, the slider and colour picker ImGui runs for it, its outline.
#include "app/view/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <string>
#include <vector>

#include "app/view/ui_paint.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace qr::view {

using namespace ui_paint;

namespace {

// An image at or below this alpha does not count as covering a control (CoveredLater), so a nearly
// clear panel lets the pointer through to it.
constexpr float kOpaqueAlpha = 0.02f;
constexpr float kPressedShade = 0.78f;

// A label's lines: its own line breaks, and words wrapped to `width` (when positive).
std::vector<std::string> WrapLines(ImFont* font, float size, const std::string& text, float width) {
    // An empty text gives one empty line, and a break at the very end gives a last empty one:
    // "a\n" comes back as "a" and "". Spaces at the start of a line are lost, since a word joins
    // with a space only when the line already holds something.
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
            // A word wider than `width` is not split: with the line still empty it is taken whole
            // and runs past the edge, so no blank line is pushed ahead of it.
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

// An object without a button anywhere above it is drawn at full strength. A label on a button that
// cannot be used dims with that button, because the search goes up through the parents.
float DimOf(const GameObject& object) {
    const Button* button = ButtonOf(object);
    return button != nullptr && (!button->interactable || !button->enabled) ? 0.45f : 1.0f;
}

// Starts from the parent, so an object is not its own descendant.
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
    // Objects are drawn in scene order, so only those with a higher index can lie on top. The test
    // is on the centre alone: a panel that overlaps an edge but misses the centre leaves the
    // control usable.
    for (std::size_t i = index + 1; i < objects.size(); ++i) {
        const GameObject& other = *objects[i];
        if (!other.activeInHierarchy() || IsDescendantOf(other, self) || !other.rect.Contains(self.rect.center)) {
            continue;
        }
        const Image* image = other.GetComponent<Image>();
        const Button* button = other.GetComponent<Button>();
        if ((image != nullptr && image->color.a > kOpaqueAlpha) ||
            (button != nullptr && button->style != ButtonStyle::Invisible)) {
            return true;
        }
    }
    return false;
}

// The countdown ring: a faint full track, and over it the part of the turn still left, from
// twelve o'clock clockwise, so the drawn arc shortens as the time runs out.
void DrawRing(const Paint& paint, const Box& b, const Image& image, Color colour, float scale) {
    ImDrawList* dl = paint.dl;
    const float width = std::max(1.0f, image.ringWidth * scale);
    // Half the stroke is taken off so that the ring's outer edge meets the box and does not spill
    // over it: in a 100 by 100 box with a stroke of 8 the radius is 46, and the ring covers 42 to
    // 50.
    const float radius = std::min(b.Width(), b.Height()) * 0.5f - width * 0.5f;
    if (radius <= 0.0f) {
        return;
    }
    dl->AddCircle(b.Center(), radius, paint.Of(Color{1.0f, 1.0f, 1.0f, 0.28f}), 64, width);
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) {
        return;
    }
    // Window y grows downwards, so a growing angle turns clockwise and minus a quarter turn is the
    // top. A fill of 0.25 ends at angle 0, three o'clock, and gets 16 of the full circle's 64
    // segments.
    constexpr float kStart = -std::numbers::pi_v<float> * 0.5f;
    const float end = kStart + 2.0f * std::numbers::pi_v<float> * fill;
    const int segments = std::max(2, static_cast<int>(64.0f * fill));
    dl->PathArcTo(b.Center(), radius, kStart, end, segments);
    dl->PathStroke(paint.Of(colour), ImDrawFlags_None, width);
}

}  // namespace

// Works in window points throughout; pixels matter only for the choice of font. A rect without a
// width does not wrap and one without a height hangs its lines down from its position, so a label
// can be placed by a point alone.
void UiRenderer::DrawText(const GameObject& object, const ScreenLayout& layout, float dim, float opacity) {
    const Text* text = object.GetComponent<Text>();
    if (text == nullptr || !text->enabled || text->text.empty()) {
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Box b = BoxOf(object.rect, layout);
    const float size = std::max(1.0f, text->fontSize * layout.scale);
    // Looks only at the object and its direct parent, unlike ButtonOf, which searches all the way
    // up: a label deeper inside a button is dimmed with it but stays in the regular face.
    const bool onButton = object.GetComponent<Button>() != nullptr ||
                          (object.parent() != nullptr && object.parent()->GetComponent<Button>() != nullptr);
    // The font is chosen by the real pixels the label covers, while measuring and drawing below
    // keep `size` in points. A 20 point label at 2 pixels a point asks for 40 pixels, and ImGui
    // scales the glyphs back to 20 points.
    ImFont* font = FontFor(size * layout.pixelsPerPointY, onButton);
    const float wrapWidth = object.rect.size.x > 0.0f ? b.Width() : 0.0f;
    const std::vector<std::string> lines = WrapLines(font, size, text->text, wrapWidth);
    const float lineHeight = size * 1.15f;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Centred as a block: three lines at size 20 are 23 apart and 69 tall, so in a box 100 tall
    // they start 15.5 below its top. A block taller than its box sticks out equally above and
    // below.
    const float top = object.rect.size.y > 0.0f ? b.Center().y - blockHeight * 0.5f : b.min.y;
    const ImU32 colour = ToImU32(Dimmed(text->color, dim), opacity);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, lines[i].c_str()).x;
        float x = b.min.x;
        if (text->align == TextAlign::Center) {
            x = b.Center().x - width * 0.5f;
        } else if (text->align == TextAlign::Right) {
            x = b.max.x - width;
        }
        // The extra 15 percent of line height is split above and below the glyphs, which keeps a
        // single line centred in its box.
        const float y = top + lineHeight * static_cast<float>(i) + (lineHeight - size) * 0.5f;
        dl->AddText(font, size, ImVec2(x, y), colour, lines[i].c_str());
    }
}

// Paints from back to front: shape or picture, label, ImGui control, outline. `live` is false for
// an object that is no longer active but still fading out; it is drawn, but its slider or picker
// is not run, so it can take no input. `opacity` reaches the shapes through Paint and the controls
// through ImGui's style alpha.
void UiRenderer::DrawObject(const Scene& scene, std::size_t index, const ScreenLayout& layout, bool live, float opacity) {
    const GameObject& object = *scene.objects()[index];
    const Paint paint{ImGui::GetWindowDrawList(), opacity};
    ImDrawList* dl = paint.dl;
    const Box b = BoxOf(object.rect, layout);
    const bool hasArea = object.rect.size.x > 0.0f && object.rect.size.y > 0.0f;
    const float dim = DimOf(object);

    const Button* button = object.GetComponent<Button>();
    const Image* image = object.GetComponent<Image>();
    if (hasArea) {
        // A button that is not enabled falls through to the image branch, so its image is still
        // drawn as a plain one, dimmed by DimOf.
        if (button != nullptr && button->enabled) {
            Color fill = image != nullptr ? image->color : Color{0.85f, 0.85f, 0.88f, 1.0f};
            if (button == pressed_) {
                // Held down: darker, as a pressed key is, until the release.
                fill = Color{fill.r * kPressedShade, fill.g * kPressedShade, fill.b * kPressedShade, fill.a};
            }
            switch (button->style) {
            case ButtonStyle::Normal:
                dl->AddRectFilled(b.min, b.max, paint.Of(Dimmed(fill, dim)), Rounding(b));
                break;
            case ButtonStyle::Round:
                dl->AddCircleFilled(b.Center(), std::min(b.Width(), b.Height()) * 0.5f, paint.Of(Dimmed(fill, dim)), 40);
                break;
            case ButtonStyle::Invisible:
                break;  // a tap area only
            }
            if (image != nullptr && !image->sprite.empty() && button->style != ButtonStyle::Invisible) {
                // The image's colour has already gone into the button's face, so the picture is
                // tinted plain white here; a picture without a button takes the image's colour
                // instead. On a button that cannot be used, white becomes 0.85 grey at 0.67 alpha.
                DrawSprite(paint, image->sprite, b, Dimmed(Color{1.0f, 1.0f, 1.0f, 1.0f}, dim));
            }
        } else if (image != nullptr && image->enabled) {
            const Color colour = Dimmed(image->color, dim);
            // A picture takes precedence over the shape, which is then ignored.
            if (!image->sprite.empty()) {
                DrawSprite(paint, image->sprite, b, colour);
            } else if (image->color.a > 0.0f) {
                switch (image->shape) {
                case ImageShape::Rect:
                    dl->AddRectFilled(b.min, b.max, paint.Of(colour));
                    break;
                case ImageShape::Rounded:
                    dl->AddRectFilled(b.min, b.max, paint.Of(colour), Rounding(b));
                    break;
                case ImageShape::Circle:
                    dl->AddCircleFilled(b.Center(), std::min(b.Width(), b.Height()) * 0.5f, paint.Of(colour), 40);
                    break;
                case ImageShape::Ring:
                    DrawRing(paint, b, *image, colour, layout.scale);
                    break;
                }
            }
        }
    }

    DrawText(object, layout, dim, opacity);

    if (Slider* slider = object.GetComponent<Slider>(); slider != nullptr && slider->enabled && hasArea && live) {
        const bool covered = CoveredLater(scene, index);
        // The alpha is pushed before BeginDisabled, which scales the current alpha for a covered
        // control. The pops at the end must mirror the pushes, so this one comes off last, after
        // EndDisabled has put the alpha back.
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, opacity);
        // The sliders share the label "##slider", so the component's address is what tells them
        // apart; without it, two sliders in one scene would have the same ImGui id and a drag
        // could not be told to one of them.
        ImGui::PushID(slider);
        ImGui::BeginDisabled(covered);
        ImFont* font = FontFor(16.0f, false);
        ImGui::PushFont(font);
        const float height = b.Height();
        // ImGui makes a slider as tall as its font plus twice the padding, so the padding is
        // worked out to fill the box: 40 high with a 16 font gives 12, and 16 + 24 = 40.
        // GetFontSize() reads the font just pushed, so PushFont has to come first.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, std::max(0.0f, (height - ImGui::GetFontSize()) * 0.5f)));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, height * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, height * 0.5f);
        // A grab at least as wide as the slider is tall, with its corners rounded by half that,
        // comes out as a round knob.
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, height);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.78f, 0.8f, 0.85f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.72f, 0.75f, 0.82f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.68f, 0.72f, 0.8f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.25f, 0.45f, 0.85f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(0.2f, 0.38f, 0.75f, 1.0f));
        ImGui::SetCursorScreenPos(b.min);
        ImGui::SetNextItemWidth(b.Width());
        float value = slider->value();
        // ImGui edits a copy, and SetValue runs only in a frame where the pointer changed it, so
        // values set by the game are not written back. The empty format hides the number.
        if (ImGui::SliderFloat("##slider", &value, slider->minValue, slider->maxValue, "", ImGuiSliderFlags_AlwaysClamp)) {
            slider->SetValue(value);
        }
        // The counts must match the five colours and four style variables pushed above, or the
        // styles leak into whatever is drawn next.
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar(4);
        ImGui::PopFont();
        ImGui::EndDisabled();
        ImGui::PopID();
        ImGui::PopStyleVar();
    }

    if (ColorPicker* picker = object.GetComponent<ColorPicker>(); picker != nullptr && picker->enabled && hasArea && live) {
        const bool covered = CoveredLater(scene, index);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, opacity);
        ImGui::PushID(picker);
        ImGui::BeginDisabled(covered);
        // The wheel in the top square of the control; what lies below is the control's own (the
        // preview of the picked colour).
        const float side = std::min(b.Width(), b.Height());
        // The margin never takes more than half the spare height, so it shrinks to nothing in a
        // square or wide control. A control 200 wide and 260 high has a side of 200 and a margin
        // of 8, which leaves the wheel 184.
        const float pad = std::max(0.0f, std::min(side * 0.04f, (b.Height() - side) * 0.5f));
        ImGui::SetCursorScreenPos(ImVec2(b.Center().x - side * 0.5f + pad, b.min.y + pad));
        ImGui::SetNextItemWidth(side - 2.0f * pad);
        float rgba[4] = {picker->color.r, picker->color.g, picker->color.b, picker->color.a};
        constexpr ImGuiColorEditFlags kFlags = ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoLabel |
                                               ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha |
                                               ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_NoTooltip;
        if (ImGui::ColorPicker4("##picker", rgba, kFlags)) {
            // The wheel edits no alpha, so the picker's own is passed on unchanged.
            picker->Pick(Color{rgba[0], rgba[1], rgba[2], picker->color.a});
        }
        ImGui::EndDisabled();
        ImGui::PopID();
        ImGui::PopStyleVar();
    }

    // Drawn last so that it lies over the control, and also while the object fades out. Its colour
    // takes the opacity but not the dimming, so it stays clear on a button that cannot be used.
    if (const Outline* outline = object.GetComponent<Outline>(); outline != nullptr && outline->enabled && hasArea) {
        // The outline follows the shape drawn: a round button or a circle image gets a ring.
        const float w = std::max(1.0f, outline->width * layout.scale);
        // When there is a button its style alone decides, whatever shape the image has; an
        // Invisible button therefore gets square corners.
        const bool round = (button != nullptr && button->style == ButtonStyle::Round) ||
                           (button == nullptr && image != nullptr && image->shape == ImageShape::Circle);
        const bool rounded = (button != nullptr && button->style == ButtonStyle::Normal) ||
                             (button == nullptr && image != nullptr && image->shape == ImageShape::Rounded);
        const float rounding = rounded ? Rounding(b) : 0.0f;
        if (round) {
            dl->AddCircle(b.Center(), std::min(b.Width(), b.Height()) * 0.5f + w * 0.5f, paint.Of(outline->effectColor), 40, w);
        } else {
            // Pushed out by half the stroke so the line lies wholly outside the shape: a width of
            // 4 around a box from 0 to 100 is drawn along -2 and 102 and covers -4 to 0 on the
            // near side.
            dl->AddRect(ImVec2(b.min.x - w * 0.5f, b.min.y - w * 0.5f), ImVec2(b.max.x + w * 0.5f, b.max.y + w * 0.5f),
                        paint.Of(outline->effectColor), rounding, ImDrawFlags_None, w);
        }
    }
}

}  // namespace qr::view
