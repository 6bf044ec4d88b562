#pragma once
// The resume countdown after the low-fuel offer is declined: a digit counting down from 3 on
// its panel, which hides itself below 1. It sits on the panel, so it counts only while shown.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Text;

class Fuel_count_down : public Behaviour {
public:
    // Scene references.
    Ref<Object> fuel_counter_bg;  // the countdown panel
    Ref<Text> count_down_text;    // the digit
    // Run-time state.
    float count_down_time = 3;  // seconds left

    static void describe(ClassBuilder<Fuel_count_down>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
