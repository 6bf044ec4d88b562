/*
 * Replays a saved flight as a translucent, inert copy of an airplane. load reads the track, one
 * pose per `every_` mission frames, along with the best run's marker times. after_frame counts
 * frames, builds the copy once and moves it to the pose that pose_at works out for that count.
 * Position on the track follows this count and not the seconds, so after_frame has to run once per
 * mission frame or the ghost drifts off its track.
 */
#include "app/Ghost.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/render/SceneComponents.h"

namespace td {

using Json = nlohmann::json;

namespace {

constexpr float kGhostAlpha = 0.35f;

// The visible part of an airplane, copied: its shown objects with their places and meshes,
// nothing that collides, sounds or acts.
std::unique_ptr<Object> mirror(const Object& source) {
    // Copies recursively, taking the state of this moment: a disabled mesh or an inactive child is
    // left out for good, even if the source shows it later. Every copied mesh is marked
    // transparent, also where the source is opaque, because its alpha is now scaled down.
    auto o = std::make_unique<Object>(source.name);
    o->tag = kGhostTag;
    o->set_local_position(source.local_position());
    o->set_local_rotation(source.local_rotation());
    o->set_local_scale(source.local_scale());
    for (const MeshRenderer* m : source.get_components<MeshRenderer>()) {
        if (!m->is_enabled()) continue;
        auto& copy = o->add_component<MeshRenderer>();
        copy.mesh = m->mesh;
        copy.texture = m->texture;
        copy.color = m->color;
        copy.color.a = m->color.a * kGhostAlpha;
        copy.emission = m->emission;
        copy.unlit = m->unlit;
        copy.transparent = true;
    }
    for (auto& child : source.children())
        // A shadow on the ground is the real airplane's; a ghost casts none.
        if (child->active_self() && child->name != "Shadows") o->add_child(mirror(*child));
    return o;
}

}  // namespace

bool Ghost::load(const Json& run) {
    auto g = run.find("ghost");
    if (g == run.end() || !g->is_object()) return false;
    // At least 1, because pose_at divides by it.
    every_ = std::max(1, g->value("every", 4));
    auto p = g->find("poses");
    if (p == g->end() || !p->is_array() || p->empty()) return false;
    poses_.clear();
    for (auto& e : *p) {
        Pose pose;
        if (e.is_array() && e.size() == 7 &&
            std::all_of(e.begin(), e.end(), [](const Json& v) { return v.is_number(); })) {
            pose.known = true;
            pose.position = {e[0].get<float>(), e[1].get<float>(), e[2].get<float>()};
            pose.rotation = {e[3].get<float>(), e[4].get<float>(), e[5].get<float>(),
                             e[6].get<float>()};
        }
        // An unreadable entry is still added, as an unknown pose: the index in the list is the
        // sample's time, so dropping one would shift all later poses.
        poses_.push_back(pose);
    }
    if (auto b = run.find("best"); b != run.end() && b->is_object()) {
        best_seconds_ = b->value("seconds", 0.0);
        if (auto a = b->find("airplane"); a != b->end() && a->is_number_integer())
            airplane_ = a->get<int>();
        if (auto m = b->find("markers"); m != b->end() && m->is_array())
            for (auto& t : *m)
                if (t.is_number()) markers_.push_back(t.get<double>());
    }
    return true;
}

// The track's pose after mission frame `frame`, between its two nearest samples; the last one
// once the track has ended (the best run stands in its landing zone).
std::optional<Ghost::Pose> Ghost::pose_at(int64_t frame) const {
    if (poses_.empty() || frame < 1) return std::nullopt;
    // Frame 1 falls on sample 0. With every_ = 4, frame 7 gives u = 6 / 4 = 1.5, so i = 1 and t =
    // 0.5: halfway between samples 1 and 2.
    const double u = double(frame - 1) / every_;
    const size_t i = size_t(u);
    if (i + 1 >= poses_.size()) {
        const Pose& last = poses_.back();
        return last.known ? std::optional<Pose>(last) : std::nullopt;
    }
    const Pose &a = poses_[i], &b = poses_[i + 1];
    if (!a.known) return std::nullopt;
    // With no known sample to move towards, the ghost waits at the earlier pose; an unknown
    // earlier sample hides it instead.
    if (!b.known) return a;
    const float t = float(u - double(i));
    return Pose{true, lerp(a.position, b.position, t), slerp(a.rotation, b.rotation, t)};
}

void Ghost::after_frame(Runtime& rt, const Object* airplane,
                        const std::vector<Ref<Object>>* airplanes) {
    // Counted before the airplane is looked for, so a ghost built late joins its track at the
    // current frame and not at the beginning.
    ++frames_;
    if (!built_ && airplane) {
        built_ = true;
        const Object* model = airplane;
        if (airplanes && airplane_ >= 0 && size_t(airplane_) < airplanes->size())
            if (const Object* flown = (*airplanes)[size_t(airplane_)].get()) model = flown;
        auto o = mirror(*model);
        o->name = "Ghost";
        object_ = &rt.add_root(std::move(o));
    }
    Object* o = object_.get();
    if (!o) return;
    const auto pose = pose_at(frames_);
    if (pose) {
        o->set_position(pose->position);
        o->set_rotation(pose->rotation);
    }
    if (o->active_self() != pose.has_value()) o->set_active(pose.has_value());
}

std::optional<double> Ghost::split(int n, double seconds) {
    if (n < 1 || size_t(n) > markers_.size()) return std::nullopt;
    // Rounded to whole milliseconds: 12.3456 s against a best of 12 s gives 0.346. A negative
    // split means the player was faster.
    const double d = std::round((seconds - markers_[size_t(n - 1)]) * 1e3) / 1e3;
    splits_.push_back(d);
    return d;
}

Json Ghost::report() const {
    return {{"best_seconds", best_seconds_}, {"splits", splits_}, {"shown", built_}};
}

}  // namespace td
