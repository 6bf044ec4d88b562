#include "game/ambience/Translate.h"

#include "platform/core/Object.h"

namespace td {

namespace {
// Beyond half a turn a frame the turn would read as the other way round.
constexpr double kMaxTurn = 180;
// Units per frame: a thousand is already sixty thousand a second.
constexpr double kMaxMove = 1000;
}  // namespace

void Translate::describe(ClassBuilder<Translate>& c) {
    c.field("RotationSpeedX", &Translate::RotationSpeedX).range(-kMaxTurn, kMaxTurn);
    c.field("RotationSpeedY", &Translate::RotationSpeedY).range(-kMaxTurn, kMaxTurn);
    c.field("RotationSpeedZ", &Translate::RotationSpeedZ).range(-kMaxTurn, kMaxTurn);
    c.field("TranslationSpeedX", &Translate::TranslationSpeedX).range(-kMaxMove, kMaxMove);
    c.field("TranslationSpeedY", &Translate::TranslationSpeedY).range(-kMaxMove, kMaxMove);
    c.field("TranslationSpeedZ", &Translate::TranslationSpeedZ).range(-kMaxMove, kMaxMove);
}

void Translate::frame() {
    object().rotate(Vec3{RotationSpeedX, RotationSpeedY, RotationSpeedZ});
    // Comes after the turn, so the move follows the axes as just rotated.
    object().translate(Vec3{TranslationSpeedX, TranslationSpeedY, TranslationSpeedZ});
}

}  // namespace td
