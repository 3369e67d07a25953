// GameObject: a named node of a scene. It is shown or hidden (a hidden parent hides its
// children), has a parent and children, a 3D transform, a rectangle for UI objects, and owns its
// components, which are found by type.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/types.h"

namespace qr {

class Scene;

// Position relative to the parent; rotation in degrees about x, y, z (applied to this object's
// own drawing only); scale of this object's drawing.
struct Transform {
    Vec3 localPosition;
    Vec3 localEulerDegrees;
    Vec3 localScale{1.0f, 1.0f, 1.0f};
};

// Which edge of a screen taller than the reference one a UI object keeps to (FitToScreen in
// ui.h): the reference screen stays in the middle, so an object left in the middle does not move;
// a top bar goes up with the screen's top edge, a panel resting on the bottom goes down with its
// bottom, and a backdrop over the whole screen grows to cover all of it. Children go with their
// parent.
enum class Anchor { Middle, Top, Bottom, Fill };

class GameObject {
public:
    GameObject(Scene& scene, std::string name, GameObject* parent);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] Scene& scene() const { return *scene_; }
    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<GameObject*>& children() const { return children_; }

    void SetActive(bool active) { activeSelf_ = active; }
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const;

    Transform transform;
    // The object's rectangle in reference-screen units (UI objects only). A child's rectangle is
    // in screen units too, not relative to its parent.
    Rect rect;
    Anchor anchor = Anchor::Middle;

    // World position: the sum of the local positions up the hierarchy.
    [[nodiscard]] Vec3 worldPosition() const;
    void SetWorldPosition(Vec3 world);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AdoptComponent(std::move(component));
        return ref;
    }

    template <typename T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    // This object first, then its descendants depth first; the first match, shown or hidden.
    template <typename T>
    [[nodiscard]] T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const GameObject* child : children_) {
            if (T* found = child->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // The nearest ancestor-or-self carrying T.
    template <typename T>
    [[nodiscard]] T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* found = o->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first descendant (depth first, not this object) with that name, or null.
    [[nodiscard]] GameObject* FindChild(const std::string& name) const;

private:
    void AdoptComponent(std::unique_ptr<Component> component);

    Scene* scene_;
    std::string name_;
    GameObject* parent_;
    std::vector<GameObject*> children_;
    bool activeSelf_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides an object the scene may not have wired (null: nothing to do).
inline void SetShown(GameObject* object, bool shown) {
    if (object != nullptr) {
        object->SetActive(shown);
    }
}

}  // namespace qr
