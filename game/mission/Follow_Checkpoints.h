#pragma once
// The route of a mission: its markers by number. Markers 2 and 3 start hidden and are shown
// by the collection of the earlier ones. One per mission scene; the last one started is
// `Chk_instance`.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Follow_Checkpoints : public Behaviour {
public:
    // Scene references: at least 4; unset entries are skipped.
    std::vector<Ref<Object>> checkpoints;
    // Class-wide values.
    static inline Ref<Follow_Checkpoints> Chk_instance;

    static void describe(ClassBuilder<Follow_Checkpoints>& c);
    void started() override;

    // Called by marker `j` when it is collected: 0 or 1 reveal entry 2, else 3; 2 reveals 3.
    void activate_checkpoint(int j);
};

}  // namespace td
