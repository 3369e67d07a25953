// The small engine components: animator, animation, audio source, camera, UI controls.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace qr {

// ---- Animator

void Animator::SetBool(const std::string& name, bool value) {
    // The count goes up on every call, the change time only when the value differs: setting true
    // twice gives a count of 2 and keeps the first time.
    ++setCount_[name];
    auto it = parameters_.find(name);
    // A first set counts as a change even when the value is false, because the name has no entry
    // yet.
    if (it == parameters_.end() || it->second != value) {
        parameters_[name] = value;
        // An unattached animator has no clock to read and stamps 0.0, which ChangedAt still tells
        // apart from the -1.0 of a name never set.
        changedAt_[name] = attached() ? time().time : 0.0;
    }
}

bool Animator::GetBool(const std::string& name) const {
    const auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

double Animator::ChangedAt(const std::string& name) const {
    const auto it = changedAt_.find(name);
    return it == changedAt_.end() ? -1.0 : it->second;
}

int Animator::SetCount(const std::string& name) const {
    const auto it = setCount_.find(name);
    return it == setCount_.end() ? 0 : it->second;
}

// ---- Animation

void Animation::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    ++playCount_;
}

void Animation::Stop() {
    playing_ = false;
    playTime_ = 0.0f;
}

void Animation::Update(float dt) {
    if (!playing_) {
        return;
    }
    playTime_ += dt;
    // Reaching the length only ends the playing; playTime_ keeps its overshoot until the next Play
    // or Stop. A looping animation counts on past its length without wrapping.
    if (!loop && playTime_ >= length) {
        playing_ = false;
    }
}

// ---- AudioSource

void AudioSource::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    ++playCount_;
}

// Unlike Animation::Stop, this leaves playTime_ where it was; the next Play sets it back to zero.
void AudioSource::Stop() { playing_ = false; }

void AudioSource::PlayOneShot(const std::string& oneShotClip) {
    lastOneShot_ = oneShotClip;
    ++oneShotCount_;
}

void AudioSource::Update(float dt) {
    if (!playing_) {
        return;
    }
    playTime_ += dt;
    // With a clipLength of zero the end is unknown, so the source stays playing until Stop.
    if (!loop && clipLength > 0.0f && playTime_ >= clipLength) {
        playing_ = false;
    }
}

// ---- Camera

Mat4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Matrices are stored column by column: row r of column c is at c * 4 + r, which puts a
// translation in 12 to 14. The product applies b first, then a.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[col * 4 + k];
            }
            out[col * 4 + row] = sum;
        }
    }
    return out;
}

// Builds the view axes from the forward direction f, the right s and a corrected up u. They fill
// the rows of the rotation, with f negated because the camera looks down its own -z. `up` must not
// be parallel to the view direction, or the cross product has no direction.
Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 f = Normalize(target - eye);
    const Vec3 s = Normalize(Cross(f, up));
    const Vec3 u = Cross(s, f);
    Mat4 m = Identity();
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    // Moves the eye to the origin, measured along the rotated axes.
    m[12] = -Dot(s, eye);
    m[13] = -Dot(u, eye);
    m[14] = Dot(f, eye);
    return m;
}

Mat4 Camera::View() const { return LookAt(gameObject().worldPosition(), target, up); }

Mat4 Camera::Projection() const {
    const float fovRadians = fieldOfViewDegrees * std::numbers::pi_v<float> / 180.0f;
    const float t = 1.0f / std::tan(fovRadians * 0.5f);
    Mat4 m{};
    m[0] = t / aspect;
    m[5] = t;
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    // Makes w the distance in front of the camera, so the later divide by w gives the perspective.
    m[11] = -1.0f;
    m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Mat4 vp = Multiply(Projection(), View());
    const float x = vp[0] * world.x + vp[4] * world.y + vp[8] * world.z + vp[12];
    const float y = vp[1] * world.x + vp[5] * world.y + vp[9] * world.z + vp[13];
    const float w = vp[3] * world.x + vp[7] * world.y + vp[11] * world.z + vp[15];
    // A point level with the camera has no place on the screen, and dividing by its w would blow
    // up.
    if (std::fabs(w) < 1e-6f) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float ndcX = x / w;
    const float ndcY = y / w;
    // The y axis is turned over: ndcY 1 becomes 0 at the top, -1 becomes kScreenHeight. The third
    // value is the distance along the view direction; it is negative behind the camera, where x
    // and y come out mirrored.
    return {(ndcX * 0.5f + 0.5f) * kScreenWidth, (0.5f - ndcY * 0.5f) * kScreenHeight, w};
}

// ---- UI controls

bool Button::IsPressable() const { return enabled && interactable && gameObject().activeInHierarchy(); }

bool Button::Press() {
    if (!IsPressable()) {
        return false;
    }
    if (clickSound != nullptr) {
        clickSound->PlayOneShot(clickClip);
    }
    if (onClick) {
        onClick();
    }
    return true;
}

void Slider::SetValue(float v) {
    // A NaN would pass the clamp and end up as the saved volume.
    if (std::isnan(v)) {
        return;
    }
    const float clamped = std::clamp(v, minValue, maxValue);
    // Compared after clamping, so dragging on past the end stays silent: with a range of 0 to 1,
    // 1.2 raises the event with 1 and a following 1.5 raises nothing.
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    onValueChanged.Raise(value_);
}

}  // namespace qr

namespace qr {

namespace {

// Doubles the centre distance instead of halving the sizes. Touching edges do not overlap: heights
// of 10 and 10 with centres 10 apart give 20 < 20.
bool Overlaps(const Rect& a, const Rect& b) {
    return std::fabs(a.center.x - b.center.x) * 2.0f < a.size.x + b.size.x &&
           std::fabs(a.center.y - b.center.y) * 2.0f < a.size.y + b.size.y;
}

void CollectDescendants(GameObject& object, std::vector<std::pair<GameObject*, Rect>>& out) {
    for (GameObject* child : object.children()) {
        out.emplace_back(child, child->rect);
        CollectDescendants(*child, out);
    }
}

}  // namespace

// Takes the current rectangles as the unscrolled layout, so the content must stand at its resting
// place when this is called; Apply overwrites those rectangles afterwards.
void ScrollView::Adopt() {
    layout_.clear();
    CollectDescendants(gameObject(), layout_);
    // Starting from the viewport's own bottom keeps maxOffset_ from going below zero, which the
    // clamp in ScrollTo relies on. A viewport ending at 700 with content down to 1000 gives 300.
    float bottom = viewport.center.y + viewport.size.y * 0.5f;
    for (const auto& [object, rect] : layout_) {
        if (rect.size.x > 0.0f && rect.size.y > 0.0f) {
            bottom = std::max(bottom, rect.center.y + rect.size.y * 0.5f);
        }
    }
    maxOffset_ = bottom - (viewport.center.y + viewport.size.y * 0.5f);
    Apply();
}

void ScrollView::ScrollBy(float dy) { ScrollTo(offset_ + dy); }

void ScrollView::ScrollTo(float offset) {
    if (std::isnan(offset)) {
        return;
    }
    offset_ = std::clamp(offset, 0.0f, maxOffset_);
    Apply();
}

// Works from the recorded layout, not from the objects' present rectangles, so repeated calls do
// not add up and a hidden object gets its size back.
void ScrollView::Apply() {
    for (auto& [object, rect] : layout_) {
        Rect moved = rect;
        moved.center.y -= offset_;
        // Only an object wholly outside the viewport is emptied; one that is partly visible keeps
        // its full rectangle.
        if (moved.size.x > 0.0f && moved.size.y > 0.0f && !Overlaps(moved, viewport)) {
            moved.size = Vec2{0.0f, 0.0f};
        }
        object->rect = moved;
    }
}

// Viewport and record move together, so the offset and its limit remain valid.
void ScrollView::Shift(float dy) {
    viewport.center.y += dy;
    for (auto& entry : layout_) {
        entry.second.center.y += dy;
    }
    Apply();
}

namespace {

void ShiftTree(GameObject& object, float dy) {
    object.rect.center.y += dy;
    for (GameObject* child : object.children()) {
        ShiftTree(*child, dy);
    }
    // After its content has moved: the view keeps its own record of where the content lies.
    if (ScrollView* view = object.GetComponent<ScrollView>()) {
        // Apply rewrites the content's rectangles from the shifted record, so they are not moved
        // twice.
        view->Shift(dy);
    }
}

}  // namespace

void FitToScreen(Scene& scene, float extent) {
    // Only the difference from the last fit is applied: going from 100 to 60 gives -40, and top
    // objects come back down by 40.
    const float delta = extent - scene.fittedExtent;
    if (delta == 0.0f) {
        return;
    }
    scene.fittedExtent = extent;
    // An object inside a moved one has moved with it already.
    const auto movedWithParent = [](const GameObject& object) {
        for (const GameObject* p = object.parent(); p != nullptr; p = p->parent()) {
            // A Fill ancestor does not count, since it grows without moving its children.
            if (p->anchor == Anchor::Top || p->anchor == Anchor::Bottom) {
                return true;
            }
        }
        return false;
    };
    for (const auto& object : scene.objects()) {
        if (movedWithParent(*object)) {
            continue;
        }
        switch (object->anchor) {
        case Anchor::Middle:
            break;
        case Anchor::Top:
            ShiftTree(*object, -delta);
            break;
        case Anchor::Bottom:
            ShiftTree(*object, delta);
            break;
        case Anchor::Fill:
            // The extent is added at both ends, so the height grows by twice the delta around an
            // unmoved centre.
            object->rect.size.y += 2.0f * delta;
            break;
        }
    }
}

ScrollView* ScrollViewAt(const Scene& scene, Vec2 point) {
    ScrollView* topmost = nullptr;
    for (ScrollView* view : scene.FindComponents<ScrollView>()) {
        if (view->enabled && !view->holdsStill && view->gameObject().activeInHierarchy() && view->Shows(point)) {
            topmost = view;  // scene order: a later one lies on top
        }
    }
    return topmost;
}

// The search starts at the parent, so a view does not enclose itself, and disabled views are
// passed over.
const ScrollView* EnclosingScrollView(const GameObject& object) {
    for (const GameObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (const ScrollView* view = o->GetComponent<ScrollView>(); view != nullptr && view->enabled) {
            return view;
        }
    }
    return nullptr;
}

// Needed because a partly visible object keeps its full rectangle, including the part outside the
// view. An object in no enabled view is never scrolled away.
bool ScrolledAwayAt(const GameObject& object, Vec2 point) {
    const ScrollView* view = EnclosingScrollView(object);
    return view != nullptr && !view->Shows(point);
}

}  // namespace qr
