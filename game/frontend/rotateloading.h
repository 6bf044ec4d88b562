#pragma once
// The loading spinner: turns its object a fixed step every frame and blinks the loading title.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class rotateloading : public Behaviour {
public:
    Ref<Object> loadingtitle_img;

    static void describe(ClassBuilder<rotateloading>& c);
    void started() override;
    void frame() override;

    void on();
    void off();
};

}  // namespace td
