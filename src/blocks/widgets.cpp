#include "blocks/widgets.h"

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

GameObject& MakePanel(Scene& scene, const PanelDesc& desc) {
    GameObject& panel = MakeObject(scene, desc.name, desc.parent, desc.rect);
    panel.AddComponent<Image>(desc.fill, desc.shape);
    return panel;
}

GameObject& MakeScreenPanel(Scene& scene, const std::string& name) {
    GameObject& panel = MakePanel(
        scene, {.name = name, .rect = Rect{{270.0f, 480.0f}, {540.0f, 960.0f}}, .fill = kDimColor, .shape = ImageShape::Rect});
    panel.anchor = Anchor::Fill;  // over the whole of a tall phone too
    panel.SetActive(false);
    return panel;
}

Text& MakeLabel(Scene& scene, const LabelDesc& desc) {
    GameObject& object = MakeObject(scene, desc.name, desc.parent, desc.rect);
    Text& label = object.AddComponent<Text>(desc.text, desc.size);
    label.color = desc.color;
    label.align = desc.align;
    return label;
}

Button& MakeButton(Scene& scene, ButtonDesc desc) {
    GameObject& object = MakeObject(scene, desc.name, desc.parent, desc.rect);
    object.AddComponent<Image>(desc.fill, ImageShape::Rounded);
    object.AddComponent<Text>(desc.label, desc.size).color = kWhite;
    Button& button = object.AddComponent<Button>();
    button.Bind(desc.bind.operation, desc.bind.argument, std::move(desc.bind.action));
    return button;
}

void AddSaveNotice(Scene& scene, const SaveFile& save) {
    constexpr Color kNoticeColor{0.70f, 0.20f, 0.18f, 1.0f};
    GameObject& holder = scene.CreateObject("SaveNotice");
    SaveNotice& notice = holder.AddComponent<SaveNotice>(save);
    GameObject& strip = MakePanel(scene, {.name = "SaveNoticeStrip",
                                          .parent = &holder,
                                          .rect = Rect{{270.0f, 938.0f}, {540.0f, 44.0f}},
                                          .fill = kNoticeColor,
                                          .shape = ImageShape::Rect});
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
            button->clickSound = &click;
            button->clickClip = clips::kUiClick;
        }
    }
}

}  // namespace qr::widgets
