#pragma once
// The progress fill of the splash scene and of the loading slider: it fills its image over
// eight seconds of game time, then asks for a banner and loads "Menu", once. Its object
// survives that load and is removed on the first frame of the new scene; the banner it asked
// for is kept after it (keptAd), so that the menu shows it.
#include <memory>

#include "game/ads/AdClient.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class Image;

class SplashManager : public Behaviour {
public:
    Ref<Image> circularSilder;
    float loadingTime = 0;
    float tempLoadingTime = 0;
    std::shared_ptr<AdClient> Ad = std::make_shared<AdClient>();

    // Class-wide values: the advertising client of the last manager that loaded the menu.
    static inline std::shared_ptr<AdClient> keptAd;

    static void describe(ClassBuilder<SplashManager>& c);
    void started() override;
    void frame() override;

    void load_level();

private:
    bool load_requested = false;
    int64_t load_frame = -1;
};

}  // namespace td
