// The rectangle an object is laid out in, for tests that measure the scenes' layout: for a part of
// a scroll view, where it lies with the view scrolled so that it shows (its own rectangle may be
// empty while scrolled away). The view is scrolled back to where it was.
#pragma once

#include "engine/game_object.h"
#include "engine/types.h"
#include "engine/ui.h"

namespace qr::test {

inline Rect LaidOut(const GameObject& object) {
    if (const ScrollView* view = EnclosingScrollView(object)) {
        auto& scroll = const_cast<ScrollView&>(*view);
        const float was = scroll.offset();
        Rect best = object.rect;
        for (float at = 0.0f; at <= scroll.MaxOffset() + 1.0f; at += 20.0f) {
            scroll.ScrollTo(at);
            if (object.rect.size.x * object.rect.size.y > best.size.x * best.size.y) {
                best = object.rect;
            }
        }
        scroll.ScrollTo(was);
        return best;
    }
    return object.rect;
}

}  // namespace qr::test
