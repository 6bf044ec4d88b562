/*
 * Samples the device acceleration each frame and publishes its difference from a stored reference,
 * which startup or the registered operation Calliberate replaces.
 */
#include "game/cameras/AccelerometerCalibrator.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

namespace td {

void AccelerometerCalibrator::describe(ClassBuilder<AccelerometerCalibrator>& c) {
    c.op("Calliberate", &AccelerometerCalibrator::Calliberate);
    c.class_value("FirstInput", &AccelerometerCalibrator::FirstInput, {});
    c.class_value("CalliberatedInput", &AccelerometerCalibrator::CalliberatedInput, {});
}

// Reads as zero when there is no Input module, so callers need no check of their own.
Vec3 AccelerometerCalibrator::acceleration() const {
    const Input* input = runtime().module<Input>();
    return input ? input->acceleration() : Vec3{};
}

void AccelerometerCalibrator::started() {
    FirstInput = {0, 0, 0};
    Calliberate();
}

void AccelerometerCalibrator::frame() {
    CalliberatedInput = acceleration() - FirstInput;
}

void AccelerometerCalibrator::Calliberate() {
    // CalliberatedInput keeps its old value until the next frame() subtracts this new reference.
    FirstInput = acceleration();
}

}  // namespace td
