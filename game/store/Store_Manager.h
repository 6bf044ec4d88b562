#pragma once
// The store. For now only the selected airplane's index, which the mission scenes read.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Store_Manager : public Behaviour {
public:
    // Index 0..3 of the selected airplane in the catalogue.
    static inline int plane_number = 0;

    static void describe(ClassBuilder<Store_Manager>& c);
};

}  // namespace td
