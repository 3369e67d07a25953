#include "app/desktop/window_probes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/scene_query.h"
#include "engine/types.h"

namespace qr::desktop::window_commands {

namespace {

std::string Rgb255(Color c) {
    // Clamping before scaling keeps each channel within 0 to 255 even for colours outside the unit
    // range. Rounding is to the nearest step: 0.5 gives 127.5, printed as 128.
    const auto ch = [](float v) { return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f))); };
    return ch(c.r) + " " + ch(c.g) + " " + ch(c.b);
}

// Where a material is seen: the biggest shown part drawn with it whose centre the scene's camera
// has on screen, in window pixels.
std::optional<Vec2> WhereDrawn(const WindowCommandTargets& t, const Material& material) {
    const Scene* s = t.engine->currentScene();
    // With no scene the camera is null too, so the one check below covers both cases and s can be
    // dereferenced after it.
    const Camera* camera = s != nullptr ? s->FindComponent<Camera>() : nullptr;
    if (camera == nullptr) {
        return std::nullopt;
    }
    std::optional<Vec2> where;
    float biggestArea = 0.0f;
    for (const MeshRenderer* mesh : s->FindComponents<MeshRenderer>()) {
        // Materials are compared by address, so another material with the same colour does not
        // match. Parts that are inactive, or sit under an inactive parent, are passed over.
        if (mesh->material != &material || !mesh->gameObject().activeInHierarchy()) {
            continue;
        }
        const Vec3 screen = camera->WorldToScreenPoint(mesh->gameObject().worldPosition() + mesh->offset);
        // A positive z means the point lies in front of the camera; without that test a point
        // behind it could still project to x and y inside the screen. Only the part's centre
        // counts, so a part with just an edge in view is left out.
        const bool onScreen =
            screen.z > 0.0f && screen.x >= 0.0f && screen.x <= kScreenWidth && screen.y >= 0.0f && screen.y <= kScreenHeight;
        const Vec3 sz = mesh->size;
        // The largest face of the box stands for its size, so a thin slab ranks by its broad side:
        // 4 x 0.1 x 3 gives the areas 0.4, 0.3 and 12, and 12 is used. This is world size,
        // whatever the distance from the camera.
        const float area = std::max({sz.x * sz.y, sz.y * sz.z, sz.x * sz.z});
        // The strict comparison keeps the first of equally large parts, and a part with no area is
        // never chosen.
        if (onScreen && area > biggestArea) {
            biggestArea = area;
            where = t.window->Layout().ToPixels({screen.x, screen.y});
        }
    }
    return where;
}

}  // namespace

// The button `OPERATION [ARG]` names in the current scene, or the error to give.
Button* NamedButton(const WindowCommandTargets& t, const Args& args, std::string& error) {
    const Scene* s = t.engine->currentScene();
    // args[0] is read unchecked, so callers must make sure there is at least one word. A missing
    // scene ends in the same error as an unknown button, and error is left untouched when a button
    // is found.
    Button* button = s != nullptr ? FindButton(*s, args[0], args.size() > 1 ? args[1] : "") : nullptr;
    if (button == nullptr) {
        error = "no button bound to " + args[0] + (args.size() > 1 ? " " + args[1] : "");
    }
    return button;
}

CommandResult ProbeButton(const WindowCommandTargets& t, const Args& args) {
    if (args.empty() || args.size() > 2) {
        return CommandResult::Error("probe-button takes an operation and an optional argument");
    }
    std::string error;
    const Button* button = NamedButton(t, args, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    const Vec2 p = t.window->Layout().ToPixels(button->gameObject().rect.center);
    // A button without an Image is printed with the default Color. The radius below is half the
    // shorter side, taken from reference units to points by scale and on to pixels by
    // pixelsPerPointX: an 80 x 60 button at scale 1.5 with 2 pixels per point gives 30 * 1.5 * 2 =
    // 90.
    const Image* image = button->gameObject().GetComponent<Image>();
    *t.out << "probe-button: " << button->binding.ToString() << " at " << std::lround(p.x) << " " << std::lround(p.y) << " "
           << (button->gameObject().activeInHierarchy() ? "shown" : "hidden") << " colour "
           << Rgb255(image != nullptr ? image->color : Color{}) << " radius "
           << std::lround(std::min(button->gameObject().rect.size.x, button->gameObject().rect.size.y) * 0.5f *
                          t.window->Layout().scale * t.window->Layout().pixelsPerPointX)
           << std::endl;
    return CommandResult::Ok();
}

CommandResult ProbeMaterial(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("probe-material takes a material name");
    }
    const Material* material = t.engine->materials().Find(args[0]);
    if (material == nullptr) {
        return CommandResult::Error("no material named " + args[0]);
    }
    *t.out << "probe-material: " << material->name << " colour " << Rgb255(material->color);
    // The position is optional: when no part qualifies, the line ends after the colour and the
    // command still succeeds, so a reader must allow for a missing "at".
    if (const std::optional<Vec2> where = WhereDrawn(t, *material)) {
        *t.out << " at " << std::lround(where->x) << " " << std::lround(where->y);
    }
    *t.out << std::endl;
    return CommandResult::Ok();
}

// where OPERATION [ARG]: the button's centre in window points, where a real pointer would tap it.
CommandResult Where(const WindowCommandTargets& t, const Args& args) {
    if (args.empty() || args.size() > 2) {
        return CommandResult::Error("where takes an operation and an optional argument");
    }
    std::string error;
    const Button* button = NamedButton(t, args, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    // ToWindow gives points where probe-button's ToPixels gives pixels; the two differ on a
    // display with more than one pixel per point.
    const Vec2 at = t.window->Layout().ToWindow(button->gameObject().rect.center);
    *t.out << "where: " << button->binding.ToString() << " " << std::lround(at.x) << " " << std::lround(at.y) << std::endl;
    return CommandResult::Ok();
}

// where-slider NAME FRACTION: a point on a slider's track, in window points.
CommandResult WhereSlider(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 2) {
        return CommandResult::Error("where-slider takes an object name and a fraction of the track");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    if (object == nullptr || object->GetComponent<Slider>() == nullptr) {
        return CommandResult::Error("no slider named " + args[0]);
    }
    float fraction = 0.0f;
    try {
        fraction = std::stof(args[1]);
    } catch (const std::exception&) {
        // std::stof throws both for text that is no number and for one out of range, and either
        // ends here as a command error.
        return CommandResult::Error("where-slider: not a fraction: " + args[1]);
    }
    const Rect& r = object->rect;
    // The fraction runs from the left edge and is held to the track: with centre 400 and width
    // 200, 0.25 gives 400 - 100 + 50 = 350, and 1.5 gives the right end, 500. The line printed
    // below repeats the fraction as it was typed.
    const Vec2 ref{r.center.x - r.size.x * 0.5f + r.size.x * std::clamp(fraction, 0.0f, 1.0f), r.center.y};
    const Vec2 at = t.window->Layout().ToWindow(ref);
    *t.out << "where: " << args[0] << " " << args[1] << " " << std::lround(at.x) << " " << std::lround(at.y) << std::endl;
    return CommandResult::Ok();
}

// where-object NAME FX FY: a point of an object (a panel, the colour picker) at fractions of its
// width from its left edge and of its height from its top, in window points.
CommandResult WhereObject(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 3) {
        return CommandResult::Error("where-object takes an object name and two fractions");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    if (object == nullptr) {
        return CommandResult::Error("no object named " + args[0]);
    }
    float fx = 0.0f;
    float fy = 0.0f;
    try {
        fx = std::stof(args[1]);
        fy = std::stof(args[2]);
    } catch (const std::exception&) {
        return CommandResult::Error("where-object: not fractions: " + args[1] + " " + args[2]);
    }
    const Rect& r = object->rect;
    // Unlike where-slider, the fractions are not clamped, so values below 0 or above 1 name points
    // outside the object. With centre (400, 300) and size 200 x 100, fractions 0.25 and 0.5 give
    // (350, 300).
    const Vec2 ref{r.center.x - r.size.x * 0.5f + r.size.x * fx, r.center.y - r.size.y * 0.5f + r.size.y * fy};
    const Vec2 at = t.window->Layout().ToWindow(ref);
    *t.out << "where: " << args[0] << " " << args[1] << " " << args[2] << " " << std::lround(at.x) << " " << std::lround(at.y)
           << std::endl;
    return CommandResult::Ok();
}

// probe-label NAME: what a label says and whether it shows.
CommandResult ProbeLabel(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("probe-label takes an object name");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    const Text* text = object != nullptr ? object->GetComponent<Text>() : nullptr;
    // An unknown object and an object without a Text give the same error. The text is printed last
    // on the line because it may itself contain spaces.
    if (text == nullptr) {
        return CommandResult::Error("no label named " + args[0]);
    }
    *t.out << "probe-label: " << args[0] << " " << (object->activeInHierarchy() ? "shown" : "hidden") << " text " << text->text
           << std::endl;
    return CommandResult::Ok();
}

// probe-shown NAME: whether an object (a panel, a button) shows.
CommandResult ProbeShown(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("probe-shown takes an object name");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    if (object == nullptr) {
        return CommandResult::Error("no object named " + args[0]);
    }
    *t.out << "probe-shown: " << args[0] << " " << (object->activeInHierarchy() ? "shown" : "hidden") << std::endl;
    return CommandResult::Ok();
}

// probe-seen NAME: where the scene's camera shows an object (its position, as the level places
// the buttons over it), in window pixels, and whether it shows.
CommandResult ProbeSeen(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("probe-seen takes an object name");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    if (object == nullptr) {
        return CommandResult::Error("no object named " + args[0]);
    }
    const Camera* camera = s->FindComponent<Camera>();
    if (camera == nullptr) {
        return CommandResult::Error("no camera in this scene");
    }
    const Vec3 screen = camera->WorldToScreenPoint(object->worldPosition());
    if (screen.z <= 0.0f) {
        return CommandResult::Error(args[0] + " is behind the camera");
    }
    const Vec2 p = t.window->Layout().ToPixels({screen.x, screen.y});
    *t.out << "probe-seen: " << args[0] << " at " << std::lround(p.x) << " " << std::lround(p.y) << " "
           << (object->activeInHierarchy() ? "shown" : "hidden") << std::endl;
    return CommandResult::Ok();
}

// probe-slider NAME: a slider's value, two decimals.
CommandResult ProbeSlider(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("probe-slider takes an object name");
    }
    const Scene* s = t.engine->currentScene();
    const GameObject* object = s != nullptr ? s->Find(args[0]) : nullptr;
    const Slider* slider = object != nullptr ? object->GetComponent<Slider>() : nullptr;
    if (slider == nullptr) {
        return CommandResult::Error("no slider named " + args[0]);
    }
    // Rounding to whole hundredths first lets the two decimals be printed with integers, leaving
    // the stream's precision alone. For 1.05 this is 105, printed as 1, the point, a padding 0 and
    // 5.
    const long hundredths = std::lround(slider->value() * 100.0f);
    *t.out << "probe-slider: " << args[0] << " " << hundredths / 100 << "." << (hundredths % 100 < 10 ? "0" : "")
           << hundredths % 100 << std::endl;
    return CommandResult::Ok();
}

}  // namespace qr::desktop::window_commands
