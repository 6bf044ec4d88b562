#include "game/cameras/register.h"

#include "game/cameras/SmoothFollowPlane.h"
#include "game/cameras/AccelerometerCalibrator.h"
#include "game/cameras/CameraRotateFinal.h"
#include "game/cameras/SmoothMouseLook.h"
#include "platform/core/Registry.h"

namespace td {

void register_cameras(Registry& r) {
    r.add<SmoothFollowPlane>("SmoothFollowPlane");
    r.add<SmoothMouseLook>("SmoothMouseLook");
    r.add<AccelerometerCalibrator>("AccelerometerCalibrator");
    r.add<CameraRotateFinal>("CameraRotateFinal");
}

}  // namespace td
