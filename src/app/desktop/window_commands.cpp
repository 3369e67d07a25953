#include "app/desktop/window_commands.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/input_routing.h"
#include "app/desktop/screenshot.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/scene_query.h"
#include "engine/script/script_words.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::desktop {

namespace {

using Args = std::vector<std::string>;

std::string Rgb255(Color c) {
    const auto ch = [](float v) { return std::to_string(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f))); };
    return ch(c.r) + " " + ch(c.g) + " " + ch(c.b);
}

// The button `OPERATION [ARG]` names in the current scene, or the error to give.
Button* NamedButton(const WindowCommandTargets& t, const Args& args, std::string& error) {
    const Scene* s = t.engine->currentScene();
    Button* button = s != nullptr ? FindButton(*s, args[0], args.size() > 1 ? args[1] : "") : nullptr;
    if (button == nullptr) {
        error = "no button bound to " + args[0] + (args.size() > 1 ? " " + args[1] : "");
    }
    return button;
}

CommandResult Screenshot(const WindowCommandTargets& t, const Args& args) {
    if (args.size() != 1) {
        return CommandResult::Error("screenshot takes one file name");
    }
    // Draw the game as it stands between frames, and read that back.
    t.drawBetweenFrames();
    int w = 0;
    int h = 0;
    t.window->DrawableSize(w, h);
    std::string error;
    if (!SaveFramebufferPng(args[0], w, h, error)) {
        return CommandResult::Error(error);
    }
    *t.out << "screenshot: " << args[0] << std::endl;
    return CommandResult::Ok();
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
    const Image* image = button->gameObject().GetComponent<Image>();
    *t.out << "probe-button: " << button->binding.ToString() << " at " << std::lround(p.x) << " " << std::lround(p.y)
           << " " << (button->gameObject().activeInHierarchy() ? "shown" : "hidden") << " colour "
           << Rgb255(image != nullptr ? image->color : Color{}) << std::endl;
    return CommandResult::Ok();
}

// Where a material is seen: the biggest shown part drawn with it whose centre the scene's camera
// has on screen, in window pixels.
std::optional<Vec2> WhereDrawn(const WindowCommandTargets& t, const Material& material) {
    const Scene* s = t.engine->currentScene();
    const Camera* camera = s != nullptr ? s->FindComponent<Camera>() : nullptr;
    if (camera == nullptr) {
        return std::nullopt;
    }
    std::optional<Vec2> where;
    float biggestArea = 0.0f;
    for (const MeshRenderer* mesh : s->FindComponents<MeshRenderer>()) {
        if (mesh->material != &material || !mesh->gameObject().activeInHierarchy()) {
            continue;
        }
        const Vec3 screen = camera->WorldToScreenPoint(mesh->gameObject().worldPosition() + mesh->offset);
        const bool onScreen = screen.z > 0.0f && screen.x >= 0.0f && screen.x <= kScreenWidth && screen.y >= 0.0f &&
                              screen.y <= kScreenHeight;
        const Vec3 sz = mesh->size;
        const float area = std::max({sz.x * sz.y, sz.y * sz.z, sz.x * sz.z});
        if (onScreen && area > biggestArea) {
            biggestArea = area;
            where = t.window->Layout().ToPixels({screen.x, screen.y});
        }
    }
    return where;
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
    if (const std::optional<Vec2> where = WhereDrawn(t, *material)) {
        *t.out << " at " << std::lround(where->x) << " " << std::lround(where->y);
    }
    *t.out << std::endl;
    return CommandResult::Ok();
}

CommandResult Tap(const WindowCommandTargets& t, const Args& args) {
    if (args.empty() || args.size() > 2) {
        return CommandResult::Error("tap takes an operation and an optional argument");
    }
    std::string error;
    const Button* button = NamedButton(t, args, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    // Down and up at the button's centre, through the same routing as the mouse.
    const Vec2 at = t.window->Layout().ToWindow(button->gameObject().rect.center);
    const Scene& scene = *t.engine->currentScene();
    const Button* reached = t.ads->screen().showing ? nullptr : ButtonUnderPoint(scene, t.window->Layout().ToReference(at));
    *t.out << "tap: " << button->binding.ToString() << " reached "
           << (reached != nullptr ? reached->binding.ToString() : std::string("nothing")) << std::endl;
    t.input->PointerDown(at, false);
    t.input->PointerUp(at);
    return CommandResult::Ok();
}

CommandResult CloseVideo(const WindowCommandTargets& t, const Args& args) {
    if (!args.empty()) {
        return CommandResult::Error("close-video takes no argument");
    }
    if (!t.ads->PressClose()) {
        *t.err << "script: not pressable: the video's close button" << std::endl;
    }
    return CommandResult::Ok();
}

CommandResult Idle(const WindowCommandTargets& t, const Args& args) {
    double seconds = 0.0;
    if (args.empty() || args.size() > 3 || !script::ParseNumber(args[0], seconds) || !(seconds > 0.0) || seconds > 60.0) {
        return CommandResult::Error("idle takes a time in seconds (more than 0, at most 60) and an optional OPERATION [ARG]");
    }
    Button* click = nullptr;
    if (args.size() > 1) {
        std::string error;
        click = NamedButton(t, Args(args.begin() + 1, args.end()), error);
        if (click == nullptr) {
            return CommandResult::Error(error);
        }
    }
    const std::string binding = click != nullptr ? click->binding.ToString() : std::string();
    const IdleReport r = t.idle(seconds, click);
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "idle: " << r.frames << " frames, " << r.presented << " presented in "
         << r.seconds << " s, cpu " << (r.seconds > 0.0 ? r.cpuSeconds / r.seconds * 100.0 : 0.0) << " % of one core";
    *t.out << line.str() << std::endl;
    if (click != nullptr) {
        *t.out << "idle: the click on " << binding << " acted before frame " << r.tapHandledFrame + 1 << " and showed in frame "
               << r.tapShownFrame << std::endl;
    }
    return CommandResult::Ok();
}

}  // namespace

void AddWindowCommands(ScriptRunner& runner, const WindowCommandTargets& targets) {
    struct Entry {
        const char* name;
        const char* usage;
        CommandResult (*run)(const WindowCommandTargets&, const Args&);
    };
    static constexpr Entry kCommands[] = {
        {"screenshot", "screenshot FILE          save the window as it looks now as a PNG file", Screenshot},
        {"probe-button", "probe-button OPERATION [ARG]  print where the button bound to it is drawn, in window pixels",
         ProbeButton},
        {"probe-material", "probe-material NAME      print a room material's colour and where its largest part is drawn",
         ProbeMaterial},
        {"tap", "tap OPERATION [ARG]      tap the window where the button bound to it is drawn, as a player would", Tap},
        {"close-video", "close-video              press the rewarded video's close button", CloseVideo},
        {"idle", "idle SECONDS [OPERATION [ARG]]  play that long in real time as for a player (frames drawn only when something changed); with OPERATION, click its button halfway",
         Idle},
    };
    for (const Entry& entry : kCommands) {
        runner.AddCommand(entry.name, entry.usage,
                          [targets, run = entry.run](const Args& args) { return run(targets, args); });
    }
}

}  // namespace qr::desktop
