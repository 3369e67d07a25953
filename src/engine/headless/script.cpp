/*
 * Turns a script's text into a list of checked steps, then plays them back in between the engine's
 * frames. The loaders feed a stream to Load(), which strips each line and has Parse() fill a Step;
 * BeforeFrame() later hands the steps to Execute() in order until one owes frames or the run ends.
 * Parse() and Execute() both report failure as a non-empty string, which their callers pass to
 * Fail(), and state_ then keeps further steps from running. Added commands have to be registered
 * before loading, since Parse() looks their names up.
 */
#include "engine/headless/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/headless/headless_platform.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "engine/ui.h"

namespace qr {

namespace {

// Longest `wait` we take: a bit over a day of game. Anything longer is a typo, not a plan.
constexpr double kLongestWaitSeconds = 100000.0;
// A wait of exactly N frames' worth of seconds is N frames, not N + 1 from rounding noise.
constexpr double kWaitEpsilon = 1e-9;

// Both Usage() and BuiltinUsage() print this text, and nothing ties it to the parser: a new
// built-in command needs a line here, a branch in Parse() and its name in AddCommand()'s list.
constexpr const char* kBuiltinUsage =
    "  frames N                 run N frames of 1/60 s\n"
    "  wait SECONDS             run frames until that much time has passed\n"
    "  press OPERATION [ARG]    tap the topmost button bound to OPERATION [ARG]\n"
    "  slider NAME VALUE        move the slider on the object NAME to VALUE\n"
    "  pick R G B A             pick that colour (0..1 each) in the colour picker\n"
    "  scroll DY                scroll the shown scrolling area (the shop) by DY pixels, down if positive\n"
    "  network none|mobile|local  what reachability reports from now on\n"
    "  ad next-load ok|fail MESSAGE  what the next rewarded-video load does\n"
    "  ad next-show ok|fail MESSAGE  what the next rewarded-video show does\n"
    "  ad load-delay SECONDS    how long a rewarded-video load takes\n"
    "  scene                    print \"scene: \" and the current scene's name\n"
    "  quit                     end the run\n";

// A fixed set, so splitting doesn't depend on the locale, and a char with a negative value is
// simply not a space, where std::isspace would need a cast to unsigned char first.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string> SplitWords(std::string_view s) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) {
            ++i;
        }
        if (i > start) {
            words.emplace_back(s.substr(start, i - start));
        }
    }
    return words;
}

// The text after the first `count` words, trimmed, with its inner spacing kept.
std::string_view AfterWords(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t w = 0; w < count; ++w) {
        while (i < s.size() && IsSpace(s[i])) {
            ++i;
        }
        while (i < s.size() && !IsSpace(s[i])) {
            ++i;
        }
    }
    // With fewer than `count` words, i stops at s.size(), for which substr() gives an empty view
    // rather than throwing.
    return Trim(s.substr(i));
}

// Puts the words back together with single spaces, so the spacing of the script line is lost;
// `from` past the last word gives an empty string.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += words[i];
    }
    return joined;
}

// from_chars accepts no leading space or plus sign and reports overflow through ec; comparing
// `end` refuses a tail, so "12x" fails. `out` is written only on success.
bool ParseWhole(const std::string& s, long long& out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v < 0) {
        return false;
    }
    out = v;
    return true;
}

// from_chars also accepts "inf" and "nan", which the isfinite() test turns away, so the range
// checks in Parse() need not think of NaN. A minus sign or an exponent, as in "-2.5" or "1e3", is
// fine.
bool ParseNumber(const std::string& s, double& out) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

ScriptRunner::ScriptRunner(ScriptHooks hooks) : hooks_(std::move(hooks)) {
    if (hooks_.engine == nullptr) {
        throw std::invalid_argument("a script needs an engine to run in");
    }
}

void ScriptRunner::AddCommand(const std::string& name, std::string usage, ScriptCommand handler) {
    static const char* const kBuiltins[] = {"frames", "wait", "press", "slider", "pick", "scroll", "network", "ad", "scene", "quit"};
    // Parse() tries the built-in names first, so an added command of the same name would never be
    // reached.
    for (const char* builtin : kBuiltins) {
        if (name == builtin) {
            throw std::invalid_argument("script command \"" + name + "\" is built in");
        }
    }
    if (!handler) {
        throw std::invalid_argument("script command \"" + name + "\" has no handler");
    }
    if (name.empty() || added_.contains(name)) {
        throw std::invalid_argument("script command \"" + name + "\" is already there");
    }
    added_[name] = Added{std::move(usage), std::move(handler)};
}

std::ostream& ScriptRunner::out() const { return hooks_.out != nullptr ? *hooks_.out : std::cout; }
std::ostream& ScriptRunner::err() const { return hooks_.err != nullptr ? *hooks_.err : std::cerr; }

std::string ScriptRunner::BuiltinUsage() { return kBuiltinUsage; }

std::string ScriptRunner::Usage() const {
    std::string usage = kBuiltinUsage;
    for (const auto& [name, added] : added_) {
        usage += "  " + added.usage + "\n";
    }
    return usage;
}

void ScriptRunner::Fail(int line, const std::string& text, const std::string& message) {
    err() << "script:" << line << ": " << message << " (in " << Quoted(text) << ")" << std::endl;
    state_ = ScriptState::Failed;
}

bool ScriptRunner::LoadFile(const std::string& path) {
    if (path == "-") {
        return Load(std::cin);
    }
    // Binary mode means \r\n line endings can arrive with their \r, which Load() trims away.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err() << "script: cannot read " << path << std::endl;
        state_ = ScriptState::Failed;
        return false;
    }
    return Load(in);
}

bool ScriptRunner::LoadText(std::string_view text) {
    std::istringstream in{std::string(text)};
    return Load(in);
}

// Starts over completely, so a runner can be loaded again after it finished or failed. Added
// commands are kept.
bool ScriptRunner::Load(std::istream& in) {
    steps_.clear();
    next_ = 0;
    framesOwed_ = 0;
    state_ = ScriptState::RunFrame;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in a message matches the script's
        // own line.
        ++number;
        std::string_view text = raw;
        // The first # cuts the line wherever it stands, so no argument or ad message can contain
        // one.
        if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
            text = text.substr(0, hash);
        }
        text = Trim(text);
        if (text.empty()) {
            continue;
        }
        Step step;
        step.line = number;
        step.text = std::string(text);
        if (const std::string error = Parse(text, step); !error.empty()) {
            Fail(number, step.text, error);
            return false;
        }
        steps_.push_back(std::move(step));
    }
    // getline() also stops at the plain end of the input, which sets eofbit and failbit; badbit is
    // what tells a read error from it.
    if (in.bad()) {
        err() << "script: reading the script failed" << std::endl;
        state_ = ScriptState::Failed;
        return false;
    }
    return true;
}

// `text` must hold at least one word, which Load() ensures by skipping blank lines; front() on an
// empty list would be undefined. On an error the step may be half filled, and Load() drops it.
std::string ScriptRunner::Parse(std::string_view text, Step& step) const {
    const std::vector<std::string> words = SplitWords(text);
    const std::string& command = words.front();
    const std::size_t argc = words.size() - 1;

    if (command == "frames" || command == "wait") {
        if (argc != 1) {
            return command + " takes one number";
        }
        step.kind = Kind::Frames;
        if (command == "frames") {
            if (!ParseWhole(words[1], step.frames)) {
                return "frames needs a whole number of frames, not " + Quoted(words[1]);
            }
            return {};
        }
        double seconds = 0.0;
        if (!ParseNumber(words[1], seconds) || seconds < 0.0) {
            return "wait needs a number of seconds, not " + Quoted(words[1]);
        }
        // Checked before the conversion below: casting a double too large for long long is
        // undefined. At the limit the result is 100000 * 60 = 6000000 frames.
        if (seconds > kLongestWaitSeconds) {
            return "wait is longer than " + std::to_string(static_cast<long long>(kLongestWaitSeconds)) + " seconds";
        }
        // Rounds up, so a part of a frame counts as a whole one: 0.51 s is 30.6 frames and becomes
        // 31. 0.5 s is 30 frames and, with the epsilon taken off, ceil() still returns 30. "wait
        // 0" owes no frame.
        step.frames = static_cast<long long>(std::ceil(seconds * kFramesPerSecond - kWaitEpsilon));
        return {};
    }
    if (command == "press") {
        if (argc < 1) {
            return "press needs an operation";
        }
        step.kind = Kind::Press;
        step.name = words[1];
        step.argument = Join(words, 2);
        return {};
    }
    if (command == "slider") {
        double value = 0.0;
        if (argc != 2) {
            return "slider takes a name and a value";
        }
        if (!ParseNumber(words[2], value)) {
            return "slider needs a number, not " + Quoted(words[2]);
        }
        step.kind = Kind::Slider;
        step.name = words[1];
        step.value = static_cast<float>(value);
        return {};
    }
    if (command == "pick") {
        if (argc != 4) {
            return "pick takes four numbers: R G B A";
        }
        float channels[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            double v = 0.0;
            if (!ParseNumber(words[i + 1], v) || v < 0.0 || v > 1.0) {
                return "pick needs colour channels from 0 to 1, not " + Quoted(words[i + 1]);
            }
            channels[i] = static_cast<float>(v);
        }
        step.kind = Kind::Pick;
        step.color = Color{channels[0], channels[1], channels[2], channels[3]};
        return {};
    }
    if (command == "scroll") {
        double value = 0.0;
        if (argc != 1 || !ParseNumber(words[1], value)) {
            return "scroll takes a number of pixels";
        }
        step.kind = Kind::Scroll;
        step.value = static_cast<float>(value);
        return {};
    }
    if (command == "network") {
        if (argc != 1 || !ParseReachability(words[1], step.network)) {
            return "network takes none, mobile or local";
        }
        step.kind = Kind::Network;
        return {};
    }
    if (command == "ad") {
        if (argc < 1) {
            return "ad takes next-load, next-show or load-delay";
        }
        const std::string& what = words[1];
        if (what == "load-delay") {
            double seconds = 0.0;
            if (argc != 2 || !ParseNumber(words[2], seconds) || seconds < 0.0 || seconds > kLongestWaitSeconds) {
                return "ad load-delay needs a number of seconds";
            }
            step.kind = Kind::AdLoadDelay;
            step.value = static_cast<float>(seconds);
            return {};
        }
        if (what != "next-load" && what != "next-show") {
            return "ad takes next-load, next-show or load-delay, not " + Quoted(what);
        }
        step.kind = what == "next-load" ? Kind::AdNextLoad : Kind::AdNextShow;
        if (argc < 2 || (words[2] != "ok" && words[2] != "fail")) {
            return "ad " + what + " takes ok or fail MESSAGE";
        }
        step.ok = words[2] == "ok";
        // Taken from the line's text, not from the words, so the spacing inside the message
        // survives: "ad next-load fail No  fill" skips ad, next-load and fail and leaves "No
        // fill" with both spaces.
        step.message = std::string(AfterWords(text, 3));
        if (step.ok && !step.message.empty()) {
            return "ad " + what + " ok takes no message";
        }
        if (!step.ok && step.message.empty()) {
            return "ad " + what + " fail needs the error's message";
        }
        return {};
    }
    if (command == "scene" || command == "quit") {
        if (argc != 0) {
            return command + " takes no argument";
        }
        step.kind = command == "scene" ? Kind::Scene : Kind::Quit;
        return {};
    }
    // Only the name is checked at load time; the arguments go to the handler unchecked, so a bad
    // one can show up only when the step runs.
    if (added_.contains(command)) {
        step.kind = Kind::Added;
        step.name = command;
        step.args.assign(words.begin() + 1, words.end());
        return {};
    }
    return "unknown command " + Quoted(command);
}

// Runs steps until one owes at least one frame, then pays one frame off per call. With "frames 2"
// the first call sets framesOwed_ to 2 and leaves 1, the second leaves 0, and the third goes on
// with the next step. A step that owes nothing, such as a press or "frames 0", lets the loop carry
// on, so several can run before the same frame.
ScriptState ScriptRunner::BeforeFrame() {
    while (state_ == ScriptState::RunFrame && framesOwed_ == 0) {
        if (next_ >= steps_.size()) {
            state_ = ScriptState::Finished;
            break;
        }
        const Step& step = steps_[next_++];
        if (const std::string error = Execute(step); !error.empty()) {
            Fail(step.line, step.text, error);
        }
    }
    if (state_ == ScriptState::RunFrame) {
        // Here framesOwed_ is at least 1, since the loop leaves RunFrame in place only when frames
        // are owed.
        --framesOwed_;
    }
    return state_;
}

std::string ScriptRunner::Execute(const Step& step) {
    const auto unscriptable = [](const char* what) { return std::string(what) + " cannot be scripted here"; };
    // Fetched anew for every step because a frame in between may have changed the scene; it may be
    // null, and the cases below allow for that.
    Scene* scene = hooks_.engine->currentScene();

    switch (step.kind) {
    case Kind::Frames:
        framesOwed_ = step.frames;
        return {};
    case Kind::Press: {
        const std::string binding = ButtonBinding{step.name, step.argument}.ToString();
        Button* button = scene != nullptr ? FindButton(*scene, step.name, step.argument) : nullptr;
        if (button == nullptr) {
            return "no button of scene " + Quoted(scene != nullptr ? scene->name() : "") + " is bound to " + binding;
        }
        if (!button->Press()) {
            err() << "script: not pressable: " << binding << std::endl;
        }
        return {};
    }
    case Kind::Slider: {
        // The shown slider of that name if there is one, else the first: a hidden one cannot be dragged.
        Slider* found = nullptr;
        if (scene != nullptr) {
            for (Slider* slider : scene->FindComponents<Slider>()) {
                if (slider->gameObject().name() != step.name) {
                    continue;
                }
                // The first match is kept unless it is hidden and a later one is shown: of hidden,
                // shown, shown the second wins.
                if (found == nullptr || (!found->gameObject().activeInHierarchy() && slider->gameObject().activeInHierarchy())) {
                    found = slider;
                }
            }
        }
        if (found == nullptr) {
            return "no slider named " + Quoted(step.name) + " in this scene";
        }
        // The choice above does not look at `enabled` and can fall back to a hidden slider, so
        // both are tested here before SetValue().
        if (!found->enabled || !found->gameObject().activeInHierarchy()) {
            err() << "script: not pressable: slider " << step.name << std::endl;
            return {};
        }
        found->SetValue(step.value);
        return {};
    }
    case Kind::Pick: {
        ColorPicker* picker = scene != nullptr ? scene->FindComponent<ColorPicker>() : nullptr;
        if (picker == nullptr) {
            return "this scene has no colour picker";
        }
        if (!picker->enabled || !picker->gameObject().activeInHierarchy()) {
            err() << "script: not pressable: pick" << std::endl;
            return {};
        }
        picker->Pick(step.color);
        return {};
    }
    case Kind::Scroll: {
        // The topmost shown one: what a player's wheel or drag over it would move.
        ScrollView* view = nullptr;
        if (scene != nullptr) {
            for (ScrollView* candidate : scene->FindComponents<ScrollView>()) {
                if (candidate->enabled && candidate->gameObject().activeInHierarchy()) {
                    // No break: each later match replaces the earlier one, so the last shown one
                    // in the order of FindComponents() is used.
                    view = candidate;
                }
            }
        }
        if (view == nullptr) {
            err() << "script: not pressable: scroll (nothing scrolls here)" << std::endl;
            return {};
        }
        view->ScrollBy(step.value);
        return {};
    }
    case Kind::Network:
        if (!hooks_.setNetwork) {
            return unscriptable("network");
        }
        hooks_.setNetwork(step.network);
        return {};
    case Kind::AdNextLoad:
    case Kind::AdNextShow: {
        const auto& hook = step.kind == Kind::AdNextLoad ? hooks_.setNextAdLoad : hooks_.setNextAdShow;
        if (!hook) {
            return unscriptable("the rewarded video");
        }
        hook(step.ok, step.message);
        return {};
    }
    case Kind::AdLoadDelay:
        if (!hooks_.setAdLoadDelay) {
            return unscriptable("the rewarded video");
        }
        hooks_.setAdLoadDelay(step.value);
        return {};
    case Kind::Scene:
        out() << "scene: " << (scene != nullptr ? scene->name() : "") << std::endl;
        return {};
    case Kind::Quit:
        state_ = ScriptState::Finished;
        return {};
    case Kind::Added: {
        const CommandResult result = added_.at(step.name).handler(step.args);
        // The caller reads an empty string as success, so a handler that fails without a message
        // gets one made from its name, for instance "record failed".
        return result.ok ? std::string{} : (result.error.empty() ? step.name + " failed" : result.error);
    }
    }
    return "unhandled command";
}

}  // namespace qr
