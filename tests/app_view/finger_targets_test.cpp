// Both scenes as a phone shows them: every target a finger must hit is at least 48x48 CSS px and
// every text at least 12 CSS px on the narrowest phone (360x640) and on the reference screen
// (540x960); on a tall phone the top bars reach the screen's top edge, the shop and the dimmed
// panels its bottom edge, and nothing lies off the screen. Prints the measured list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "app/view/screen_layout.h"
#include "app/view/ui_renderer.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "support/game_harness.h"
#include "support/laid_out.h"

namespace qr::view {
namespace {

using test::LaidOut;

constexpr float kFingerCss = 48.0f;
constexpr float kTextCss = 12.0f;

[[nodiscard]] bool IsTarget(const GameObject& object) {
    const Button* button = object.GetComponent<Button>();
    return (button != nullptr && button->style != ButtonStyle::Invisible) || object.GetComponent<Slider>() != nullptr ||
           object.GetComponent<ColorPicker>() != nullptr;
}

// The game at the menu or in a running level.
class PhoneScreens : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        h.Launch();
        h.Frames(1);
        ASSERT_EQ(h.sceneName(), kMenuScene);
        if (std::string(GetParam()) == kMainScene) {
            h.Press(op::kPlay);
            h.Frames(2);
            ASSERT_EQ(h.sceneName(), kMainScene);
        }
    }
    test::GameHarness h;
};

TEST_P(PhoneScreens, EveryTargetTakesAFingerAndEveryTextReadsOnTheSmallestPhone) {
    struct Phone {
        int width, height;
    };
    for (const Phone phone : {Phone{360, 640}, Phone{540, 960}}) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        const ScreenLayout layout = ComputeLayout(phone.width, phone.height, phone.width * 3, phone.height * 3);
        FitToScreen(h.scene(), layout.extent);
        int targets = 0;
        float smallest = 1.0e9f;
        std::string smallestName;
        for (const auto& object : h.scene().objects()) {
            if (const Text* text = object->GetComponent<Text>(); text != nullptr && !text->text.empty()) {
                EXPECT_GE(text->fontSize * layout.scale, kTextCss - 1e-3f) << object->name() << " \"" << text->text << "\"";
            }
            if (!IsTarget(*object)) {
                continue;
            }
            const Rect r = LaidOut(*object);
            const float w = r.size.x * layout.scale;
            const float hgt = r.size.y * layout.scale;
            ++targets;
            std::cout << phone.width << "x" << phone.height << " target " << object->name() << ": " << w << " x " << hgt
                      << " CSS px\n";
            if (std::min(w, hgt) < smallest) {
                smallest = std::min(w, hgt);
                smallestName = object->name();
            }
            EXPECT_GE(w, kFingerCss - 1e-3f) << object->name();
            EXPECT_GE(hgt, kFingerCss - 1e-3f) << object->name();
        }
        std::cout << targets << " targets; the smallest side is " << smallest << " CSS px (" << smallestName << ")" << std::endl;
        EXPECT_GT(targets, 3);
    }
}

TEST_P(PhoneScreens, ATallPhoneIsFilledToItsEdgesAndNothingLiesOffIt) {
    struct Phone {
        int width, height;
    };
    for (const Phone phone : {Phone{360, 800}, Phone{390, 844}, Phone{412, 915}, Phone{360, 640}}) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        const ScreenLayout layout = ComputeLayout(phone.width, phone.height, phone.width * 3, phone.height * 3);
        FitToScreen(h.scene(), layout.extent);
        const float top = -layout.extent;
        const float bottom = kScreenHeight + layout.extent;
        EXPECT_NEAR(layout.ToWindow({0.0f, top}).y, 0.0f, 0.5f);  // the screen's own edges, no bars
        EXPECT_NEAR(layout.ToWindow({0.0f, bottom}).y, static_cast<float>(phone.height), 0.5f);
        const bool menu = h.sceneName() == kMenuScene;
        const GameObject& bar = *h.scene().Find(menu ? "TopBar" : "ScoreBar");
        EXPECT_NEAR(bar.rect.center.y - bar.rect.size.y * 0.5f, top, 1e-3f);
        const GameObject& lowest = *h.scene().Find(menu ? "ShopPan" : "LevelEndPanel");
        EXPECT_NEAR(lowest.rect.center.y + lowest.rect.size.y * 0.5f, bottom, 1e-3f);
        for (const auto& object : h.scene().objects()) {
            const Rect& r = object->rect;
            if (r.size.x <= 0.0f || r.size.y <= 0.0f || EnclosingScrollView(*object) != nullptr) {
                continue;
            }
            EXPECT_GE(r.center.y - r.size.y * 0.5f, top - 1e-3f) << object->name();
            EXPECT_LE(r.center.y + r.size.y * 0.5f, bottom + 1e-3f) << object->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothScenes, PhoneScreens, ::testing::Values(kMenuScene, kMainScene));

// A phone turned and turned back, or a window resized: the scene comes back to where it was, and
// the shop still scrolls its last row into its view.
TEST(FitToScreen, FittingBackRestoresTheLayoutAndTheShopStillScrolls) {
    test::GameHarness h;
    h.Launch();
    h.Frames(1);
    h.Press(op::kShop);
    std::vector<Rect> before;
    for (const auto& object : h.scene().objects()) {
        before.push_back(object->rect);
    }
    FitToScreen(h.scene(), 120.0f);
    FitToScreen(h.scene(), 40.0f);
    FitToScreen(h.scene(), 0.0f);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Rect& now = h.scene().objects()[i]->rect;
        EXPECT_NEAR(now.center.y, before[i].center.y, 1e-3f) << h.scene().objects()[i]->name();
        EXPECT_NEAR(now.size.y, before[i].size.y, 1e-3f) << h.scene().objects()[i]->name();
    }
    FitToScreen(h.scene(), 120.0f);
    ScrollView* view = h.scene().FindComponent<ScrollView>();
    ASSERT_NE(view, nullptr);
    view->ScrollBy(1.0e6f);
    const Button* last = FindButton(h.scene(), "Locker", "8");
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->gameObject().rect.size.x, 0.0f);
    EXPECT_TRUE(view->Shows(last->gameObject().rect.center));
    EXPECT_LE(view->viewport.center.y + view->viewport.size.y * 0.5f, kScreenHeight + 120.0f + 1e-3f);
}

// The video's close button, found by where it takes a tap, is a finger's size on the smallest phone.
TEST(FingerTargets, TheVideosCloseButtonTakesAFinger) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (float y = 0.0f; y <= kScreenHeight; y += 1.0f) {
        for (float x = 0.0f; x <= kScreenWidth; x += 1.0f) {
            if (HitsVideoClose({x, y})) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    const float scale = ComputeLayout(360, 640, 1080, 1920).scale;
    EXPECT_GE((maxX - minX + 1.0f) * scale, kFingerCss);
    EXPECT_GE((maxY - minY + 1.0f) * scale, kFingerCss);
}

}  // namespace
}  // namespace qr::view
