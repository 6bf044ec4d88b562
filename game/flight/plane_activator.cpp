/*
 * Shows one airplane out of a list, counts down a timed mission and relays the HUD's controls.
 * created() sets up the visible airplane and the timer label before frame() runs the clock, which
 * reports its end through is_missionTimeOver and FailureCause. The relays look the airplane up
 * again on each press instead of keeping a pointer, so they share one range check and do nothing
 * when no airplane matches.
 */
#include "game/flight/plane_activator.h"

#include <cmath>
#include <string>

#include "game/flight/FailureCause.h"
#include "game/flight/HeliController.h"
#include "game/state/Choices.h"
#include "game/state/MissionFlags.h"
#include "game/state/SceneRefs.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace td {

void plane_activator::describe(ClassBuilder<plane_activator>& c) {
    c.field("players", &plane_activator::players);
    c.field("conves", &plane_activator::conves);
    c.field("environment_Enable", &plane_activator::environment_Enable);
    c.field("isTime_Based", &plane_activator::isTime_Based);
    c.field("missionTime", &plane_activator::missionTime).range(0, 3600);  // seconds
    c.field("Score", &plane_activator::Score).needs<Text>();
    c.field("time_end_text", &plane_activator::time_end_text);
    // The clock writes its label; a timed mission without one would fail unseen.
    c.check([](const plane_activator& a) -> std::string {
        return a.isTime_Based && !a.Score ? "Score: a timed mission needs its timer label" : "";
    });
    c.instance(&plane_activator::instance);
    c.class_value("is_missionTimeOver", &plane_activator::is_missionTimeOver, false);
    c.state("score_Text", &plane_activator::score_Text);
    c.state("buttonHold", &plane_activator::buttonHold);

    c.op("landing_DownGear", &plane_activator::landing_DownGear);
    c.op("switch_camera", &plane_activator::switch_camera);
    c.op("boostButton", &plane_activator::boostButton);
    c.op("reloadScene", &plane_activator::reloadScene);
    c.op("button_click_sound", &plane_activator::button_click_sound);
    c.op("pressed", &plane_activator::pressed);
    c.op("notpressed", &plane_activator::notpressed);
    // Older names of the same two handlers, kept for scenes bound to them.
    c.op("hold_down", &plane_activator::pressed);
    c.op("hold_up", &plane_activator::notpressed);
}

void plane_activator::created() {
    instance = this;
    show(environment_Enable, true);
    buttonHold = false;
    // The value is class-wide and outlives this object, so a time-out from an earlier run is
    // cleared here.
    is_missionTimeOver = false;

    const int chosen = chosen_airplane();
    // An index outside the list matches no entry: all airplanes are hidden, and the loop shows
    // neither conves nor Score. With three players and chosen 1, entries 0 and 2 are hidden.
    for (size_t i = 0; i < players.size(); ++i) {
        if (int(i) == chosen) {
            show(players[i], true);
            show(conves, true);
            if (isTime_Based) show(Score, true);
        } else {
            show(players[i], false);
        }
    }

    if (isTime_Based) {
        score_Text = Score ? Score->get_component<Text>() : nullptr;
        if (Text* t = score_Text.get()) {
            t->fontSize = 30;
            t->text = "Time Left : ";
        }
    } else {
        show(Score, false);
    }
}

void plane_activator::frame() {
    if (isTime_Based && !MissionFlags::end_fuel_once) run_clock();
}

// The clock stands during the low-fuel hold; it fails the mission the frame after it has
// gone below 0, unless the mission has ended or is paused (then as soon as the pause ends).
void plane_activator::run_clock() {
    // The last step may end below 0: with 0.01 left and a 0.02 s frame, missionTime becomes -0.01
    // and the next frame takes the other branch.
    if (missionTime >= 0) {
        missionTime -= dt();
        // nearbyint rounds halves to the even number by default, so 2.5 shows as 2 and 3.5 as 4.
        // The cast to long turns a rounded -0.0 into a plain 0.
        if (Text* t = score_Text.get())
            t->text = "Time : " + std::to_string(long(std::nearbyint(missionTime))) + " Sec";
    } else if (!MissionFlags::isComplete && !MissionFlags::isFailed && !MissionFlags::isPause) {
        is_missionTimeOver = true;
        show(time_end_text, true);
        FailureCause::fail(FailureCause::kTime);
    }
}

Object* plane_activator::selected_player() const {
    const int n = chosen_airplane();
    if (n < 0 || size_t(n) >= players.size()) return nullptr;
    return players[size_t(n)].get();
}

HeliController* plane_activator::selected_flight() const {
    Object* p = selected_player();
    // Null also for an airplane without a HeliController, so callers need just one test.
    return p ? p->get_component<HeliController>() : nullptr;
}

void plane_activator::landing_DownGear() {
    if (Object* p = selected_player()) send_message(*p, "landingDownGear");
}

void plane_activator::switch_camera() {
    if (Object* p = selected_player()) send_message(*p, "switchCamera");
}

void plane_activator::boostButton() {
    if (HeliController* h = selected_flight()) h->boostButton();
}

void plane_activator::reloadScene() {
    if (HeliController* h = selected_flight()) h->reloadScene();
}

void plane_activator::button_click_sound() {
    if (HeliController* h = selected_flight()) h->button_click_sound();
}

void plane_activator::pressed() {
    buttonHold = true;
}

void plane_activator::notpressed() {
    buttonHold = false;
}

}  // namespace td
