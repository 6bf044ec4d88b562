#pragma once
// A catalogue built in code for scenes built in code: the shipped missions' values (the ones
// the mission and the airplane read) and four airplanes, set as the game's catalogue for the
// fixture's life and the previous one given back after. Every airplane's gear retracts.
#include <string>

#include "game/state/Catalogue.h"

namespace td::testing {

struct TestCatalogue {
    Catalogue catalogue;
    Catalogue* previous = Catalogue::current;

    TestCatalogue() {
        struct Row {
            int life_price, current_Level;
            bool seagull, area, engine;
            int entries;
        };
        // Level1 .. Level9 as shipped.
        const Row rows[] = {
            {10000, 2, false, true, false, 0},  {10000, 3, false, true, true, 0},
            {20000, 4, false, true, true, 0},   {30000, 5, true, true, true, 0},
            {40000, 6, false, true, true, 0},   {50000, 7, false, true, false, 0},
            {70000, 8, false, true, false, 5},  {90000, 9, false, true, false, 0},
            {90000, 9, false, false, false, 0},
        };
        int n = 1;
        for (const Row& r : rows) {
            MissionEntry m;
            m.scene = "Level" + std::to_string(n++);
            m.price = m.life_price = r.life_price;
            m.current_Level = r.current_Level;
            m.seagull_intro = r.seagull;
            m.area = r.area;
            m.engine_at_start = r.engine;
            m.entries_to_land = r.entries;
            catalogue.missions.push_back(m);
        }
        for (const char* name : {"Trainer", "Sport", "Utility", "Jet"}) {
            AirplaneEntry a;
            a.name = name;
            a.retractable_gear = true;  // the gear toggle as the cockpit has it; fixed gear by test
            catalogue.airplanes.push_back(a);
        }
        Catalogue::current = &catalogue;
    }
    ~TestCatalogue() { Catalogue::current = previous; }
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;
};

}  // namespace td::testing
