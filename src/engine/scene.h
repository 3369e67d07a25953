// Scene: a named set of game objects, built by a registered builder function and owned by the
// engine while it is the current scene. Objects are created through the scene and live until the
// scene is replaced; their order of creation is the order of Start(), Update() and drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"

namespace qr {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] Engine& engine() const { return *engine_; }

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);

    // Every object in creation order (parents before their children).
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The first object with that name, or null.
    [[nodiscard]] GameObject* Find(const std::string& name) const;

    // The first component of type T on any object, shown or hidden, or null.
    template <typename T>
    [[nodiscard]] T* FindComponent() const {
        for (const auto& object : objects_) {
            if (T* found = object->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    [[nodiscard]] std::vector<T*> FindComponents() const {
        std::vector<T*> found;
        for (const auto& object : objects_) {
            for (const auto& component : object->components()) {
                if (auto* typed = dynamic_cast<T*>(component.get())) {
                    found.push_back(typed);
                }
            }
        }
        return found;
    }

    // Components in attach order; the frame loop walks this list.
    [[nodiscard]] const std::vector<Component*>& components() const { return components_; }
    void RegisterComponent(Component* component) { components_.push_back(component); }

    // How far the anchored objects have been moved out for a taller screen (FitToScreen in ui.h):
    // reference units beyond the reference screen above it, and as many below.
    float fittedExtent = 0.0f;

private:
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
};

}  // namespace qr
