/*
 * Applies one fixed turn and one fixed move per frame. Frame time enters neither, so the object
 * goes faster at a higher frame rate.
 */
#include "game/ambience/Translate.h"

#include "platform/core/Object.h"

namespace td {

void Translate::describe(ClassBuilder<Translate>& c) {
    c.field("RotationSpeedX", &Translate::RotationSpeedX);
    c.field("RotationSpeedY", &Translate::RotationSpeedY);
    c.field("RotationSpeedZ", &Translate::RotationSpeedZ);
    c.field("TranslationSpeedX", &Translate::TranslationSpeedX);
    c.field("TranslationSpeedY", &Translate::TranslationSpeedY);
    c.field("TranslationSpeedZ", &Translate::TranslationSpeedZ);
}

void Translate::frame() {
    object().rotate(Vec3{RotationSpeedX, RotationSpeedY, RotationSpeedZ});
    // Comes after the turn, so the move follows the axes as just rotated.
    object().translate(Vec3{TranslationSpeedX, TranslationSpeedY, TranslationSpeedZ});
}

}  // namespace td
