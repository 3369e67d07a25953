#include "app/desktop/window_commands.h"

#include <string>
#include <vector>

#include "app/desktop/window_actions.h"
#include "app/desktop/window_probes.h"

namespace qr::desktop {

void AddWindowCommands(ScriptRunner& runner, const WindowCommandTargets& targets) {
    using namespace window_commands;
    struct Entry {
        const char* name;
        const char* usage;
        CommandResult (*run)(const WindowCommandTargets&, const Args&);
    };
    static constexpr Entry kCommands[] = {
        {"screenshot",
         "screenshot FILE [on-screen]  save the window as it looks now as a PNG file (drawn as the game\n"
         "                         stands; with on-screen, read back from what the screen shows)",
         Screenshot},
        {"probe-button", "probe-button OPERATION [ARG]  print where the button bound to it is drawn, in window pixels",
         ProbeButton},
        {"probe-material", "probe-material NAME      print a room material's colour and where its largest part is drawn",
         ProbeMaterial},
        {"probe-label", "probe-label NAME         print whether the label of that object shows and what it says", ProbeLabel},
        {"probe-shown", "probe-shown NAME         print whether the object of that name shows", ProbeShown},
        {"probe-seen", "probe-seen NAME          print where the camera shows that object, in window pixels", ProbeSeen},
        {"probe-slider", "probe-slider NAME        print the value of the slider of that name", ProbeSlider},
        {"where", "where OPERATION [ARG]    print where the button bound to it is drawn, in window points", Where},
        {"where-slider", "where-slider NAME F      print the point at fraction F of a slider's track, in window points",
         WhereSlider},
        {"where-object",
         "where-object NAME FX FY  print the point of that object at fractions FX, FY of its width and\n"
         "                         height (from its top left), in window points",
         WhereObject},
        {"tap",
         "tap OPERATION [ARG] [expect OUTCOME]  tap the window where the button is drawn, as a player would,\n"
         "                         and print what it reached beside OUTCOME (by default: reached that button)",
         Tap},
        {"hold", "hold OPERATION [ARG]     put the pointer down on the button and keep it there", Hold},
        {"window-size", "window-size W H          resize the window to W x H points", WindowSize},
        {"window-hide", "window-hide              unmap the window (as minimised: nobody sees it) and wait until it is",
         WindowHide},
        {"window-show", "window-show              map the window again and wait until it shows", WindowShow},
        {"window-cover",
         "window-cover             map another window over the whole screen and wait until the game's\n"
         "                         window is told it is covered",
         WindowCover},
        {"window-uncover", "window-uncover           take that window away and wait until the game's window is seen again",
         WindowUncover},
        {"await",
         "await taps N [S] | await keys N [S] | await focus-lost [S] | await focus-back [S]  stand still,\n"
         "                         drawing and taking the window's events, until N pointer taps have ended, N keys\n"
         "                         have gone down, or the focus has gone or come back (at most S s, 20 by default)",
         Await},
        {"close-video", "close-video              press the rewarded video's close button", CloseVideo},
        {"idle",
         "idle SECONDS [[after-wait] OPERATION [ARG]]  play that long in real time as for a player (frames drawn\n"
         "                         only when something changed); with OPERATION, click its button from halfway on,\n"
         "                         as the loop's wait after a frame begins, or with after-wait right after a wait\n"
         "                         that timed out",
         Idle},
    };
    for (const Entry& entry : kCommands) {
        runner.AddCommand(entry.name, entry.usage, [targets, run = entry.run](const Args& args) { return run(targets, args); });
    }
}

}  // namespace qr::desktop
