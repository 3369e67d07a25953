// Animator: named boolean parameters that drive an object's animations. The game names and sets
// them; a host's renderer reads them and moves the drawing.
// `changedAt` remembers when each parameter last changed, in game time, so a renderer can blend.
#pragma once

#include <map>
#include <string>

#include "engine/component.h"

namespace qr {

class Animator : public Component {
public:
    void SetBool(const std::string& name, bool value);
    // The value a parameter rests in as the scene is built: set without counting as a change (no
    // change time, no set count), so a renderer shows it already there instead of easing into it
    // at every scene start.
    void SetInitialBool(const std::string& name, bool value) { parameters_[name] = value; }
    [[nodiscard]] bool GetBool(const std::string& name) const;
    // Game time of the parameter's last change; -1 if it was never set.
    [[nodiscard]] double ChangedAt(const std::string& name) const;
    [[nodiscard]] const std::map<std::string, bool>& parameters() const { return parameters_; }
    // How many times SetBool has been called for that parameter (tests read it).
    [[nodiscard]] int SetCount(const std::string& name) const;

private:
    std::map<std::string, bool> parameters_;
    std::map<std::string, double> changedAt_;
    std::map<std::string, int> setCount_;
};

}  // namespace qr
