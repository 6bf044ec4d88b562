/*
 * Enters the ambience behaviours in the registry, each under a string that equals its class name.
 * A new behaviour in this group needs both an include above and a line in the function below.
 */
#include "game/ambience/register.h"

#include "game/ambience/Boing_AnimPlay.h"
#include "game/ambience/CarStart_anim.h"
#include "game/ambience/FloatScript.h"
#include "game/ambience/ParrotWaypoints.h"
#include "game/ambience/RotateProperller.h"
#include "game/ambience/Rotate_propeller_new.h"
#include "game/ambience/SmoothFollow2D.h"
#include "game/ambience/Translate.h"
#include "game/ambience/WaveAnimation.h"
#include "game/ambience/WaveMeshAdjustment.h"
#include "game/ambience/WayPoint.h"
#include "game/ambience/blink.h"
#include "game/ambience/engine_startSound.h"
#include "game/ambience/rig.h"
#include "game/ambience/rotate_me.h"
#include "game/ambience/segal_mov.h"
#include "game/ambience/shadow_check.h"
#include "game/ambience/staring_rotation.h"
#include "platform/core/Registry.h"

namespace td {

// The strings are plain text that the compiler can't compare with the types. Renaming a class
// leaves its string as it was, so odd spellings such as RotateProperller have to be kept or
// changed with care.
void register_ambience(Registry& r) {
    r.add<RotateProperller>("RotateProperller");
    r.add<Rotate_propeller_new>("Rotate_propeller_new");
    r.add<rotate_me>("rotate_me");
    r.add<Translate>("Translate");
    r.add<staring_rotation>("staring_rotation");
    r.add<shadow_check>("shadow_check");
    r.add<blink>("blink");
    r.add<CarStart_anim>("CarStart_anim");
    r.add<engine_startSound>("engine_startSound");
    r.add<Boing_AnimPlay>("Boing_AnimPlay");
    r.add<WayPoint>("WayPoint");
    r.add<FloatScript>("FloatScript");
    r.add<rig>("rig");
    r.add<SmoothFollow2D>("SmoothFollow2D");
    // This type and the two after it have no fields and no logic, but scenes attach them, so they
    // are registered like the rest.
    r.add<ParrotWaypoints>("ParrotWaypoints");
    r.add<WaveAnimation>("WaveAnimation");
    r.add<WaveMeshAdjustment>("WaveMeshAdjustment");
    r.add<segal_mov>("segal_mov");
}

}  // namespace td
