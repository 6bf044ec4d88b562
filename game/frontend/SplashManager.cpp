#include "game/frontend/SplashManager.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace td {

void SplashManager::describe(ClassBuilder<SplashManager>& c) {
    c.field("circularSilder", &SplashManager::circularSilder);
    c.state("loadingTime", &SplashManager::loadingTime);
    c.state("tempLoadingTime", &SplashManager::tempLoadingTime);
    c.state("load_requested", &SplashManager::load_requested);
    c.op("load_level", &SplashManager::load_level);
    c.unlisted_class_value(&SplashManager::keptAd, {});
}

// Runs at scene start, or when the loading slider first switches it on.
void SplashManager::started() {
    if (object().parent()) object().detach();
    object().keep_across_loads = true;
}

void SplashManager::frame() {
    if (load_requested) {
        // The load happened at the end of the frame that asked for it: this is the new scene.
        if (time().frame > load_frame) runtime().remove(object());
        return;
    }
    bool advanced = false;
    if (circularSilder && circularSilder->is_enabled()) {
        loadingTime += dt();
        tempLoadingTime = loadingTime * 0.125f;
        circularSilder->set_fill_amount(tempLoadingTime);
        advanced = dt() > 0;
    }
    const float fill = circularSilder ? circularSilder->fill_amount() : 0.0f;
    // A long frame may carry the fill from below 0.98 straight to 1; it has still passed.
    if (fill > 0.98f && (fill < 1.0f || advanced)) load_level();
}

void SplashManager::load_level() {
    if (load_requested) return;
    load_requested = true;
    load_frame = time().frame;
    Ad->request_banner(runtime());
    keptAd = Ad;
    runtime().request_scene({.name = "Menu"});
}

}  // namespace td
