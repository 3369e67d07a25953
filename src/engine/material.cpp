/*
 * Hands out shared materials by name, making one on first use; a name that already exists keeps
 * its colour, and `initial` is then ignored.
 */
#include "engine/material.h"

namespace qr {

Material& MaterialLibrary::Get(const std::string& name, Color initial) {
    auto it = materials_.find(name);
    if (it == materials_.end()) {
        auto material = std::make_unique<Material>();
        material->name = name;
        material->color = initial;
        it = materials_.emplace(name, std::move(material)).first;
    }
    return *it->second;
}

// Null for an unknown name; unlike Get(), nothing is created.
Material* MaterialLibrary::Find(const std::string& name) const {
    const auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

}  // namespace qr
