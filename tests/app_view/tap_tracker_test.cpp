// The tap tracker: what a pointer's presses and releases and the keys press, case by case, on one
// small scene: two plain buttons, a response button over its decoy (the response hides when
// pressed, as in a level), the settings panel whose Close lies over the menu's Play, a slider,
// and the shop's button beside the rules panel.
#include "app/view/tap_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/game_object.h"
#include "engine/scene_query.h"
#include "engine/ui.h"
#include "game/names.h"

namespace qr::view {
namespace {

// One event of a case, in reference-screen points (the window is the reference size unless a
// case says otherwise).
struct Step {
    // Down to Escape are a player's input; the rest change the world around the tracker between
    // two inputs.
    enum Kind { Down, Move, Up, Tap, Key, Escape, SceneStart, VideoOn, VideoOff, OpenRules, OpenSettings } kind = Tap;
    Vec2 at{};
    // The absolute time handed to the tracker as now; no clock runs between steps, so a case sets
    // the gaps itself.
    double time = 0.0;
    int digit = 0;
};

Step Down(Vec2 at, double t = 0.0) { return {Step::Down, at, t}; }
Step Up(Vec2 at, double t = 0.0) { return {Step::Up, at, t}; }
Step Move(Vec2 at) { return {Step::Move, at, 0.0}; }
Step TapAt(Vec2 at, double t = 0.0) { return {Step::Tap, at, t}; }
// The digit is one more than the room object's argument: 7 stands for the pair whose decoy has
// argument 6.
Step KeyDigit(int digit, double t = 0.0) { return {Step::Key, {}, t, digit}; }

constexpr Vec2 kA{100, 150};
constexpr Vec2 kB{300, 150};
constexpr Vec2 kResponse{270, 400};
// The decoy reaches 48 points from its centre each way, so 45 and 45 are inside it. The round
// button's radius is 42, and this corner is about 64 away.
constexpr Vec2 kDecoyCorner{270 + 45, 400 + 45};  // in the decoy's square, outside the round button
constexpr Vec2 kClose{270, 730};
// Play covers y 712 to 808 and Close 698 to 762, so 790 is on Play alone, while kClose at 730 is
// on both.
constexpr Vec2 kPlayBelowClose{270, 790};  // Play, clear of Close
// Below the rules panel, which ends at y 800, and below the line where scrolling begins, so one
// point serves both kinds of case.
constexpr Vec2 kShop{270, 900};
constexpr Vec2 kSlider{270, 560};
constexpr Vec2 kVideoClose{492, 52};
// Below this line the screen scrolls (as the shop's rows do); Shop lies there.
constexpr float kScrollsBelow = 850.0f;

struct Case {
    const char* name;
    // Run in order against one tracker, which therefore remembers earlier presses within a case.
    std::vector<Step> steps;
    std::vector<std::string> pressed;  // in order; "close-video" for the video's close button;
                                       // "scroll N" for each drag's total
    int windowWidth = 540;             // a wider or taller window puts bars beside the game
    int windowHeight = 960;
};

// gtest prints a case by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// EngineTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TapTrackerTest : public test::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void Build() {
        Load([this](Scene& s) {
            MakeButton(s, "A", "", kA, {120, 80});
            MakeButton(s, "B", "", kB, {120, 80});
            MakeButton(s, "Play", "", {270, 760}, {320, 96});
            MakeButton(s, "Shop", "", kShop, {240, 72});
            // The level's pair: an invisible decoy square, the round response above it.
            MakeButton(s, op::kDecoy, "6", kResponse, {96, 96}, ButtonStyle::Invisible);
            // Made after the decoy at the same centre, so it lies on top and takes the tap until
            // it hides.
            Button& response = MakeButton(s, "OnClickTV", "", kResponse, {84, 84}, ButtonStyle::Round);
            // Replaces the recorder that MakeButton bound, so a press is noted once, here, before
            // the button hides.
            response.onClick = [this, &response] {
                pressed.push_back("OnClickTV");
                response.gameObject().SetActive(false);  // answered: it hides at once
            };
            // Has no Button at all: a press that begins here must not turn into a tap on whatever
            // lies under the release.
            GameObject& slider = s.CreateObject("MusicSlider");
            slider.rect = Rect{kSlider, {400, 32}};
            slider.AddComponent<Slider>();

            GameObject& settings = s.CreateObject("SettingsPan");
            settings.rect = Rect{{270, 480}, {480, 640}};
            settings.AddComponent<Image>(Color{1, 1, 1, 1});
            // A child of the panel, so it appears and disappears with it.
            Button& close = MakeButton(s, "CloseSettings", "", kClose, {220, 64}, ButtonStyle::Normal, &settings);
            close.onClick = [this, &settings] {
                pressed.push_back("CloseSettings");
                settings.SetActive(false);
            };
            // Both panels start hidden; a case opens the one it needs with a step.
            settings.SetActive(false);

            GameObject& rules = s.CreateObject("RulesPan");
            rules.rect = Rect{{270, 480}, {490, 640}};  // Shop lies below it, uncovered
            rules.AddComponent<Image>(Color{1, 1, 1, 1});
            MakeButton(s, "ExitRulesPan", "", {270, 730}, {220, 70}, ButtonStyle::Normal, &rules);
            rules.SetActive(false);
        });
    }

    Button& MakeButton(Scene& s, const std::string& operation, const std::string& argument, Vec2 center, Vec2 size,
                       ButtonStyle style = ButtonStyle::Normal, GameObject* parent = nullptr) {
        GameObject& o = s.CreateObject(operation + argument, parent);
        o.rect = Rect{center, size};
        // An invisible button is drawn with zero alpha but still takes taps, as the decoy cases
        // rely on.
        o.AddComponent<Image>(Color{0.5f, 0.5f, 0.5f, style == ButtonStyle::Invisible ? 0.0f : 1.0f});
        Button& b = o.AddComponent<Button>();
        b.style = style;
        // The text a case expects: the operation alone, or the operation, a space and the
        // argument. It is captured by value because the callback outlives this call.
        const std::string name = argument.empty() ? operation : operation + " " + argument;
        b.Bind(operation, argument, [this, name] { pressed.push_back(name); });
        return b;
    }

    // Built anew for each step, so the tracker sees the current generation, video flag and time.
    // The window's size is used for the drawable too, so no pixel scaling comes in.
    TapContext Context(const Case& c, double time) const {
        TapContext context;
        context.scene = &scene();
        context.sceneGeneration = generation;
        context.layout = ComputeLayout(c.windowWidth, c.windowHeight, c.windowWidth, c.windowHeight);
        context.videoShowing = video;
        context.videoClosable = video;
        context.hitsVideoClose = [](Vec2 p) {
            // A circle of radius 30 around the close button, compared in squares to spare the
            // root.
            return (p.x - kVideoClose.x) * (p.x - kVideoClose.x) + (p.y - kVideoClose.y) * (p.y - kVideoClose.y) <= 900.0f;
        };
        context.now = time;
        context.scrollsAt = [](const Scene&, Vec2 p) { return p.y > kScrollsBelow; };
        return context;
    }

    void Run(const Case& c) {
        for (const Step& step : c.steps) {
            const TapContext context = Context(c, step.time);
            // Steps are given in reference points and turned into window points, as a real pointer
            // would report them. In a window of 1080 x 960 the game begins at x 270, so -170
            // becomes 100, on the left bar.
            const Vec2 window = context.layout.ToWindow(step.at);
            TapOutcome outcome;
            switch (step.kind) {
            case Step::Down:
                outcome = tracker.PointerDown(context, window);
                break;
            case Step::Move:
                outcome = tracker.PointerMove(context, window);
                break;
            case Step::Up:
                outcome = tracker.PointerUp(context, window);
                // A drag reports its movement piece by piece; the sum is written as one entry at
                // the release and cleared for the next drag. A drag that scrolled nothing leaves
                // no entry.
                if (scrolled != 0.0f) {
                    pressed.push_back("scroll " + std::to_string(static_cast<int>(std::lround(scrolled))));
                    scrolled = 0.0f;
                }
                break;
            case Step::Tap:
                tracker.PointerDown(context, window);
                // Only the release's outcome is looked at: a button is pressed, and the video
                // closed, when the pointer comes up.
                outcome = tracker.PointerUp(context, window);
                break;
            case Step::Key:
                outcome = tracker.Key(context, TapKey::Digit, step.digit);
                break;
            case Step::Escape:
                outcome = tracker.Key(context, TapKey::Escape);
                break;
            case Step::SceneStart:
                // The tracker is told that a scene started, and the next context also carries the
                // new generation.
                ++generation;
                tracker.SceneStarted();
                break;
            case Step::VideoOn:
                // Only the flag changes. The tracker learns of the video from the context of the
                // next step, as it would while a finger is still down.
                video = true;
                break;
            case Step::VideoOff:
                video = false;
                break;
            case Step::OpenRules:
                // Opened directly and not by a tap, so the tracker has no earlier press here that
                // could itself explain a dropped one.
                scene().Find("RulesPan")->SetActive(true);
                break;
            case Step::OpenSettings:
                scene().Find("SettingsPan")->SetActive(true);
                break;
            }
            // The video's close button isn't a scene button with a callback, so its press is
            // recorded from the outcome; the others record themselves.
            if (outcome.kind == TapOutcome::Kind::CloseVideo) {
                pressed.emplace_back("close-video");
            }
            if (outcome.kind == TapOutcome::Kind::Scroll) {
                // Positive for a drag upwards: from y 900 to 860 gives 40, from 900 to 940 gives
                // -40.
                scrolled += outcome.scroll;
            }
        }
    }

    std::vector<std::string> pressed;
    TapTracker tracker;
    std::uint64_t generation = 1;
    bool video = false;
    float scrolled = 0.0f;
};

TEST_P(TapTrackerTest, PressesWhatAPlayerMeant) {
    const Case& c = GetParam();
    Build();
    Run(c);
    // Compares the whole list in order, so an extra press fails a case just as a missing one does.
    EXPECT_EQ(pressed, c.pressed);
}

// After a press, a tap at the same place that would reach something else is dropped for half a
// second: at 0.45 the decoy is shielded, at 0.55 it counts. The same button still there takes both
// taps, and a quick tap elsewhere counts too. Where the screen scrolls, a slip of 5 points each
// way is still a tap, while 40 points upwards scroll; sideways movement adds nothing to the total.
const Case kCases[] = {
    {"PressAndReleaseOnOneButtonPressesIt", {TapAt(kA)}, {"A"}},
    {"SlidingOffCancels", {Down(kA), Up(kB)}, {}},
    {"SlidingOffOntoEmptyScreenCancels", {Down(kA), Up({20, 940})}, {}},
    {"PressingOffAndReleasingOnAButtonDoesNothing", {Down({20, 940}), Up(kA)}, {}},
    {"SceneChangeBetweenPressAndReleaseCancels", {Down(kA), {Step::SceneStart}, Up(kA)}, {}},
    {"TheVideoShieldsTheGame", {{Step::VideoOn}, TapAt(kA), TapAt(kResponse)}, {}},
    {"TheVideoTakesATapOnItsCloseButton",
     {{Step::VideoOn}, TapAt(kVideoClose), {Step::VideoOff}, TapAt(kA, 1.0)},
     {"close-video", "A"}},
    {"APressBeforeTheVideoDoesNotLandUnderIt", {Down(kA), {Step::VideoOn}, Up(kA)}, {}},
    // 1080 x 960: bars of 270 points left and right. A's place on the window's own left edge is bar.
    {"TapsOnTheBarsDoNothing", {{Step::Tap, {-170, 150}}, {Step::Tap, {610, 150}}}, {}, 1080, 960},
    {"TapsBesideTheBarsAreMappedOntoTheGame", {TapAt(kA), TapAt(kB, 1.0)}, {"A", "B"}, 1080, 960},
    {"TallWindowMapsThroughItsBarsAbove", {TapAt(kA), {Step::Tap, {100, -20}, 1.0}}, {"A"}, 540, 1400},
    {"KeyAnswersTheShownResponse", {KeyDigit(7)}, {"OnClickTV"}},
    {"KeyOfAQuietObjectPressesItsDecoy", {KeyDigit(7), KeyDigit(7, 1.0)}, {"OnClickTV", "fakeButClick 6"}},
    {"KeyTwiceQuicklyAnswersOnce", {KeyDigit(7), KeyDigit(7, 0.1)}, {"OnClickTV"}},
    {"KeysOutOfRangeDoNothing", {KeyDigit(0), KeyDigit(10)}, {}},
    {"EscapeClosesTheOpenPanel", {{Step::OpenSettings}, {Step::Escape}}, {"CloseSettings"}},
    {"DoubleTapOnAResponseAnswersOnce", {TapAt(kResponse, 0.0), TapAt(kResponse, 0.12)}, {"OnClickTV"}},
    {"DoubleTapReachingTheDecoysSquareIsDropped", {TapAt(kResponse, 0.0), TapAt(kDecoyCorner, 0.2)}, {"OnClickTV"}},
    {"ADecoyTapBeneathTheAnsweredButtonIsShieldedForHalfASecond", {TapAt(kResponse, 0.0), TapAt(kResponse, 0.45)}, {"OnClickTV"}},
    {"ALaterTapOnTheDecoyCounts", {TapAt(kResponse, 0.0), TapAt(kResponse, 0.55)}, {"OnClickTV", "fakeButClick 6"}},
    {"KeyTwiceWithinTheShieldAnswersOnce", {KeyDigit(7), KeyDigit(7, 0.45)}, {"OnClickTV"}},
    {"TheSameButtonTwiceIsTwoTaps", {TapAt(kA, 0.0), TapAt(kA, 0.1)}, {"A", "A"}},
    {"AQuickTapElsewhereCounts", {TapAt(kA, 0.0), TapAt(kB, 0.1)}, {"A", "B"}},
    {"DoubleTapOnCloseDoesNotReachPlayBeneath",
     {{Step::OpenSettings}, TapAt(kClose, 0.0), TapAt(kClose, 0.15)},
     {"CloseSettings"}},
    {"PlayAfterClosingTheSettingsCountsOnceTheDoubleTapIsOver",
     {{Step::OpenSettings}, TapAt(kClose, 0.0), TapAt(kClose, 0.6)},
     {"CloseSettings", "Play"}},
    {"AnOpenPanelBlocksTheButtonsBesideIt", {{Step::OpenRules}, TapAt(kShop), TapAt(kA, 1.0)}, {}},
    {"AnOpenPanelBlocksTheKeys", {{Step::OpenRules}, KeyDigit(7)}, {}},
    {"APanelsOwnButtonsTakeTaps", {{Step::OpenSettings}, TapAt(kClose), TapAt(kPlayBelowClose, 1.0)}, {"CloseSettings", "Play"}},
    {"ASliderIsImGuisNotAButtons", {Down(kSlider), Up(kA)}, {}},
    {"ADragWhereTheScreenScrollsScrollsAndDoesNotTap",
     {Down(kShop), Move({270, 880}), Move({250, 860}), Up(kShop)},
     {"scroll 40"}},
    {"AWobbleWhereTheScreenScrollsStillTaps", {Down(kShop), Move({275, 905}), Up(kShop)}, {"Shop"}},
    {"ADragDownScrollsBack", {Down(kShop), Move({270, 930}), Move({270, 940}), Up({270, 940})}, {"scroll -40"}},
    {"WhereNothingScrollsASlideOnTheButtonStillTaps", {Down(kA), Move({130, 160}), Up({130, 160})}, {"A"}},
    {"TheVideoStopsADrag", {Down(kShop), {Step::VideoOn}, Move({270, 800}), Up(kShop)}, {}},
    {"ATapAfterADragOnTheSliderLands", {Down(kSlider), Up({420, 560}), TapAt(kA, 0.05)}, {"A"}},
};

// Names each test after its case, so these names too must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TapTrackerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qr::view
