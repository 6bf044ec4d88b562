#pragma once
// A fixture for tests that draw small real frames: a hidden 320x240 window with an offscreen GL
// renderer, a box and a ground plane uploaded, and a frame drawn and read back in one call.
// Without a display (or a GL context) its tests are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/OffscreenGl.h"

namespace td::testing {

class SmallFrames : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 240;

    // Call from SetUp; default_font is the renderer's font for texts that name none.
    void open(const std::string& title, const std::string& default_font = {}) {
        if (!has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
        std::string error;
        window_ = open_hidden_window(kW, kH, error, title);
        if (!window_) GTEST_SKIP() << "no OpenGL window: " << error;
        renderer_ = offscreen_renderer(error, default_font);
        ASSERT_TRUE(renderer_) << error;
        box_ = renderer_->upload_mesh(make_box({2, 2, 2}));
        ground_ = renderer_->upload_mesh(make_plane(400, 400, 8));
    }

    // The cameras in order, the UI over them, read back; no renderer error on the way.
    Bitmap draw(const std::vector<SceneFrame>& cameras, const std::vector<UiCommand>& ui = {}) {
        renderer_->begin_frame(kW, kH, 0.0);
        for (const SceneFrame& f : cameras)
            renderer_->draw_scene(f);
        renderer_->draw_ui(ui);
        Bitmap img = renderer_->read_pixels();
        renderer_->end_frame();
        EXPECT_EQ(renderer_->take_errors(), std::vector<std::string>{});
        return img;
    }

    static Material unlit(Color c) {
        Material m;
        m.colour = c;
        m.unlit = true;
        return m;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    MeshHandle box_, ground_;
};

}  // namespace td::testing
