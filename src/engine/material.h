// Material: a shared colour that the room's parts are drawn with. Materials belong to the engine,
// not to a scene, so a colour set in one scene shows in every later one for the life of the
// application.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/types.h"

namespace qr {

struct Material {
    std::string name;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

class MaterialLibrary {
public:
    // The material of that name, created with `initial` the first time it is asked for. The
    // reference stays valid for the life of the library.
    Material& Get(const std::string& name, Color initial = Color{1.0f, 1.0f, 1.0f, 1.0f});
    [[nodiscard]] Material* Find(const std::string& name) const;
    [[nodiscard]] const std::map<std::string, std::unique_ptr<Material>>& all() const { return materials_; }

private:
    std::map<std::string, std::unique_ptr<Material>> materials_;
};

}  // namespace qr
