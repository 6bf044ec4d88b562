#pragma once
// The best run flying beside the player: the chosen airplane's model drawn translucent at the
// kept run's poses, frame for frame from the mission's start. It has no collider, no sound and
// no behaviour, and its objects carry the tag "Ghost", which the state checks leave out: a run
// with a ghost plays, replays and checks exactly as one without.
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

class Object;
class Runtime;

inline constexpr const char* kGhostTag = "Ghost";

class Ghost {
public:
    // Takes the kept run's track and marker seconds; false when it has no track to fly.
    bool load(const nlohmann::json& run);
    // After each frame of the mission: built on the first frame the player's airplane is there,
    // as the airplane the best run flew (from `airplanes`, the mission's one per catalogue
    // airplane; the player's own when it is not there), then placed where the best run was
    // after as many frames.
    void after_frame(Runtime& rt, const Object* airplane,
                     const std::vector<Ref<Object>>* airplanes);
    // The split of the player's marker `n` (from 1) passed at `seconds`, if the best passed
    // one; kept for the report.
    std::optional<double> split(int n, double seconds);
    bool shown() const { return bool(object_); }
    // What the run's summary says of it: {"best_seconds", "splits"}.
    nlohmann::json report() const;

private:
    struct Pose {
        bool known = false;
        Vec3 position;
        Quat rotation;
    };
    std::optional<Pose> pose_at(int64_t frame) const;
    int every_ = 4;
    int airplane_ = -1;  // the best run's, a catalogue index
    std::vector<Pose> poses_;
    std::vector<double> markers_;
    std::vector<double> splits_;
    double best_seconds_ = 0;
    Ref<Object> object_;
    bool built_ = false;
    int64_t frames_ = 0;  // of the mission so far
};

}  // namespace td
