/*
 * Cycles the loading images on a repeating timer and, on request, switches on the slider whose
 * SplashManager fills and then loads the menu.
 */
#include "game/frontend/sliderMgr.h"

#include "game/frontend/SplashManager.h"
#include "platform/core/Object.h"

namespace td {

namespace {
constexpr float kImageInterval = 0.2f;  // seconds each loading image shows
}  // namespace

void sliderMgr::describe(ClassBuilder<sliderMgr>& c) {
    c.field("loadingSlider", &sliderMgr::loadingSlider).needs<SplashManager>();
    c.field("loading_images", &sliderMgr::loading_images);
    c.state("img_number", &sliderMgr::img_number);
    c.class_value("levelIndex", &sliderMgr::levelIndex, 1);
    c.op("enableSlider", &sliderMgr::enableSlider);
    c.op("change_images", &sliderMgr::change_images);
}

void sliderMgr::started() {
    // The first call comes after one interval, so until then the images keep their look from the
    // scene.
    invoke_repeating(&sliderMgr::change_images, kImageInterval, kImageInterval);
}

// The fill loads "Menu" whatever the index; the index is kept for whoever reads it.
void sliderMgr::enableSlider(int index) {
    // Stored before the slider is checked, so the index is kept even without one.
    levelIndex = index;
    if (!loadingSlider) return;
    loadingSlider->set_active(true);
    if (auto* splash = loadingSlider->get_component<SplashManager>()) splash->set_enabled(true);
}

void sliderMgr::change_images() {
    for (size_t i = 0; i < loading_images.size(); ++i)
        if (Object* img = loading_images[i].get()) img->set_active(int(i) == img_number);
    // Runs 0, 1, 2, 0 whatever the list's length, so a fourth image would stay off.
    img_number = img_number >= 2 ? 0 : img_number + 1;
}

}  // namespace td
