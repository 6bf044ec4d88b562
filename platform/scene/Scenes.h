#pragma once
// Scene and prefab files (JSON under assets/), the scene list, loading and validation.
//
// A scene file: {"objects": [object, ...]}. A prefab file: {"root": object}. An object:
//   {"name": "Plane0", "tag": "Player", "layer": 0, "active": true, "keep_across_loads": false,
//    "position": [x, y, z], "rotation": [pitch, heading, roll], "scale": [x, y, z],
//    "components": [{"class": "HeliController", "enabled": false, "<field>": value, ...}],
//    "children": [object, ...]}
// or a placed prefab:
//   {"prefab": "prefabs/Airplanes.json", "name": ..., "active": ..., "position": ...,
//    "overrides": {"Plane0/Body": {"active": false, "HeliController": {"isFly": true},
//                                  "components": [...added...], "children": [...added...]}}}
// References are object paths: "/Root/A" from the scene root, "A/B" or "../B" from the object
// that holds the field, "~/A" from the root of the prefab instance (or top-level object) it is in.
// Problems are reported as "file: object/path: Class.field: what is wrong", all at once.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace td {

class Runtime;
class Registry;
class Assets;

// A prefab file, parsed once; instantiated by the loader.
struct Prefab {
    std::string path;  // relative to assets/
    nlohmann::json root;
};

template <>
struct FieldCodec<std::shared_ptr<Prefab>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "prefab"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<Prefab>& v, FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<Prefab>& v);
};

struct SceneList {
    std::vector<std::string> names;  // index order; 0 is the first scene
    int index_of(const std::string& name) const;
};

// Reads assets/scenes/scenes.json.
bool load_scene_list(Assets& assets, SceneList& out, std::vector<std::string>& errors);

// What a load produced: new root objects, not yet in the runtime.
struct BuiltScene {
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::string> errors;
};

// A scene, with everything its prefabs place, holds at most this many objects: prefabs that
// place each other many times over, level after level, are refused before they take the
// machine's memory.
constexpr size_t kMaxSceneObjects = 200000;

struct BuildOptions {
    bool check_absolute_references = true;  // off when checking a prefab on its own
    bool check_required = true;
    size_t max_objects = kMaxSceneObjects;
};

// Builds the objects of a scene file (relative to assets/), resolving references against the
// new objects and the runtime's surviving ones.
BuiltScene build_scene_file(Runtime& rt, const std::string& rel_path, const BuildOptions& opt = {});
// Builds one prefab instance (for checks and run-time copies).
BuiltScene build_prefab(Runtime& rt, const Prefab& prefab, const BuildOptions& opt = {});

// Loads a scene of the list into the runtime: builds and validates it, and only when nothing is
// wrong replaces the current scene (flushing the profile first). Problems go to the log.
bool load_scene(Runtime& rt, const SceneList& list, const SceneRequest& request);

// Validates every scene and prefab under assets/; returns every problem once, root causes
// first: the scene list, prefabs that cannot be read (each naming where it is placed and how
// many problems follow from it, which are not listed), then the problems of prefabs and scenes.
std::vector<std::string> check_all_assets(Runtime& rt, size_t max_objects = kMaxSceneObjects);

// A copy of an object tree made through the registry (what Runtime::instantiate uses).
std::unique_ptr<Object> clone_object(Runtime& rt, const Object& original);
// A prefab instance placed in the running scene.
Object* instantiate(Runtime& rt, const Prefab& prefab, Vec3 position, Quat rotation);

// The object tree as scene-file JSON (fields through the registry).
nlohmann::json object_to_json(const Registry& reg, const Object& o);

// Registers the Prefab asset loader and installs the loader and cloner on the runtime.
void install_scenes(Runtime& rt, std::shared_ptr<SceneList> list);

}  // namespace td
