// Light: a point light of the room. Switched off and on through `enabled`; the desktop renderer
// lights the room with every enabled light in the scene.
#pragma once

#include "engine/component.h"
#include "engine/types.h"

namespace qr {

class Light : public Component {
public:
    Color color{1.0f, 0.95f, 0.8f, 1.0f};
    float intensity = 1.0f;
    float range = 6.0f;
};

}  // namespace qr
