// The script runner against a small test scene: buttons (shown, hidden, locked, two with one
// binding), two sliders, a colour picker; the hooks write down what they were told.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/script/script_runner.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "support/test_names.h"

namespace qr::test {
namespace {

class ScriptTest : public EngineTest {
protected:
    // The buttons, the slider and the picker report into the fixture's vectors, which live longer
    // than the scene, so a test can read them after the run.
    void SetUp() override {
        Load([this](Scene& s) {
            // The press handler copies the name pointer, not the text. That holds because the
            // names passed in are string literals, which last for the whole program. A press is
            // noted as name and frame, for example "Play@2".
            const auto button = [&](const char* name, GameObject* parent, const char* op, const char* arg) -> Button& {
                Button& b = s.CreateObject(name, parent).AddComponent<Button>();
                b.Bind(op, arg,
                       [this, name] { pressed.push_back(std::string(name) + "@" + std::to_string(engine.time().frameCount)); });
                return b;
            };
            GameObject& hiddenPanel = s.CreateObject("HiddenPanel");
            hiddenPanel.SetActive(false);
            button("Play", nullptr, "Play", "");
            button("HiddenShop", &hiddenPanel, "OpenShop", "");
            // Visible but not interactable, while HiddenShop is interactable but not visible: two
            // separate reasons for a press to be refused.
            button("Locked", nullptr, "ViewX3Ad", "").interactable = false;
            button("Furniture3Shown", nullptr, "Furniture", "3");
            button("Furniture3Hidden", &hiddenPanel, "Furniture", "3");  // later in order, but hidden
            button("PauseTrue", nullptr, "PauseGame", "true");

            music = &s.CreateObject("MusicSlider").AddComponent<Slider>();
            music->onValueChanged.Subscribe([this](float v) { slid.push_back(v); });
            s.CreateObject("SoundSlider", &hiddenPanel).AddComponent<Slider>();

            pickerObject = &s.CreateObject("ColorPicker");
            pickerObject->AddComponent<ColorPicker>().onColorPicked.Subscribe([this](Color c) { picks.push_back(c); });
        });
    }

    // The hooks capture `this` and the streams are passed by address, so a runner made from them
    // must not be used after the fixture is gone. Calls are written down as text, such as "load
    // ok" or "load fail:No fill", so that their order across the ad hooks can be checked too.
    ScriptHooks Hooks() {
        ScriptHooks hooks;
        hooks.engine = &engine;
        hooks.setNetwork = [this](NetworkReachability r) { networks.push_back(r); };
        hooks.setNextAdLoad = [this](bool ok, const std::string& m) {
            ads.push_back("load " + std::string(ok ? "ok" : "fail:") + m);
        };
        hooks.setNextAdShow = [this](bool ok, const std::string& m) {
            ads.push_back("show " + std::string(ok ? "ok" : "fail:") + m);
        };
        hooks.setAdLoadDelay = [this](float s) { ads.push_back("delay " + std::to_string(s)); };
        hooks.out = &out;
        hooks.err = &err;
        return hooks;
    }

    // Loads and runs a script the way a host does; returns the exit status.
    int Run(const std::string& text) { return Run(text, Hooks()); }
    // BeforeFrame carries out the commands that are due and answers RunFrame when a frame must run
    // before the next ones. If LoadText fails, the loop is skipped and the status is the error's.
    // Each call makes a new runner, but the engine, framesRun and the recordings carry on from the
    // call before.
    int Run(const std::string& text, ScriptHooks hooks) {
        ScriptRunner runner(std::move(hooks));
        for (const auto& [name, handler] : extra) {
            // Has to come before LoadText, which rejects lines whose command it does not know.
            runner.AddCommand(name, name, handler);
        }
        if (runner.LoadText(text)) {
            while (runner.BeforeFrame() == ScriptState::RunFrame) {
                engine.Frame(kFrame);
                ++framesRun;
            }
        }
        return runner.exitStatus();
    }

    std::ostringstream out;
    std::ostringstream err;
    long long framesRun = 0;
    std::vector<std::string> pressed;
    std::vector<float> slid;
    std::vector<Color> picks;
    std::vector<NetworkReachability> networks;
    std::vector<std::string> ads;
    // Commands that each later Run adds to its runner, as name and handler; the name also serves
    // as the usage text.
    std::vector<std::pair<std::string, ScriptCommand>> extra;
    Slider* music = nullptr;
    GameObject* pickerObject = nullptr;
    // Stays null until a test builds a scene with a ScrollView; the pointers above it are filled
    // by SetUp and belong to the scene built there.
    ScrollView* scroll = nullptr;
};

struct BadLine {
    const char* line;
    const char* says;  // part of the message
};

class ScriptErrors : public ScriptTest, public ::testing::WithParamInterface<BadLine> {};

// The valid "frames 5" in front shows that the whole script is checked first: if lines were
// checked as they were reached, five frames would have run. Comment and blank lines count in the
// numbering, which makes the bad line number 4.
TEST_P(ScriptErrors, StopBeforeTheFirstFrameNamingTheLine) {
    const BadLine c = GetParam();
    // The bad line is line 4, after a command, a comment and a blank line.
    const int status = Run(std::string("frames 5\n# a comment\n\n") + c.line + "\nframes 5\n");
    EXPECT_EQ(status, ScriptRunner::kErrorExitStatus);
    EXPECT_EQ(framesRun, 0);
    const std::string message = err.str();
    EXPECT_EQ(message.rfind("script:4: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << "names the line: " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
}

// "Frames 3" is here because command names are matched with their case. "wait nan" needs a check
// of its own kind, since NaN fails every ordering comparison, and "wait 1e30" is a proper number
// that is refused for its size.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(BadLine{"jump 3", "unknown command"}, BadLine{"Frames 3", "unknown command"},
                      BadLine{"frames abc", "whole number"}, BadLine{"frames -2", "whole number"},
                      BadLine{"frames 1.5", "whole number"}, BadLine{"frames", "one number"}, BadLine{"frames 1 2", "one number"},
                      BadLine{"wait soon", "seconds"}, BadLine{"wait -1", "seconds"}, BadLine{"wait nan", "seconds"},
                      BadLine{"wait 1e30", "longer"}, BadLine{"press", "operation"}, BadLine{"slider MusicSlider loud", "number"},
                      BadLine{"slider MusicSlider", "name and a value"}, BadLine{"pick 1 0 0", "four numbers"},
                      BadLine{"pick 2 0 0 1", "0 to 1"}, BadLine{"pick 1 0 red 1", "0 to 1"},
                      BadLine{"network wifi", "none, mobile or local"}, BadLine{"network", "none, mobile or local"},
                      BadLine{"ad", "next-load"}, BadLine{"ad sometimes ok", "next-load"}, BadLine{"ad next-load", "ok or fail"},
                      BadLine{"ad next-load maybe", "ok or fail"}, BadLine{"ad next-load fail", "message"},
                      BadLine{"ad next-show fail", "message"}, BadLine{"ad next-show ok now", "no message"},
                      BadLine{"ad load-delay x", "seconds"}, BadLine{"ad load-delay -1", "seconds"},
                      BadLine{"scene Menu", "no argument"}, BadLine{"quit now", "no argument"},
                      BadLine{"scroll", "number of pixels"}, BadLine{"scroll far", "number of pixels"},
                      BadLine{"scroll 10 20", "number of pixels"}),
    [](const auto& param) { return CaseName(param.param.line); });

TEST_F(ScriptTest, FramesAndWaitsRunWholeFramesOfASixtiethOfASecond) {
    EXPECT_EQ(Run("frames 5\nwait 3\nwait 0.5\nwait 0.01\nwait 0\nframes 0\nwait 2.5 # after a command\n"), 0);
    // At 60 frames a second, 3 s is 180 frames, 0.5 s is 30 and 2.5 s is 150. 0.01 s is 0.6 of a
    // frame and costs a whole one, while a wait or a count of zero costs none.
    EXPECT_EQ(framesRun, 5 + 180 + 30 + 1 + 0 + 0 + 150);
    EXPECT_EQ(engine.time().frameCount, framesRun);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

// A wait lasts at least its seconds: any part of a frame costs a whole one, and an exact number
// of frames' worth costs exactly that many.
TEST_F(ScriptTest, WaitRoundsUpToWholeFrames) {
    struct Case {
        const char* seconds;
        long long frames;
    };
    // In frames these are 0.24, 1.23, 3, 3.006, 60 and 60.06. 0.05 has no exact binary form, so
    // rounding up must not let a tiny error turn its 3 frames into 4.
    for (const Case c :
         {Case{"0.004", 1}, Case{"0.0205", 2}, Case{"0.05", 3}, Case{"0.0501", 4}, Case{"1", 60}, Case{"1.001", 61}}) {
        // framesRun adds up over all the runs of this test, so each case is measured from where
        // the last one ended.
        const long long before = framesRun;
        ASSERT_EQ(Run(std::string("wait ") + c.seconds + "\n"), 0) << c.seconds;
        EXPECT_EQ(framesRun - before, c.frames) << "wait " << c.seconds;
    }
}

TEST_F(ScriptTest, CarriageReturnsTabsAndCommentsAreNoCommands) {
    // Lines one, three and four hold a comment, blanks and a commented-out command, which leaves 2
    // + 1 frames. The carriage return before the newline must not become part of an argument.
    EXPECT_EQ(Run("# setup\r\n\tframes 2\t# two\r\n   \r\n#frames 100\r\nframes 1\r\n"), 0);
    EXPECT_EQ(framesRun, 3);
}

TEST_F(ScriptTest, CommandsRunBetweenFrames) {
    EXPECT_EQ(Run("press Play\nframes 2\npress Play\nframes 1\n"), 0);
    // The first press comes before any frame has run, hence frame 0, and the second after two.
    // Presses take no frame themselves.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Play@0", "Play@2"}));
    EXPECT_EQ(framesRun, 3);
}

TEST_F(ScriptTest, PressTapsTheTopmostPressableButtonOfTheBinding) {
    // Furniture3Hidden has the same binding and was created later, so it would be the topmost one
    // if hidden buttons were not passed over.
    EXPECT_EQ(Run("press Furniture 3\npress PauseGame true\n"), 0);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Furniture3Shown@0", "PauseTrue@0"}));
}

TEST_F(ScriptTest, PressOfAHiddenOrLockedButtonIsReportedAndTheRunGoesOn) {
    // The bindings exist, so this is a state of the game and not a mistake in the script: a note
    // goes to err, the status stays 0 and the later press still happens in frame 3.
    EXPECT_EQ(Run("press OpenShop\npress ViewX3Ad\nframes 3\npress Play\n"), 0);
    EXPECT_EQ(err.str(), "script: not pressable: OpenShop\nscript: not pressable: ViewX3Ad\n");
    EXPECT_EQ(pressed, std::vector<std::string>{"Play@3"});
    EXPECT_EQ(framesRun, 3);
}

TEST_F(ScriptTest, PressOfABindingNoButtonHasIsAScriptError) {
    for (const char* line : {"press Nothing", "press Furniture 9", "press PauseGame", "press Play now"}) {
        err.str("");
        pressed.clear();
        EXPECT_EQ(Run(std::string("frames 1\n") + line + "\npress Play\n"), ScriptRunner::kErrorExitStatus) << line;
        EXPECT_EQ(err.str().rfind("script:2: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
        EXPECT_TRUE(pressed.empty()) << "the run stops at the error";
    }
}

TEST_F(ScriptTest, SliderMovesTheNamedSliderAndFiresItsChange) {
    EXPECT_EQ(Run("slider MusicSlider 0.25\nslider MusicSlider 0.25\nslider MusicSlider 7\n"), 0);
    // Three commands but two events: the second sets the value the slider already has, and the
    // third is clamped from 7 to 1.
    EXPECT_EQ(slid, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(music->value(), 1.0f);
}

TEST_F(ScriptTest, SliderOnAHiddenPanelCannotBeDraggedAndAnUnknownOneIsAnError) {
    EXPECT_EQ(Run("slider SoundSlider 0.5\nframes 1\n"), 0);
    EXPECT_EQ(err.str(), "script: not pressable: slider SoundSlider\n");
    EXPECT_EQ(framesRun, 1);

    err.str("");
    // An unknown slider name is an error that ends the run, unlike a known slider that is hidden,
    // which is only reported.
    EXPECT_EQ(Run("slider VolumeSlider 0.5\n"), ScriptRunner::kErrorExitStatus);
    EXPECT_EQ(err.str().rfind("script:1: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find("VolumeSlider"), std::string::npos);
}

TEST_F(ScriptTest, PickPicksInTheShownColourPickerOnly) {
    EXPECT_EQ(Run("pick 0.1 0.2 0.3 1\n"), 0);
    EXPECT_EQ(picks, (std::vector<Color>{Color{0.1f, 0.2f, 0.3f, 1.0f}}));

    pickerObject->SetActive(false);
    EXPECT_EQ(Run("pick 1 1 1 1\nframes 1\n"), 0);
    EXPECT_EQ(err.str(), "script: not pressable: pick\n");
    // Still the one colour from the first run: a pick while the picker is hidden is reported and
    // dropped.
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(ScriptTest, ScrollMovesTheShownScrollingAreaOnly) {
    // Built after the fixture's scene: an area whose one item lies 300 below its view.
    Load([this](Scene& s) {
        GameObject& area = s.CreateObject("Goods");
        ScrollView& view = area.AddComponent<ScrollView>();
        view.viewport = Rect{{100.0f, 100.0f}, {200.0f, 200.0f}};
        // Rectangles are given as centre and size, so the view covers 0 to 200 in y and the item
        // 425 to 475.
        s.CreateObject("Item", &area).rect = Rect{{100.0f, 450.0f}, {50.0f, 50.0f}};
        // Comes after the item has been created and placed, since the area takes over the children
        // it finds and its scrolling range depends on where they lie.
        view.Adopt();
        scroll = &view;
    });
    EXPECT_EQ(Run("scroll 120\nscroll 1000\nframes 1\n"), 0);
    // 120 + 1000 is cut to 475 - 200 = 275, the distance that brings the item's bottom edge to the
    // view's. The item's centre moves with it from 450 to 175.
    EXPECT_FLOAT_EQ(scroll->offset(), 275.0f);  // as far as the item's bottom at the view's
    EXPECT_FLOAT_EQ(engine.currentScene()->Find("Item")->rect.center.y, 175.0f);
    scroll->gameObject().SetActive(false);
    EXPECT_EQ(Run("scroll -50\n"), 0);
    EXPECT_EQ(err.str(), "script: not pressable: scroll (nothing scrolls here)\n");
    EXPECT_FLOAT_EQ(scroll->offset(), 275.0f);
}

TEST_F(ScriptTest, NetworkAndAdCommandsReachTheirHooks) {
    EXPECT_EQ(Run("network none\nnetwork mobile\nnetwork local\n"
                  "ad next-load fail No fill,  try later # not part of it\n"
                  "ad next-show ok\nad next-show fail Ad failed to show\nad load-delay 2.5\n"),
              0);
    EXPECT_EQ(networks, (std::vector<NetworkReachability>{NetworkReachability::NotReachable,
                                                          NetworkReachability::ReachableViaCarrierDataNetwork,
                                                          NetworkReachability::ReachableViaLocalAreaNetwork}));
    // The failure message is the rest of the line with its inner double space kept, but without
    // the comment and the blank before it. The delay is formatted by the same function as in the
    // hook, so both sides have the same digits.
    EXPECT_EQ(ads, (std::vector<std::string>{"load fail:No fill,  try later", "show ok", "show fail:Ad failed to show",
                                             "delay " + std::to_string(2.5f)}));
}

TEST_F(ScriptTest, CommandWithoutItsHookIsAScriptError) {
    // Only the engine and the error stream are set. The missing hook is noticed when the command
    // is carried out, not on loading, so the frame before it still runs.
    ScriptHooks bare;
    bare.engine = &engine;
    bare.err = &err;
    EXPECT_EQ(Run("frames 1\nnetwork none\n", bare), ScriptRunner::kErrorExitStatus);
    EXPECT_NE(err.str().find("script:2: network cannot be scripted here"), std::string::npos) << err.str();
    EXPECT_EQ(framesRun, 1);
}

TEST_F(ScriptTest, ScenePrintsTheCurrentScenesName) {
    EXPECT_EQ(Run("scene\n"), 0);
    EXPECT_EQ(out.str(), "scene: Test\n");
}

TEST_F(ScriptTest, QuitEndsTheRunThere) {
    // Ending early through quit counts as success: the status is 0, and neither the frames nor the
    // press after it take place.
    EXPECT_EQ(Run("frames 2\nquit\nframes 10\npress Play\n"), 0);
    EXPECT_EQ(framesRun, 2);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(ScriptTest, EmptyScriptEndsAtOnce) {
    EXPECT_EQ(Run("# nothing to do\n\n"), 0);
    EXPECT_EQ(framesRun, 0);
}

TEST_F(ScriptTest, AddedCommandsGetTheirWordsAndTheirErrorsStopTheRun) {
    std::vector<std::vector<std::string>> calls;
    // A handler gets the words after the command's name, split at blanks, so a double space gives
    // no empty word and a comment is not passed on. calls is captured by reference and must
    // outlive the runs that use it.
    extra.emplace_back("record", [&calls](const std::vector<std::string>& args) {
        calls.push_back(args);
        return CommandResult::Ok();
    });
    extra.emplace_back("screenshot", [](const std::vector<std::string>& args) {
        return args.size() == 1 ? CommandResult::Ok() : CommandResult::Error("screenshot takes one file name");
    });

    EXPECT_EQ(Run("record\nrecord a  b # c\nscreenshot shot.png\n"), 0);
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{}, {"a", "b"}}));

    // The handler judges its arguments when its line is reached, so frame 1 has run. The runner
    // puts the script and line number in front of the handler's own message, and the 5 frames
    // after it are dropped.
    EXPECT_EQ(Run("frames 1\nscreenshot\nframes 5\n"), ScriptRunner::kErrorExitStatus);
    EXPECT_NE(err.str().find("script:2: screenshot takes one file name"), std::string::npos) << err.str();
    EXPECT_EQ(framesRun, 1);
}

TEST_F(ScriptTest, AddingACommandThatIsThereAlreadyThrows) {
    ScriptRunner runner(Hooks());
    const ScriptCommand ok = [](const std::vector<std::string>&) { return CommandResult::Ok(); };
    // Built-in names are taken from the start, and an added name is taken from then on. A handler
    // without a function is refused here, where the mistake is made, instead of when a script
    // calls it.
    EXPECT_THROW(runner.AddCommand("frames", "frames", ok), std::invalid_argument);
    runner.AddCommand("record", "record", ok);
    EXPECT_THROW(runner.AddCommand("record", "record", ok), std::invalid_argument);
    EXPECT_THROW(runner.AddCommand("empty", "empty", ScriptCommand{}), std::invalid_argument);
    EXPECT_NE(runner.Usage().find("record"), std::string::npos);
}

TEST_F(ScriptTest, UnreadableScriptFileFails) {
    ScriptRunner runner(Hooks());
    // Failing to open the file already sets the exit status, so a host can return it without
    // calling BeforeFrame.
    EXPECT_FALSE(runner.LoadFile("/nonexistent/quietroom/script.txt"));
    EXPECT_EQ(runner.exitStatus(), ScriptRunner::kErrorExitStatus);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace qr::test
