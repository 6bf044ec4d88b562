// The splash fill, the loading slider, and the loading spinner, on the runtime's frame loop
// with a scene loader that only records what it is asked to load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/SplashManager.h"
#include "game/frontend/rotateloading.h"
#include "game/frontend/sliderMgr.h"
#include "game/register.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/ui/Widgets.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

struct LoadingWorld {
    TestWorld w;
    Ads* ads = nullptr;
    struct Load {
        int64_t frame;
        std::string scene;
    };
    std::vector<Load> loads;

    LoadingWorld() {
        register_game(w.registry);
        w.registry.reset_class_values();
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::make_unique<ScriptedAdNetwork>()));
        w.runtime.scene_loader = [this](Runtime& rt, const SceneRequest& r) {
            loads.push_back({rt.time().frame, r.name});
            rt.clear_scene();
            return true;
        };
    }
    ~LoadingWorld() { w.registry.reset_class_values(); }

    // A splash object with its progress image (fill 0 unless given).
    SplashManager& splash(float fill = 0, bool image_enabled = true) {
        Object& o = w.make("Splash");
        auto& img = w.make(o, "Ring").add_component<Image>();
        img.fillAmount = fill;
        img.set_enabled(image_enabled);
        auto& s = o.add_component<SplashManager>();
        s.circularSilder = &img;
        return s;
    }
};

TEST(SplashManager, LoadsMenuOnceOnTheFirstFrameAfter784SecondsThenGoes) {
    LoadingWorld l;
    SplashManager& s = l.splash();
    Ref<Object> splash = &s.object();
    l.w.step(470);
    EXPECT_TRUE(l.loads.empty());
    l.w.step();
    ASSERT_EQ(l.loads.size(), 1u);
    EXPECT_EQ(l.loads[0].frame, 471);  // 471 / 60 = 7.85 s, the first frame past 7.84 s
    EXPECT_EQ(l.loads[0].scene, "Menu");
    ASSERT_TRUE(splash);  // survived the load
    l.w.step(60);         // the fill lies between 0.98 and 1 for ten more frames
    EXPECT_EQ(l.loads.size(), 1u);
    EXPECT_FALSE(splash);  // removed in the new scene
    // Its banner request outlives it, so the menu shows the banner.
    ASSERT_TRUE(SplashManager::keptAd && SplashManager::keptAd->banner());
    EXPECT_TRUE(l.ads->showing_banner());
}

TEST(SplashManager, FillFollowsGameTime) {
    struct Case {
        const char* name;
        float time_scale;
        float dt;
        int frames;
        size_t loads;
    };
    const Case cases[] = {
        {"paused: no fill, no load", 0, 1 / 60.0f, 1200, 0},
        {"half speed: not yet at 10 s", 0.5f, 1 / 60.0f, 600, 0},
        {"half speed: loaded by 16 s", 0.5f, 1 / 60.0f, 960, 1},
        {"30 fps: loaded by 8 s", 1, 1 / 30.0f, 240, 1},
        // A frame of 0.25 s carries the fill from 0.97 straight to 1: it has still passed.
        {"4 fps: loaded by 8 s", 1, 0.25f, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingWorld l;
        l.w.runtime.time().time_scale = c.time_scale;
        l.splash();
        l.w.step(c.frames, c.dt);
        EXPECT_EQ(l.loads.size(), c.loads);
    }
}

TEST(SplashManager, ADisabledImageKeepsItsFillAndLoadsOnlyBetween098And1) {
    const std::pair<float, size_t> cases[] = {{0.5f, 0}, {0.99f, 1}, {1.0f, 0}};
    for (auto [fill, loads] : cases) {
        SCOPED_TRACE(fill);
        LoadingWorld l;
        SplashManager& s = l.splash(fill, false);
        Ref<Image> img = s.circularSilder;
        l.w.step(600);
        EXPECT_EQ(l.loads.size(), loads);
        // A splash that loaded is removed with its image; one that did not keeps its fill.
        if (!loads) {
            ASSERT_TRUE(img);
            EXPECT_FLOAT_EQ(img->fill_amount(), fill);
        }
    }
}

struct SliderWorld : LoadingWorld {
    sliderMgr* mgr = nullptr;
    Object* slider = nullptr;
    Object* images[3] = {};

    SliderWorld() {
        Object& root = w.make("SliderMgr");
        for (int i = 0; i < 3; ++i)
            images[i] = &w.make(root, "Image" + std::to_string(i));
        slider = &w.make("LoadingSlider");
        auto& fill = w.make(*slider, "Fill").add_component<Image>();
        fill.fillAmount = 0;
        auto& splash = slider->add_component<SplashManager>();
        splash.circularSilder = &fill;
        splash.set_enabled(false);
        slider->set_active(false);
        mgr = &root.add_component<sliderMgr>();
        mgr->loadingSlider = slider;
        for (Object* o : images)
            mgr->loading_images.emplace_back(o);
    }
    int shown_image() const {
        int shown = -1;
        for (int i = 0; i < 3; ++i)
            if (images[i]->active_self()) shown = shown < 0 ? i : 9;
        return shown;
    }
};

TEST(sliderMgr, EnableSliderStoresTheIndexShowsTheSliderAndLoadsMenu784SecondsLater) {
    SliderWorld s;
    s.w.step(120);
    EXPECT_TRUE(s.loads.empty());  // the slider's fill waits for the call
    s.mgr->enableSlider(5);
    EXPECT_EQ(sliderMgr::levelIndex, 5);
    EXPECT_TRUE(s.slider->shown());
    s.w.step(470);
    EXPECT_TRUE(s.loads.empty());
    s.w.step();
    ASSERT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.loads[0].scene, "Menu");  // whatever the index
}

TEST(sliderMgr, LoadingImagesTakeTurnsEveryFifthOfASecond) {
    SliderWorld s;
    std::vector<int> seen;
    s.w.step(6);  // sampled halfway between the changes at 0.2 s, 0.4 s, ...
    for (int k = 0; k < 4; ++k) {
        s.w.step(12);
        seen.push_back(s.shown_image());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
}

TEST(rotateloading, TurnsAFixedStepPerFrameAndBlinksTheTitle) {
    for (auto [dt, degrees_per_second] : {std::pair{1 / 60.0f, 180.0f}, {1 / 30.0f, 90.0f}}) {
        SCOPED_TRACE(degrees_per_second);
        LoadingWorld l;
        Object& spinner = l.w.make("Spinner");
        Object& title = l.w.make("Title");
        spinner.add_component<rotateloading>().loadingtitle_img = &title;
        l.w.step(1, dt);
        EXPECT_FALSE(title.active_self());  // hidden first
        EXPECT_NEAR(spinner.local_euler().z, 3.0f, 1e-3);
        l.w.step(int(0.5f / dt + 0.5f) - 1, dt);  // half a second in all
        EXPECT_NEAR(spinner.local_euler().z, degrees_per_second * 0.5f, 0.05);
        EXPECT_TRUE(title.active_self());  // shown from 0.3 s to 0.6 s
        l.w.step_seconds(0.3, dt);
        EXPECT_FALSE(title.active_self());
    }
}

}  // namespace
}  // namespace td::testing
