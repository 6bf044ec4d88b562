/*
 * Adds the UI component classes to a registry, each under a string equal to its C++ name; a
 * binding that names its class must use that string.
 */
#include "platform/ui/register.h"

#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace td {

void register_ui(Registry& r) {
    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<ScreenImage>("ScreenImage");
    r.add<Button>("Button");
    r.add<PointerEvents>("PointerEvents");
    r.add<Slider>("Slider");
    r.add<ScrollRect>("ScrollRect");
}

}  // namespace td
