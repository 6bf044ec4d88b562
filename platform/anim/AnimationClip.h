#pragma once
// An animation clip: a JSON file under assets/clips/ with a length, tracks that move properties
// of the player's object or its children along linear keyframes, and events that call an
// operation of the player's behaviours when the playhead passes their time:
//   {"name": "Wings_open", "length": 1.0, "wrapMode": "Once",
//    "tracks": [{"path": "WingL", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 0, 90]]}],
//    "events": [{"time": 0.5, "op": "play_blink", "arg": 1}]}
// "path" is relative to the player's object ("" = the object itself). Properties and their
// values: position, rotation (Euler degrees, each component linear), scale: 3 numbers (local);
// shown: 1 number, stepped (0 hidden, 1 shown); color: 3 (alpha untouched) or 4 numbers (Image
// and Text); fill: 1 (Image fill amount); anchoredPosition: 2 (RectTransform); uiScale: 2 (x, y)
// or 3 numbers (local scale).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Arg.h"
#include "platform/core/FieldCodec.h"

namespace td {

class Assets;

enum class AnimProperty {
    Position,
    Rotation,
    Scale,
    Shown,
    Color,
    Fill,
    AnchoredPosition,
    UiScale
};
const char* to_string(AnimProperty p);

enum class WrapMode { Once, Loop, ClampForever };
const char* to_string(WrapMode w);
bool parse_wrap_mode(const std::string& text, WrapMode& out);

struct AnimationKey {
    float t = 0;
    float v[4] = {0, 0, 0, 1};
};

struct AnimationTrack {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    int width = 3;                   // numbers per key after the time
    std::vector<AnimationKey> keys;  // by time

    // The value at time t: linear between keys, held before the first and after the last
    // ("shown" steps to each key's value instead).
    void sample(float t, float out[4]) const;
};

struct AnimationEvent {
    float time = 0;
    std::string op;
    Arg arg;
};

struct AnimationClip {
    std::string path;  // asset path (or what it was parsed from)
    std::string name;  // what players call it
    float length = 1;
    WrapMode wrap_mode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time
};

// Reads a clip; null with "file: track 0 ("WingL", rotation): key 1: what is wrong" in error.
std::shared_ptr<AnimationClip> parse_clip(const nlohmann::json& j, const std::string& file,
                                          std::string& error);

// Lets assets.get<AnimationClip>("clips/Wings_open.json") work.
void add_clip_loader(Assets& assets);

// A clip field in a scene file: its asset path.
template <>
struct FieldCodec<std::shared_ptr<AnimationClip>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "animation clip"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<AnimationClip>& v,
                            FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<AnimationClip>& v);
};

}  // namespace td
