/*
 * Declares the saved fields and value checks of the collider types, finds the body a collider
 * belongs to, and tells the physics world when a collider is switched on or off. Both
 * notifications go through the object's runtime to its world and do nothing when either is absent.
 * For terrain it keeps the raw heights and hands out a scaled copy, which is cached until its
 * inputs change.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace td {

namespace {
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// Looked up whenever a collider is placed (scenery that moved, say): Rigidbody is final, so its
// type id is the test (far cheaper than a dynamic_cast failing over every component up the tree).
Rigidbody* Collider::attached_body() const {
    // The walk starts at the collider's own object and ends at the root. A disabled body is passed
    // over, so the collider then falls to an enabled one further up, or becomes scenery.
    for (Object* o = &object(); o; o = o->parent())
        for (auto& c : o->components()) {
            Component& comp = *c;  // typeid of a plain reference: no side effect to warn about
            if (typeid(comp) == typeid(Rigidbody))
                if (auto* b = static_cast<Rigidbody*>(&comp); b->is_enabled()) return b;
        }
    return nullptr;
}

void Collider::enabled() {
    if (Runtime* rt = object().runtime())
        if (PhysicsWorld* w = physics_of(*rt)) w->track(*this);
}

void Collider::disabled() {
    if (Runtime* rt = object().runtime())
        if (PhysicsWorld* w = physics_of(*rt)) w->changed(*this);
}

void Collider::describe(ClassBuilder<Collider>& c) {
    c.field("isTrigger", &Collider::isTrigger);
    c.field("center", &Collider::center);
    c.check([](const Collider& x) -> std::string {
        return finite(x.center) ? "" : "center: must be finite";
    });
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    c.inherit<Collider>();
    c.field("size", &BoxCollider::size);
    c.check([](const BoxCollider& x) -> std::string {
        // Finiteness is tested on its own because NaN < 0 is false and would pass the sign tests.
        // A size of 0 is accepted.
        if (!finite(x.size) || x.size.x < 0 || x.size.y < 0 || x.size.z < 0)
            return "size: must be finite and not negative";
        return "";
    });
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    c.inherit<Collider>();
    c.field("radius", &SphereCollider::radius);
    c.check([](const SphereCollider& x) -> std::string {
        return std::isfinite(x.radius) && x.radius >= 0 ? ""
                                                        : "radius: must be finite and not negative";
    });
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    c.inherit<Collider>();
    c.field("radius", &CapsuleCollider::radius);
    c.field("height", &CapsuleCollider::height);
    c.field("direction", &CapsuleCollider::direction).range(0, 2);  // 0 x, 1 y, 2 z
    c.check([](const CapsuleCollider& x) -> std::string {
        if (!std::isfinite(x.radius) || x.radius < 0)
            return "radius: must be finite and not negative";
        if (!std::isfinite(x.height) || x.height < 0)
            return "height: must be finite and not negative";
        return "";
    });
}

void HeightFieldCollider::set_heights(std::vector<float> heights, int cols, int rows, float cell) {
    // A new HeightField is built instead of editing the old one: field() notices new heights by
    // the changed pointer, and other holders of the old field keep it intact. Nothing is checked
    // here; heights that fail validate() make field() return null.
    auto hf = std::make_shared<HeightField>();
    hf->heights = std::move(heights);
    hf->cols = cols;
    hf->rows = rows;
    hf->cell = cell;
    heightField = std::move(hf);
}

std::shared_ptr<const HeightField> HeightFieldCollider::field() const {
    if (!heightField || !heightField->validate().empty()) return nullptr;
    // The copy is reused only for the same source pointer, height scale and cell size. Holding
    // scaled_from_ keeps the old source alive, so a new field can't reuse its address and pass for
    // it.
    if (scaled_ && scaled_from_ == heightField && scaled_height_ == heightScale &&
        scaled_cell_ == cellSize)
        return scaled_;
    auto s = std::make_shared<HeightField>(heightField->scaled(heightScale, cellSize));
    // A valid source can still scale to an invalid field, so the result is checked too. On failure
    // the cached copy and its key stay as they were, still matching each other.
    if (!s->validate().empty()) return nullptr;
    scaled_ = s;
    scaled_from_ = heightField;
    scaled_height_ = heightScale;
    scaled_cell_ = cellSize;
    return scaled_;
}

void HeightFieldCollider::describe(ClassBuilder<HeightFieldCollider>& c) {
    c.inherit<Collider>();
    c.field("heightField", &HeightFieldCollider::heightField);
    c.field("heightScale", &HeightFieldCollider::heightScale);
    c.field("cellSize", &HeightFieldCollider::cellSize);
    c.check([](const HeightFieldCollider& x) -> std::string {
        // Only finiteness is required, so a zero or negative height scale passes.
        if (!std::isfinite(x.heightScale)) return "heightScale: must be finite";
        if (!std::isfinite(x.cellSize) || x.cellSize < 0)
            return "cellSize: must be 0 (from the file) or positive";
        return "";
    });
}

}  // namespace td
