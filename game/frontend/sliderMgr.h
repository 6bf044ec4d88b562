#pragma once
// The loading slider's manager on "SliderMgr": it cycles the three loading images and, when a
// level is started, shows the slider and switches its progress fill on.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class sliderMgr : public Behaviour {
public:
    Ref<Object> loadingSlider;  // carries a SplashManager that starts disabled
    std::vector<Ref<Object>> loading_images;
    int img_number = 0;

    // Class-wide values.
    static inline int levelIndex = 1;

    static void describe(ClassBuilder<sliderMgr>& c);
    void started() override;

    void enableSlider(int levelIndex);
    void change_images();
};

}  // namespace td
