#include "engine/scene.h"

namespace qr {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Components may hold references into one another; drop the list before the objects.
    components_.clear();
    // Children before parents: destroy in reverse creation order.
    while (!objects_.empty()) {
        objects_.pop_back();
    }
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), parent));
    return *objects_.back();
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& object : objects_) {
        if (object->name() == name) {
            return object.get();
        }
    }
    return nullptr;
}

}  // namespace qr
