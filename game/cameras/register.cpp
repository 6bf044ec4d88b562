/*
 * Ties each camera behaviour type to a text name in the registry that the caller passes in. Each
 * name is spelled exactly like its class, and nothing is stored here, so the registry alone holds
 * the result.
 */
#include "game/cameras/register.h"

#include "game/cameras/AccelerometerCalibrator.h"
#include "game/cameras/CamController.h"
#include "game/cameras/CameraRotateFinal.h"
#include "game/cameras/SmoothFollowBB.h"
#include "game/cameras/SmoothFollowPlane.h"
#include "game/cameras/SmoothMouseLook.h"
#include "game/cameras/rotate_cam.h"
#include "platform/core/Registry.h"

namespace td {

void register_cameras(Registry& r) {
    r.add<SmoothFollowPlane>("SmoothFollowPlane");
    r.add<SmoothMouseLook>("SmoothMouseLook");
    r.add<AccelerometerCalibrator>("AccelerometerCalibrator");
    r.add<CameraRotateFinal>("CameraRotateFinal");
    r.add<SmoothFollowBB>("SmoothFollowBB");
    r.add<SmoothFollowBB1>("SmoothFollowBB1");
    r.add<CamController>("CamController");
    r.add<rotate_cam>("rotate_cam");
}

}  // namespace td
