#pragma once
// The intro's seagull: flies straight toward the chosen airplane's bird target at 5 units a
// second. It stays still without life saved, or when the chosen airplane has no target.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class segal_mov : public Behaviour {
public:
    // Scene references: one destination per plane index.
    std::vector<Ref<Object>> target_obj;
    // Run-time state.
    Ref<Object> target;  // the chosen destination
    bool mov = false;

    static void describe(ClassBuilder<segal_mov>& c);
    void started() override;
    void frame() override;
};

}  // namespace td
