#pragma once
// The player's choices of this run of the game, kept across scene loads: the airplane chosen in
// the store, whether the store was opened to start a game, and the mission the menu continues
// at. They live here, below every other game folder, so that the airplane, the cameras, the
// props and the mission read them without knowing the store, the menu or the mission manager.
// The store, the menu and the mission manager expose them as their own class-wide values
// (`Store_Manager.plane_number`, `Menu_Manager.isPlay`, `Game_Manager.isLevel_Continue`,
// `Game_Manager.current_Level_unlocked`): the names data files and summaries use.
namespace td {

struct Choices {
    static inline int plane_number = 0;            // the chosen airplane, a catalogue index
    static inline bool isPlay = false;             // the store was opened to start a game
    static inline bool isLevel_Continue = false;   // the menu opens on the level panel
    static inline int current_Level_unlocked = 1;  // `current_Level` of the last completed mission
};

// The airplane the player chose in the store (an index into the catalogue's airplanes).
inline int chosen_airplane() {
    return Choices::plane_number;
}

}  // namespace td
