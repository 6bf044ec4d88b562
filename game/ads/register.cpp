/*
 * Makes the advert manager known to the registry as "AdsManager".
 */
#include "game/ads/register.h"

#include "game/ads/AdsManager.h"
#include "platform/core/Registry.h"

namespace td {

void register_ads(Registry& r) {
    r.add<AdsManager>("AdsManager");
}

}  // namespace td
