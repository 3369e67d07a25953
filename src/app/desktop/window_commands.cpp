#include "app/desktop/window_commands.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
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
           << Rgb255(image != nullptr ? image->color : Color{}) << " radius "
           << std::lround(std::min(button->gameObject().rect.size.x, button->gameObject().rect.size.y) * 0.5f *
                          t.window->Layout().scale * t.window->Layout().pixelsPerPointX)
           << std::endl;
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

// tap OPERATION [ARG] [expect OUTCOME...]: what the tap should do, by default reach that button.
CommandResult Tap(const WindowCommandTargets& t, const Args& args) {
    const auto expectAt = std::find(args.begin(), args.end(), "expect");
    const Args named(args.begin(), expectAt);
    if (named.empty() || named.size() > 2 || (expectAt != args.end() && expectAt + 1 == args.end())) {
        return CommandResult::Error("tap takes an operation, an optional argument and optionally: expect OUTCOME");
    }
    std::string error;
    const Button* button = NamedButton(t, named, error);
    if (button == nullptr) {
        return CommandResult::Error(error);
    }
    std::string expected = "reached " + button->binding.ToString();
    if (expectAt != args.end()) {
        expected.clear();
        for (auto it = expectAt + 1; it != args.end(); ++it) {
            expected += (expected.empty() ? "" : " ") + *it;
        }
    }
    // Down and up at the button's centre, through the same tracker as the mouse.
    const Vec2 at = t.window->Layout().ToWindow(button->gameObject().rect.center);
    const std::string name = button->binding.ToString();
    t.input->PointerDown(at);
    const TapOutcome outcome = t.input->PointerUp(at);
    *t.out << "tap: " << name << " -> " << outcome.Describe() << " (expected " << expected << ")" << std::endl;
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
        return CommandResult::Error("where-slider: not a fraction: " + args[1]);
    }
    const Rect& r = object->rect;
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
    if (text == nullptr) {
        return CommandResult::Error("no label named " + args[0]);
    }
    *t.out << "probe-label: " << args[0] << " " << (object->activeInHierarchy() ? "shown" : "hidden") << " text "
           << text->text << std::endl;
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
    const long hundredths = std::lround(slider->value() * 100.0f);
    *t.out << "probe-slider: " << args[0] << " " << hundredths / 100 << "." << (hundredths % 100 < 10 ? "0" : "")
           << hundredths % 100 << std::endl;
    return CommandResult::Ok();
}

bool ParseCount(const std::string& word, int low, int high, int& out) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(word, &used);
        if (used != word.size() || v < low || v > high) {
            return false;
        }
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// window-size W H: resize the window and wait until it has that size.
CommandResult WindowSize(const WindowCommandTargets& t, const Args& args) {
    int w = 0;
    int h = 0;
    if (args.size() != 2 || !ParseCount(args[0], 135, 4096, w) || !ParseCount(args[1], 240, 4096, h)) {
        return CommandResult::Error("window-size takes a width (135..4096) and a height (240..4096) in points");
    }
    t.resizable->SetSize(w, h);
    const Uint32 start = SDL_GetTicks();
    while (true) {
        int cw = 0;
        int ch = 0;
        t.resizable->Size(cw, ch);
        int dw = 0;
        int dh = 0;
        t.window->DrawableSize(dw, dh);
        if (cw == w && ch == h && dw > 0 && dh > 0) {
            break;
        }
        if (SDL_GetTicks() - start > 5000 || !t.pumpBetweenFrames()) {
            return CommandResult::Error("window-size: the window did not become " + args[0] + "x" + args[1] + " (it is " +
                                        std::to_string(cw) + "x" + std::to_string(ch) + ")");
        }
    }
    t.pumpBetweenFrames();
    *t.out << "window-size: " << w << " " << h << std::endl;
    return CommandResult::Ok();
}

// await taps N [SECONDS] | await focus-lost [SECONDS] | await focus-back [SECONDS]: the game's
// time stands still (no frame runs) while the window takes the real pointer's and the window's
// events, drawing as it goes, until that many taps of the pointer have ended or the focus has
// gone or come back. A driver outside works the
// pointer once it reads the "await:" line.
CommandResult Await(const WindowCommandTargets& t, const Args& args) {
    int count = 1;
    int seconds = 20;
    std::size_t next = 1;
    const bool taps = !args.empty() && args[0] == "taps";
    const bool lost = !args.empty() && args[0] == "focus-lost";
    const bool back = !args.empty() && args[0] == "focus-back";
    if (taps) {
        if (args.size() < 2 || !ParseCount(args[1], 1, 100, count)) {
            return CommandResult::Error("await taps takes a count (1..100)");
        }
        next = 2;
    }
    if ((!taps && !lost && !back) || args.size() > next + 1 ||
        (args.size() == next + 1 && !ParseCount(args[next], 1, 600, seconds))) {
        return CommandResult::Error("await takes: taps N [SECONDS], focus-lost [SECONDS] or focus-back [SECONDS]");
    }
    const int tapsBefore = t.input->pointerTaps();
    const int lossesBefore = t.input->focusLosses();
    const int gainsBefore = t.input->focusGains();
    const auto waiting = [&] {
        if (taps) {
            return t.input->pointerTaps() - tapsBefore < count;
        }
        return lost ? t.input->focusLosses() == lossesBefore : t.input->focusGains() == gainsBefore;
    };
    std::string what = args[0];
    for (std::size_t i = 1; i < next; ++i) {
        what += " " + args[i];
    }
    *t.out << "await: " << what << std::endl;
    const Uint32 start = SDL_GetTicks();
    while (waiting()) {
        if (SDL_GetTicks() - start > static_cast<Uint32>(seconds) * 1000u) {
            return CommandResult::Error("await: " + what + " did not come within " + std::to_string(seconds) + " s");
        }
        if (!t.pumpBetweenFrames()) {
            return CommandResult::Error("await: the window was closed");
        }
    }
    // One more look, so what the last event changed is drawn and ImGui has seen the release.
    t.pumpBetweenFrames();
    *t.out << "await: " << what << " done" << std::endl;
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
        {"probe-label", "probe-label NAME         print whether the label of that object shows and what it says", ProbeLabel},
        {"probe-shown", "probe-shown NAME         print whether the object of that name shows", ProbeShown},
        {"probe-slider", "probe-slider NAME        print the value of the slider of that name", ProbeSlider},
        {"where", "where OPERATION [ARG]    print where the button bound to it is drawn, in window points", Where},
        {"where-slider", "where-slider NAME F      print the point at fraction F of a slider's track, in window points",
         WhereSlider},
        {"where-object", "where-object NAME FX FY  print the point of that object at fractions FX, FY of its width and\n"
                         "                         height (from its top left), in window points",
         WhereObject},
        {"tap", "tap OPERATION [ARG] [expect OUTCOME]  tap the window where the button is drawn, as a player would,\n"
                "                         and print what it reached beside OUTCOME (by default: reached that button)",
         Tap},
        {"window-size", "window-size W H          resize the window to W x H points", WindowSize},
        {"await", "await taps N [S] | await focus-lost [S] | await focus-back [S]  stand still, drawing and taking\n"
                  "                         the window's events, until N pointer taps have ended or the focus has gone or\n"
                  "                         come back (at most S s, 20 by default)",
         Await},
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
