// The launch scene: one object carrying the launch component, which does all the work when the
// scene starts and then hands over to the menu.
#include "scenes/game.h"
#include "state/on_app_launch.h"

namespace qr {

void BuildLaunchScene(Scene& scene, GameContext& context) {
    GameObject& launcher = scene.CreateObject("OnAppLaunch");
    launcher.AddComponent<OnAppLaunch>(context.record, context.save, context.settings.folder);
}

}  // namespace qr
