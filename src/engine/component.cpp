#include "engine/component.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace qr {

namespace {
// A frame whose game clock lands within this of a deadline counts as having reached it, so that
// 180 frames of 1/60 s reach a 3 s wait whatever the rounding of the sum.
constexpr double kDeadlineTolerance = 1e-6;
}  // namespace

Component::~Component() = default;

Scene& Component::scene() const { return gameObject_->scene(); }
Engine& Component::engine() const { return gameObject_->scene().engine(); }
Time& Component::time() const { return engine().time(); }

void Component::StartCoroutine(Coroutine coroutine) {
    if (coroutine.Done()) {
        return;
    }
    auto running = std::make_unique<Running>();
    running->coroutine = std::move(coroutine);
    Running& ref = *running;
    coroutines_.push_back(std::move(running));
    // Runs at once up to its first wait.
    Advance(ref, time().time);
}

void Component::Advance(Running& running, double now) {
    ++resumeDepth_;
    running.coroutine.Resume();
    --resumeDepth_;
    if (!running.coroutine.Done()) {
        running.deadline = now + running.coroutine.WaitSeconds();
    }
}

void Component::StopAllCoroutines() {
    for (auto& running : coroutines_) {
        running->stopped = true;
    }
    // A sequence may stop all from inside itself; it is only destroyed once nothing runs.
    if (resumeDepth_ == 0) {
        coroutines_.clear();
    }
}

std::size_t Component::RunningCoroutines() const {
    return static_cast<std::size_t>(
        std::count_if(coroutines_.begin(), coroutines_.end(), [](const auto& r) { return !r->stopped && !r->coroutine.Done(); }));
}

void Component::ResumeCoroutines(double now) {
    // Sequences started while resuming wait for the next frame: walk only those there now.
    const std::size_t count = coroutines_.size();
    for (std::size_t i = 0; i < count && i < coroutines_.size(); ++i) {
        Running& running = *coroutines_[i];
        if (running.stopped || running.coroutine.Done()) {
            continue;
        }
        if (now + kDeadlineTolerance >= running.deadline) {
            Advance(running, now);
        }
    }
    std::erase_if(coroutines_, [](const auto& r) { return r->stopped || r->coroutine.Done(); });
}

}  // namespace qr
