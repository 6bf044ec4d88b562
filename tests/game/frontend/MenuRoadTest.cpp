#include "tests/game/frontend/MenuScene.h"

namespace td::testing {
namespace {

TEST(MenuRoad, Debug) {
    MenuScene m;
    EXPECT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
    m.seconds(1.5);
    EXPECT_TRUE(m.shown("/Canvas/Store"));
    EXPECT_TRUE(m.tap("/Canvas/Store/Footer/SelectToLevel"));
    EXPECT_TRUE(m.shown("/Canvas/Levels"));
    m.seconds(1);
    EXPECT_TRUE(m.tap(level_path(1)));
    EXPECT_TRUE(m.tap("/Canvas/Levels/Briefing/Start"));
    EXPECT_TRUE(m.shown("/Canvas/LoadingLayer/Loading"));
    m.seconds(6);
    EXPECT_EQ(m.scene(), "Level1");
}

}  // namespace
}  // namespace td::testing
namespace td::testing {
TEST(MenuRoad, Debug2) {
    MenuScene m(nlohmann::json::parse(R"({"events":[
{"at":0.5,"tap":"/Canvas/MainMenu/Buttons/Play"},
{"at":3.0,"tap":"/Canvas/Store/Footer/SelectToLevel"},
{"at":5.0,"tap":"/Canvas/Levels/Briefing/Start"}]})"));
    for (int i = 0; i < 50; ++i) {
        m.seconds(0.1);
        auto* ui = m.g.runtime().module<UiSystem>();
        auto rr = UiSystem::rect_of(*m.g.find("/Canvas/Store/Footer/SelectToLevel"));
        Object* h = ui->hit(m.g.runtime(), rr->center());
        std::cerr << (h ? h->path() : "none") << " ";
        std::cerr << i << " menu " << m.shown("/Canvas/MainMenu") << " store " << m.shown("/Canvas/Store")
                  << " levels " << m.shown("/Canvas/Levels") << " sel " << m.shown("/Canvas/Store/Footer/SelectToLevel") << " log " << m.g.runtime().log().lines().size() << "\n";
    }
    EXPECT_TRUE(m.shown("/Canvas/Levels"));
    auto r = UiSystem::rect_of(*m.g.find("/Canvas/Levels/Briefing/Start"));
    std::cerr << r->x << " " << r->y << " " << r->width << " " << r->height << "\n";
    m.seconds(0.3);
    EXPECT_TRUE(m.shown("/Canvas/LoadingLayer/Loading"));
    for (auto& l : m.g.runtime().log().lines()) std::cerr << l.text << "\n";
}
}
