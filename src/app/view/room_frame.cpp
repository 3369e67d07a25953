// The room's frame, prepared: every shown part posed, the lights gathered, the parts split into
// still (cached), moving and see-through ones and sorted for drawing, and the keys that say what
// the cached picture and the whole picture show, so an unchanged frame need not be drawn.
#include "app/view/room_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "app/view/mat4.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/light.h"
#include "engine/mesh.h"
#include "engine/ui.h"

namespace qr::view {

namespace {

const Camera* ActiveCamera(const Scene& scene) {
    for (const Camera* camera : scene.FindComponents<Camera>()) {
        if (camera->enabled && camera->gameObject().activeInHierarchy()) {
            return camera;
        }
    }
    return nullptr;
}

// The camera may move only once no response button stands over the room.
bool ResponseButtonsShown(const Scene& scene) {
    for (const Button* button : scene.FindComponents<Button>()) {
        if (button->style == ButtonStyle::Round && button->gameObject().activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

// A part keeps moving for this many frames after its pose last changed before it joins the
// cached picture: a fan that is switched off, a chair that has tipped back, settle there; a part
// that pauses for one frame does not cost two redraws.
constexpr int kSettleFrames = 30;

// Where a part can land in the window: the pixels its unit box's corners project to, a pixel
// wider on each side and inside the room's viewport; the whole viewport when a corner lies at or
// behind the eye's plane (the projection folds there).
PixelRect ScreenBounds(const Mat4& viewProjection, const Mat4& model, const PixelRect& vp) {
    const Mat4 m = Multiply(viewProjection, model);
    float minX = 1.0f;
    float minY = 1.0f;
    float maxX = -1.0f;
    float maxY = -1.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const float x = (corner & 1) != 0 ? 0.5f : -0.5f;
        const float y = (corner & 2) != 0 ? 0.5f : -0.5f;
        const float z = (corner & 4) != 0 ? 0.5f : -0.5f;
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(w > 1.0e-4f)) {
            return vp;
        }
        const float nx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
        const float ny = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
        minX = std::min(minX, nx);
        maxX = std::max(maxX, nx);
        minY = std::min(minY, ny);
        maxY = std::max(maxY, ny);
    }
    const auto toX = [&](float ndc) { return static_cast<float>(vp.x) + (ndc * 0.5f + 0.5f) * static_cast<float>(vp.width); };
    const auto toY = [&](float ndc) { return static_cast<float>(vp.y) + (ndc * 0.5f + 0.5f) * static_cast<float>(vp.height); };
    const int x0 = std::max(vp.x, static_cast<int>(std::floor(toX(std::max(minX, -1.0f)))) - 1);
    const int y0 = std::max(vp.y, static_cast<int>(std::floor(toY(std::max(minY, -1.0f)))) - 1);
    const int x1 = std::min(vp.x + vp.width, static_cast<int>(std::ceil(toX(std::min(maxX, 1.0f)))) + 1);
    const int y1 = std::min(vp.y + vp.height, static_cast<int>(std::ceil(toY(std::min(maxY, 1.0f)))) + 1);
    if (x1 <= x0 || y1 <= y0) {
        return PixelRect{vp.x, vp.y, 0, 0};  // off screen
    }
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool SamePose(const Pose& a, const Pose& b) {
    return a.model == b.model && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.unlit == b.unlit;
}

void AppendPose(std::vector<float>& key, Shape shape, const Pose& pose) {
    key.push_back(static_cast<float>(shape));
    key.insert(key.end(), pose.model.begin(), pose.model.end());
    key.insert(key.end(), {pose.color.r, pose.color.g, pose.color.b, pose.color.a, pose.unlit ? 1.0f : 0.0f});
}

}  // namespace

bool RoomRenderer::Prepare(const Scene* scene, const ScreenLayout& layout, double gameTime, float gameDt,
                           std::uint64_t sceneGeneration) {
    Frame& f = frame_;
    f.still.clear();
    f.moving.clear();
    f.seeThrough.clear();
    f.liveRects.clear();
    f.key.clear();
    f.picture.clear();
    f.sceneOrder.clear();
    f.program = nullptr;
    f.lightCount = 0;
    f.drawableWidth = static_cast<int>(std::lround(layout.windowWidth * layout.pixelsPerPointX));
    f.drawableHeight = static_cast<int>(std::lround(layout.windowHeight * layout.pixelsPerPointY));
    f.viewport = layout.Viewport();
    const PixelRect& vp = f.viewport;
    f.key.insert(f.key.end(),
                 {static_cast<float>(f.drawableWidth), static_cast<float>(f.drawableHeight), static_cast<float>(vp.x),
                  static_cast<float>(vp.y), static_cast<float>(vp.width), static_cast<float>(vp.height)});

    const Camera* camera = scene != nullptr ? ActiveCamera(*scene) : nullptr;
    f.hasCamera = camera != nullptr;
    std::size_t header = 6;  // the layout; with a camera also the lights and the view
    if (camera != nullptr) {
        poser_.BeginFrame(gameTime, gameDt, sceneGeneration);
        if (sceneGeneration != trackedGeneration_) {
            tracks_.clear();  // the old scene's parts are gone; their addresses may come back
            trackedGeneration_ = sceneGeneration;
        }
        const Mat4 view = poser_.ViewOf(*camera, !ResponseButtonsShown(*scene));
        // On a tall phone the viewport runs past the reference screen above and below: the same
        // projection, squeezed upright, keeps the reference screen where the camera puts it (so a
        // button over a room object stays over it) and shows more of the room above and below.
        Mat4 projection = camera->Projection();
        const float squeeze = kScreenHeight / layout.ScreenHeight();
        for (int column = 0; column < 4; ++column) {
            projection[static_cast<std::size_t>(column * 4 + 1)] *= squeeze;
        }
        f.viewProjection = Multiply(projection, view);
        // The eye, for sorting: opaque parts nearest first, see-through ones farthest first.
        const Vec3 eye = camera->gameObject().worldPosition();

        for (const Light* light : scene->FindComponents<Light>()) {
            if (f.lightCount == kMaxLights) {
                break;
            }
            if (!light->enabled || !light->gameObject().activeInHierarchy()) {
                continue;
            }
            const Vec3 p = light->gameObject().worldPosition();
            const auto k = static_cast<std::size_t>(f.lightCount);
            f.positions[k * 3] = p.x;
            f.positions[k * 3 + 1] = p.y;
            f.positions[k * 3 + 2] = p.z;
            f.colours[k * 3] = light->color.r * light->intensity;
            f.colours[k * 3 + 1] = light->color.g * light->intensity;
            f.colours[k * 3 + 2] = light->color.b * light->intensity;
            f.ranges[k] = std::max(0.01f, light->range);
            ++f.lightCount;
        }
        f.program = ProgramFor(f.lightCount);

        // Which parts stand still: their pose has not changed for a while.
        for (const MeshRenderer* mesh : scene->FindComponents<MeshRenderer>()) {
            if (!mesh->enabled || !mesh->gameObject().activeInHierarchy()) {
                continue;
            }
            Item item{mesh->shape, poser_.PoseOf(*mesh), 0.0f};
            auto [track, isNew] = tracks_.try_emplace(mesh, Track{item.pose, kSettleFrames});
            if (!isNew) {
                if (SamePose(track->second.pose, item.pose)) {
                    track->second.stillFrames = std::min(track->second.stillFrames + 1, kSettleFrames);
                } else {
                    track->second.pose = item.pose;
                    track->second.stillFrames = 0;
                }
            }
            if (item.pose.color.a <= 0.0f) {
                continue;
            }
            AppendPose(f.sceneOrder, item.shape, item.pose);
            item.distance = Length(TransformPoint(item.pose.model, {}) - eye);
            if (item.pose.color.a < 0.999f) {
                f.seeThrough.push_back(item);
            } else if (track->second.stillFrames >= kSettleFrames) {
                f.still.push_back(item);
            } else {
                f.moving.push_back(item);
            }
        }
        const auto nearestFirst = [](const Item& a, const Item& b) { return a.distance < b.distance; };
        std::stable_sort(f.still.begin(), f.still.end(), nearestFirst);
        std::stable_sort(f.moving.begin(), f.moving.end(), nearestFirst);
        std::stable_sort(f.seeThrough.begin(), f.seeThrough.end(),
                         [](const Item& a, const Item& b) { return a.distance > b.distance; });

        GatherLiveRects();

        // Everything the cached picture shows.
        f.key.push_back(static_cast<float>(f.lightCount));
        f.key.insert(f.key.end(), f.viewProjection.begin(), f.viewProjection.end());
        const auto used = static_cast<std::ptrdiff_t>(f.lightCount);
        f.key.insert(f.key.end(), f.positions.begin(), f.positions.begin() + used * 3);
        f.key.insert(f.key.end(), f.colours.begin(), f.colours.begin() + used * 3);
        f.key.insert(f.key.end(), f.ranges.begin(), f.ranges.begin() + used);
        header = f.key.size();
        for (const Item& item : f.still) {
            AppendPose(f.key, item.shape, item.pose);
        }
    }

    // And everything the whole picture shows, however the parts are split between the cached
    // picture and the live ones: a part that settles into the cache changes nothing on screen.
    f.picture.push_back(camera != nullptr ? 1.0f : 0.0f);
    f.picture.insert(f.picture.end(), f.key.begin(), f.key.begin() + static_cast<std::ptrdiff_t>(camera != nullptr ? header : 6));
    f.picture.insert(f.picture.end(), f.sceneOrder.begin(), f.sceneOrder.end());
    return !drawnOnce_ || f.picture != drawnPicture_;
}

void RoomRenderer::GatherLiveRects() {
    Frame& f = frame_;
    // A rectangle round each live part, those that overlap merged into one.
    std::vector<PixelRect>& rects = f.liveRects;  // emptied by Prepare
    for (const std::vector<Item>* items : {&f.moving, &f.seeThrough}) {
        for (const Item& item : *items) {
            PixelRect r = ScreenBounds(f.viewProjection, item.pose.model, f.viewport);
            if (r.width <= 0 || r.height <= 0) {
                continue;
            }
            AddMerged(rects, r);
        }
    }
}

void AddMerged(std::vector<PixelRect>& rects, PixelRect r) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (Overlap(rects[i], r)) {
                r = Union(rects[i], r);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
}

}  // namespace qr::view
