#pragma once
// The mission's shared flags: set by the mission manager, the airplane and crash detection, and
// polled by the airplane, the HUD's instruments and the menu. They live here, below the flight
// and mission folders, so that the airplane reads them without knowing the mission manager; the
// mission manager exposes them as its own class-wide values (`Game_Manager.isPause`, ...).
namespace td {

struct MissionFlags {
    static inline bool isPause = false;        // the mission is paused
    static inline bool isComplete = false;     // the airplane completed the mission
    static inline bool isFailed = false;       // the mission failed
    static inline bool end_fuel_once = false;  // the low-fuel hold is in force
};

}  // namespace td
