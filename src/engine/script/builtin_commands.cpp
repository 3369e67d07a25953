/*
 * Turns the words of a script line into an action in two steps. At load, a parser checks the words
 * and binds their values, or answers with an error; later the action runs against the current
 * scene or a host hook. An action's error ends the run, while a control that is there but can't be
 * used is only reported on the error stream and the script goes on. Waiting is done by leaving a
 * number of frames in the run, so no action runs frames itself.
 */
#include "engine/script/builtin_commands.h"

#include <cmath>
#include <ostream>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "engine/script/script_words.h"
#include "engine/ui.h"

namespace qr::script {

namespace {

// A wait of exactly N frames' worth of seconds is N frames, not N + 1 from rounding noise.
constexpr double kWaitEpsilon = 1e-9;

// The error for a hook the host left empty, such as "network cannot be scripted here".
std::string Unscriptable(const char* what) { return std::string(what) + " cannot be scripted here"; }

// Asked for each time an action runs, because the scene at load need not be the one current then.
// It can be null, so callers check.
Scene* CurrentScene(const ScriptRun& run) { return run.hooks.engine->currentScene(); }

ScriptAction OweFrames(long long frames) {
    return [frames](ScriptRun& run) {
        // Assigned, not added: whatever count stood here before is replaced.
        run.framesOwed = frames;
        return CommandResult::Ok();
    };
}

BoundLine ParseFrames(const ScriptLine& line) {
    if (line.words.size() != 2) {
        return BoundLine::Error("frames takes one number");
    }
    // Filled by ParseWhole; the TooLarge case sets it by hand.
    long long frames = 0;
    switch (ParseWhole(line.words[1], frames)) {
    case WholeNumber::Ok:
        break;
    case WholeNumber::TooLarge:
        // One past the limit, so a number too big to parse gets the same message from the check
        // below as one that is merely over the bound.
        frames = kMostFrames + 1;
        break;
    case WholeNumber::Bad:
        return BoundLine::Error("frames needs a whole number of frames, not " + Quoted(line.words[1]));
    }
    if (frames > kMostFrames) {
        return BoundLine::Error("frames is more than " + std::to_string(kMostFrames) + " (" +
                                std::to_string(kLongestWaitSeconds) + " seconds)");
    }
    return BoundLine::Run(OweFrames(frames));
}

// Converts seconds to whole frames, rounding up. At 60 frames a second, 0.5 s is 30 frames and
// 0.51 s is 30.6, so 31. For 0 the epsilon leaves a hair below zero, which rounds up to 0 frames.
BoundLine ParseWait(const ScriptLine& line) {
    if (line.words.size() != 2) {
        return BoundLine::Error("wait takes one number");
    }
    double seconds = 0.0;
    if (!ParseNumber(line.words[1], seconds) || seconds < 0.0) {
        return BoundLine::Error("wait needs a number of seconds, not " + Quoted(line.words[1]));
    }
    // Checked before the conversion, which keeps the frame count well inside the range of long
    // long.
    if (seconds > static_cast<double>(kLongestWaitSeconds)) {
        return BoundLine::Error("wait is longer than " + std::to_string(kLongestWaitSeconds) + " seconds");
    }
    // Rounded up: a wait is at least as long as asked.
    return BoundLine::Run(OweFrames(static_cast<long long>(std::ceil(seconds * kFramesPerSecond - kWaitEpsilon))));
}

BoundLine ParsePress(const ScriptLine& line) {
    if (line.words.size() < 2) {
        return BoundLine::Error("press needs an operation");
    }
    // The words after the operation are joined into one argument, so "press Furniture 3" looks for
    // operation Furniture with argument 3. The button itself is looked up only when the action
    // runs.
    return BoundLine::Run([operation = line.words[1], argument = Join(line.words, 2)](ScriptRun& run) {
        Scene* scene = CurrentScene(run);
        const std::string binding = ButtonBinding{operation, argument}.ToString();
        // FindButton falls back to the first bound button when none can be pressed. Null therefore
        // means that nothing in the scene has this binding, or that there is no scene.
        Button* button = scene != nullptr ? FindButton(*scene, operation, argument) : nullptr;
        if (button == nullptr) {
            return CommandResult::Error("no button of scene " + Quoted(scene != nullptr ? scene->name() : "") + " is bound to " +
                                        binding);
        }
        // A bound button that refuses the press is reported, and the script carries on.
        if (!button->Press()) {
            run.err() << "script: not pressable: " << binding << std::endl;
        }
        return CommandResult::Ok();
    });
}

// The shown slider of that name if there is one, else the first: a hidden one cannot be dragged.
Slider* FindSlider(Scene* scene, const std::string& name) {
    Slider* found = nullptr;
    if (scene == nullptr) {
        return nullptr;
    }
    for (Slider* slider : scene->FindComponents<Slider>()) {
        if (slider->gameObject().name() != name) {
            continue;
        }
        // The first match is taken whatever its state, and gives way only if it is hidden and a
        // later one is shown. Given hidden, shown, shown, the second is returned; if all are
        // hidden, the first.
        if (found == nullptr || (!found->gameObject().activeInHierarchy() && slider->gameObject().activeInHierarchy())) {
            found = slider;
        }
    }
    return found;
}

BoundLine ParseSlider(const ScriptLine& line) {
    if (line.words.size() != 3) {
        return BoundLine::Error("slider takes a name and a value");
    }
    double value = 0.0;
    if (!ParseNumber(line.words[2], value)) {
        return BoundLine::Error("slider needs a number, not " + Quoted(line.words[2]));
    }
    // The value goes to SetValue as written, narrowed to float; no range is checked here.
    return BoundLine::Run([name = line.words[1], value = static_cast<float>(value)](ScriptRun& run) {
        Slider* slider = FindSlider(CurrentScene(run), name);
        if (slider == nullptr) {
            return CommandResult::Error("no slider named " + Quoted(name) + " in this scene");
        }
        // Hidden here means every slider of that name is hidden, since FindSlider prefers a shown
        // one.
        if (!slider->enabled || !slider->gameObject().activeInHierarchy()) {
            run.err() << "script: not pressable: slider " << name << std::endl;
            return CommandResult::Ok();
        }
        slider->SetValue(value);
        return CommandResult::Ok();
    });
}

BoundLine ParsePick(const ScriptLine& line) {
    if (line.words.size() != 5) {
        return BoundLine::Error("pick takes four numbers: R G B A");
    }
    float channels[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        double v = 0.0;
        // Word 0 is the command, so channel i is word i + 1. Both ends, 0 and 1, are accepted.
        if (!ParseNumber(line.words[i + 1], v) || v < 0.0 || v > 1.0) {
            return BoundLine::Error("pick needs colour channels from 0 to 1, not " + Quoted(line.words[i + 1]));
        }
        channels[i] = static_cast<float>(v);
    }
    return BoundLine::Run([color = Color{channels[0], channels[1], channels[2], channels[3]}](ScriptRun& run) {
        Scene* scene = CurrentScene(run);
        ColorPicker* picker = scene != nullptr ? scene->FindComponent<ColorPicker>() : nullptr;
        if (picker == nullptr) {
            return CommandResult::Error("this scene has no colour picker");
        }
        // FindComponent also returns hidden pickers, so being shown has to be checked separately.
        if (!picker->enabled || !picker->gameObject().activeInHierarchy()) {
            run.err() << "script: not pressable: pick" << std::endl;
            return CommandResult::Ok();
        }
        picker->Pick(color);
        return CommandResult::Ok();
    });
}

BoundLine ParseScroll(const ScriptLine& line) {
    double value = 0.0;
    // The count is tested first, so words[1] is read only when it exists. Negative numbers pass,
    // and scroll the other way.
    if (line.words.size() != 2 || !ParseNumber(line.words[1], value)) {
        return BoundLine::Error("scroll takes a number of pixels");
    }
    return BoundLine::Run([dy = static_cast<float>(value)](ScriptRun& run) {
        // The topmost shown one: what a player's wheel or drag over it would move.
        Scene* scene = CurrentScene(run);
        ScrollView* view = nullptr;
        if (scene != nullptr) {
            for (ScrollView* candidate : scene->FindComponents<ScrollView>()) {
                if (candidate->enabled && !candidate->holdsStill && candidate->gameObject().activeInHierarchy()) {
                    // No break: each later match replaces the one before, so the last in scene
                    // order wins, which is the one drawn on top.
                    view = candidate;
                }
            }
        }
        // Unlike a missing slider or picker, finding nothing to scroll is not a script error, even
        // when there is no scene.
        if (view == nullptr) {
            run.err() << "script: not pressable: scroll (nothing scrolls here)" << std::endl;
            return CommandResult::Ok();
        }
        view->ScrollBy(dy);
        return CommandResult::Ok();
    });
}

BoundLine ParseNetwork(const ScriptLine& line) {
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    if (line.words.size() != 2 || !ParseReachability(line.words[1], network)) {
        return BoundLine::Error("network takes none, mobile or local");
    }
    return BoundLine::Run([network](ScriptRun& run) {
        // Tested when the line runs, not at load, so a script with this command still loads on a
        // host without the hook and fails only on reaching it.
        if (!run.hooks.setNetwork) {
            return CommandResult::Error(Unscriptable("network"));
        }
        run.hooks.setNetwork(network);
        return CommandResult::Ok();
    });
}

// Gets the whole line from ParseAd, so the number is words[2]. Zero is allowed, and the upper
// bound is the one `wait` has.
BoundLine ParseAdLoadDelay(const ScriptLine& line) {
    double seconds = 0.0;
    if (line.words.size() != 3 || !ParseNumber(line.words[2], seconds) || seconds < 0.0 ||
        seconds > static_cast<double>(kLongestWaitSeconds)) {
        return BoundLine::Error("ad load-delay needs a number of seconds");
    }
    return BoundLine::Run([seconds = static_cast<float>(seconds)](ScriptRun& run) {
        if (!run.hooks.setAdLoadDelay) {
            return CommandResult::Error(Unscriptable("the rewarded video"));
        }
        run.hooks.setAdLoadDelay(seconds);
        return CommandResult::Ok();
    });
}

BoundLine ParseAd(const ScriptLine& line) {
    // A line has at least its command word, so the subtraction can't wrap below zero.
    const std::size_t argc = line.words.size() - 1;
    if (argc < 1) {
        return BoundLine::Error("ad takes next-load, next-show or load-delay");
    }
    const std::string& what = line.words[1];
    // Branches off before the ok/fail check, because its next word is a number.
    if (what == "load-delay") {
        return ParseAdLoadDelay(line);
    }
    if (what != "next-load" && what != "next-show") {
        return BoundLine::Error("ad takes next-load, next-show or load-delay, not " + Quoted(what));
    }
    if (argc < 2 || (line.words[2] != "ok" && line.words[2] != "fail")) {
        return BoundLine::Error("ad " + what + " takes ok or fail MESSAGE");
    }
    const bool ok = line.words[2] == "ok";
    // Taken from the line's text rather than the split words. The copy matters: line.text is only
    // a view, and the action needs the message after parsing is over.
    std::string message(AfterWords(line.text, 3));
    // Text after ok is refused rather than dropped: "ad next-load ok soon" is an error.
    if (ok && !message.empty()) {
        return BoundLine::Error("ad " + what + " ok takes no message");
    }
    if (!ok && message.empty()) {
        return BoundLine::Error("ad " + what + " fail needs the error's message");
    }
    return BoundLine::Run([load = what == "next-load", ok, message = std::move(message)](ScriptRun& run) {
        // Both hooks have the same type, so one reference serves either command without copying
        // the function.
        const auto& hook = load ? run.hooks.setNextAdLoad : run.hooks.setNextAdShow;
        if (!hook) {
            return CommandResult::Error(Unscriptable("the rewarded video"));
        }
        hook(ok, message);
        return CommandResult::Ok();
    });
}

// A command of no arguments that runs `action`.
ScriptParser Bare(const char* name, ScriptAction action) {
    // Only the pointer to the name is kept, so it must outlive the parser; the string literals
    // passed below do.
    return [name, action = std::move(action)](const ScriptLine& line) {
        if (line.words.size() != 1) {
            return BoundLine::Error(std::string(name) + " takes no argument");
        }
        // Copied, not moved: the same parser may bind several lines of a script.
        return BoundLine::Run(action);
    };
}

CommandResult PrintScene(ScriptRun& run) {
    Scene* scene = CurrentScene(run);
    // Without a scene the line is still printed, with an empty name.
    run.out() << "scene: " << (scene != nullptr ? scene->name() : "") << std::endl;
    return CommandResult::Ok();
}

CommandResult Quit(ScriptRun& run) {
    // Only raises a flag in the run; the action itself returns normally.
    run.quit = true;
    return CommandResult::Ok();
}

}  // namespace

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. One entry, `ad`, covers three forms, with its usage lines separated by newlines.
const std::vector<ScriptCommandSpec>& BuiltinCommands() {
    static const std::vector<ScriptCommandSpec> kCommands = {
        {"frames", "frames N                 run N frames of 1/60 s", ParseFrames},
        {"wait", "wait SECONDS             run frames until that much time has passed", ParseWait},
        {"press", "press OPERATION [ARG]    tap the topmost button bound to OPERATION [ARG]", ParsePress},
        {"slider", "slider NAME VALUE        move the slider on the object NAME to VALUE", ParseSlider},
        {"pick", "pick R G B A             pick that colour (0..1 each) in the colour picker", ParsePick},
        {"scroll", "scroll DY                scroll the shown scrolling area (the shop) by DY pixels, down if positive",
         ParseScroll},
        {"network", "network none|mobile|local  what reachability reports from now on", ParseNetwork},
        {"ad",
         "ad next-load ok|fail MESSAGE  what the next rewarded-video load does\n"
         "ad next-show ok|fail MESSAGE  what the next rewarded-video show does\n"
         "ad load-delay SECONDS    how long a rewarded-video load takes",
         ParseAd},
        {"scene", "scene                    print \"scene: \" and the current scene's name", Bare("scene", PrintScene)},
        {"quit", "quit                     end the run", Bare("quit", Quit)},
    };
    return kCommands;
}

}  // namespace qr::script
