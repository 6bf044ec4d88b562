#pragma once
// The mission scene's activator: shows the airplane the store chose (and hides the others),
// runs the clock of a timed mission, holds the hold control's state, and is the one target of
// the HUD's airplane controls. One HUD serves every airplane: a control is bound to the
// activator, which passes the press on to the chosen airplane only (by message for the gear
// and camera, by type for the rest), so a press reaches one airplane exactly once.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class HeliController;
class Text;

class plane_activator : public Behaviour {
public:
    // Scene references.
    std::vector<Ref<Object>> players;  // one airplane per plane index
    Ref<Object> conves;                // shown with the chosen airplane
    Ref<Object> environment_Enable;    // scenery shown when the activator is created
    Ref<Object> Score;                 // carries the timer label
    Ref<Object> time_end_text;         // shown when the clock has run out
    // Scene values.
    bool isTime_Based = false;
    float missionTime = 60;  // seconds left on the clock
    // Run-time state.
    Ref<Text> score_Text;
    bool buttonHold = false;  // the hold control is pressed
    // Class-wide values.
    static inline Ref<plane_activator> instance;
    static inline bool is_missionTimeOver = false;  // the mission clock ran out

    static void describe(ClassBuilder<plane_activator>& c);
    void created() override;
    void frame() override;

    // The chosen airplane (`players` entry `chosen_airplane()`), or null.
    Object* selected_player() const;

    // HUD controls, passed on to the chosen airplane.
    void landing_DownGear();
    void switch_camera();
    void boostButton();
    void reloadScene();
    void button_click_sound();
    // Pointer down / up of the hold control (and of the brake button, which holds alike).
    void pressed();
    void notpressed();

private:
    HeliController* selected_flight() const;
    void run_clock();
};

}  // namespace td
