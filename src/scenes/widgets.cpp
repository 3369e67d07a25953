#include "scenes/widgets.h"

#include <utility>

#include "engine/audio_source.h"
#include "game/names.h"
#include "state/save_notice.h"

namespace qr::widgets {

GameObject& MakeObject(Scene& scene, const std::string& name, GameObject* parent, Rect rect) {
    GameObject& object = scene.CreateObject(name, parent);
    object.rect = rect;
    return object;
}

GameObject& MakePanel(Scene& scene, const std::string& name, GameObject* parent, Rect rect, Color fill, ImageShape shape) {
    GameObject& panel = MakeObject(scene, name, parent, rect);
    panel.AddComponent<Image>(fill, shape);
    return panel;
}

GameObject& MakeScreenPanel(Scene& scene, const std::string& name) {
    // The rectangle is given as centre and size: 270 plus or minus 270 spans 0 to 540, and 480
    // plus or minus 480 spans 0 to 960.
    GameObject& panel = MakePanel(scene, name, nullptr, Rect{{270.0f, 480.0f}, {540.0f, 960.0f}}, kDimColor, ImageShape::Rect);
    panel.anchor = Anchor::Fill;  // over the whole of a tall phone too
    panel.SetActive(false);
    return panel;
}

Text& MakeLabel(Scene& scene, const std::string& name, GameObject* parent, Rect rect, const std::string& text, float size,
                Color color, TextAlign align) {
    GameObject& object = MakeObject(scene, name, parent, rect);
    Text& label = object.AddComponent<Text>(text, size);
    label.color = color;
    label.align = align;
    return label;
}

Button& MakeButton(Scene& scene, const std::string& name, GameObject* parent, Rect rect, Color fill, const std::string& label,
                   float size, const std::string& operation, const std::string& argument, std::function<void()> action) {
    GameObject& object = MakeObject(scene, name, parent, rect);
    object.AddComponent<Image>(fill, ImageShape::Rounded);
    object.AddComponent<Text>(label, size).color = kWhite;
    Button& button = object.AddComponent<Button>();
    button.Bind(operation, argument, std::move(action));
    return button;
}

void AddSaveNotice(Scene& scene, const SaveFile& save) {
    constexpr Color kNoticeColor{0.70f, 0.20f, 0.18f, 1.0f};
    GameObject& holder = scene.CreateObject("SaveNotice");
    SaveNotice& notice = holder.AddComponent<SaveNotice>(save);
    GameObject& strip = MakePanel(scene, "SaveNoticeStrip", &holder, Rect{{270.0f, 938.0f}, {540.0f, 44.0f}}, kNoticeColor,
                                  ImageShape::Rect);
    strip.anchor = Anchor::Bottom;
    Text& text = strip.AddComponent<Text>("", kSmallestText);
    text.color = kWhite;
    strip.SetActive(false);
    notice.label = &text;
}

void AddUiClicks(Scene& scene) {
    AudioSource& click = scene.CreateObject("UiSounds").AddComponent<AudioSource>(clips::kUiClick, false);
    for (Button* button : scene.FindComponents<Button>()) {
        if (button->style == ButtonStyle::Normal) {
            // Buttons share this one source by pointer, so it must live as long as they do.
            button->clickSound = &click;
            button->clickClip = clips::kUiClick;
        }
    }
}

}  // namespace qr::widgets
