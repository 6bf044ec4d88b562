#pragma once
// The command line of `touchdown`.
#include <cstdint>
#include <optional>
#include <string>

namespace td {

struct Options {
    bool help = false;
    bool check = false;
    std::string describe;  // a class to describe
    bool headless = false;
    bool autopilot = false;        // the bot plays (a mission, or the campaign from the menu)
    bool autopilot_trace = false;  // and logs its flight
    std::string scene;             // first scene (default: the first of the scene list)
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string profile;     // profile file; empty: the player's (window) or a fresh one (headless)
    std::string script;      // input script
    std::string screenshot;  // PNG to write
    std::string record;      // replay to write
    std::string replay;      // replay to play
    std::string video;       // with --replay: the WebM to render it into
    std::string record_audio;        // WAV of what a player would have heard (headless)
    std::string assets;              // assets folder (default: the build's)
    std::optional<uint64_t> monkey;  // the seed of a monkey soak (headless only)
    bool no_ads = false;             // no advert reaches the screen
    std::string frame_times;         // CSV of every frame's times (window and screenshot)
    bool unpaced = false;            // the window without its sleep, on the fixed 1/60 s step
    int width = 1280;
    int height = 720;
};

// Parses argv; returns an error text or "".
std::string parse_options(int argc, char** argv, Options& out);
const char* usage_text();

}  // namespace td
