#pragma once
// A headless world with the drawing components and the UI module, for a screen of a given size.
// The frames themselves need a renderer (see OffscreenGl.h).
#include <filesystem>
#include <utility>

#include "platform/render/RenderSystem.h"
#include "platform/render/register.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/register.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

struct DrawingWorld : TestWorld {
    DrawingWorld(std::filesystem::path assets_root, int width, int height)
        : TestWorld(std::move(assets_root)) {
        register_ui(registry);
        register_render(registry);
        install_ui(runtime);
        install_render(runtime);
        runtime.time().screen_width = width;
        runtime.time().screen_height = height;
    }
};

}  // namespace td::testing
