/*
 * Links objects into a tree and answers what depends on their place in it. Visibility and world
 * position are worked out along the parent links at each call, so a change to an ancestor shows at
 * once.
 */
#include "engine/game_object.h"

#include "engine/scene.h"

namespace qr {

GameObject::GameObject(Scene& scene, std::string name, GameObject* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) {
            return false;
        }
    }
    return true;
}

Vec3 GameObject::worldPosition() const {
    Vec3 world = transform.localPosition;
    for (const GameObject* o = parent_; o != nullptr; o = o->parent_) {
        world = world + o->transform.localPosition;
    }
    return world;
}

// Parent rotation and scale play no part, so subtracting the parent's position is the exact
// inverse of worldPosition.
void GameObject::SetWorldPosition(Vec3 world) {
    const Vec3 parentWorld = parent_ != nullptr ? parent_->worldPosition() : Vec3{};
    transform.localPosition = world - parentWorld;
}

GameObject* GameObject::FindChild(const std::string& name) const {
    for (GameObject* child : children_) {
        if (child->name_ == name) {
            return child;
        }
        if (GameObject* found = child->FindChild(name)) {
            return found;
        }
    }
    return nullptr;
}

// The scene keeps a plain pointer, which stays good because moving the unique_ptr does not move
// the component.
void GameObject::AdoptComponent(std::unique_ptr<Component> component) {
    component->Attach(this);
    scene_->RegisterComponent(component.get());
    components_.push_back(std::move(component));
}

}  // namespace qr
