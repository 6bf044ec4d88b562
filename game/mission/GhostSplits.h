#pragma once
// The HUD's split against the ghost: at each marker the player passes, the difference to the
// best run at the same marker, "−2.4 s" in green when ahead, "+1.1 s" in red when behind, for
// two seconds. The program tells it of each pass; it keeps nothing the mission reads, so a run
// with a ghost plays exactly as one without.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Text;

class GhostSplits : public Behaviour {
public:
    // Scene references.
    Ref<Text> label;  // the split's text; "" while none is shown
    // Scene values.
    float shown_for = 2;  // seconds of real time a split stays
    // Run-time state.
    float left = 0;  // seconds the split still shows

    static void describe(ClassBuilder<GhostSplits>& c);
    void frame() override;

    // The player passed a marker `delta` seconds after (positive) or before the best run.
    void show_split(double delta);
    // "−2.4 s", "+1.1 s", "±0.0 s" for a tie at the tenth.
    static std::string split_text(double delta);
};

}  // namespace td
