/*
 * Turns argv into an Options struct and holds the help text. parse_options walks the arguments
 * once, left to right, and stops at the first bad one with a message; an empty string means
 * success. Numbers go through small strict parsers that must consume the whole text, and the
 * ranges are checked at each option. Each option is judged alone here: which ones may be combined,
 * and which mode wins, is decided by run_program and the modes it calls. Fields are filled as the
 * walk goes, so after an error the struct holds whatever came before it.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

namespace td {

// The text is one raw string printed as it stands, so quotes, backslashes and line breaks need no
// escaping, but a closing parenthesis directly followed by a double quote would end it early.
// Nothing ties it to parse_options: an option added, renamed or given another range there has to
// be changed here by hand.
const char* usage_text() {
    return R"(touchdown — a flight game for touch screens

Usage: touchdown [options]

In the window, the headless run and the screenshot:
  --scene NAME          start in this scene (default: the splash)
  --profile FILE        use this profile file (default: the player's own in the window; a
                        fresh temporary one in headless runs and screenshots)
  --script FILE         play the timed input events of a JSON script
  --frames N            stop after N frames
  --replay FILE         play a recorded replay on the fixed clock, checking its state
                        every second; a difference fails the run, naming where. In the
                        window it opens the replay viewer (keys below); with --frames or
                        --seconds the viewer closes at that point of the run
  --seconds S           stop after S seconds (of the fixed clock when headless, else real)
  --size WxH            screen size in pixels, 64x64 to 16384x16384 (default 1280x720)
  --assets DIR          the assets folder
  --autopilot           the bot plays through the touch controls: the --scene mission to its
                        result, or from the first scene the whole campaign through the menu
  --autopilot-trace     the same, logging the bot's flight twice a second
  --no-ads              no advert reaches the screen (the game still asks for them), so
                        screenshots show the store, the level panel and the result dialog
  --frame-times FILE    in the window and the screenshot: write a CSV row a frame with the
                        time of input, the game step, the world, the HUD and UI, and present,
                        and the renderer's counts; print the median and p99 at the end

In the window only:
  --unpaced             draw the next frame at once instead of sleeping to the display rate,
                        on the fixed 1/60 s step (--seconds then count that clock): for
                        measuring the drawing

Headless only:
  --headless            run without a window, on a fixed 1/60 s clock, and print a JSON
                        summary at the end; needs --frames, --seconds, a script's "until"
                        or --autopilot
  --record FILE         write the run's input as a replay script, with a check of the
                        game's state every second
  --record-audio FILE   write what a player would have heard as a mono WAV
  --monkey SEED         a soak: random input from the seed, starting at each scene of the
                        list in turn (or at --scene) on a fresh profile, checking the
                        profile's rules and every transform each frame, for --frames N in
                        all; exits 1 at the first violation, naming its frame

Other:
  --video FILE          with --replay: render the run at its recorded size, 60 frames a
                        second with its sound, into a WebM video (VP9 or VP8 and Opus)
                        through ffmpeg, which must be on the PATH; a progress bar on stderr
  --screenshot FILE     run on the fixed clock for --seconds (default 1) and write that
                        frame as a PNG from a hidden window
  --check               validate every scene and prefab, print the problems (each once,
                        causes first), exit non-zero if there are any
  --describe CLASS      what a scene file may set on a class: its fields with role, type,
                        range and default, its references and the component each takes, its
                        class-wide values and its operations with their argument
  --help                this text

Keys in the window, and a script's "key" and "hold_key" events: arrows/WASD = joystick,
PageUp/PageDown or R/F = throttle, G gear, B boost, Space hold, C camera, P pause, Escape
back. In the window only: mouse = finger, F11 full screen, F1 inspector.
The replay viewer: Space pause, [ and ] speed (0.25x to 4x), . one frame while paused,
Left/Right seek 5 s, C camera (the run's, the scene's others, a free orbit: drag to turn,
wheel to zoom), Escape close.
)";
}

// Accepts a decimal integer and nothing around it: from_chars skips no spaces and takes no plus
// sign, though a minus is allowed. The pointer test refuses leftovers, so "12x" fails although 12
// was read. Empty text and values too big for an int come back as an error code.
static bool parse_int(std::string_view s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The same strict reading over the full unsigned 64-bit range, up to 18446744073709551615. A minus
// sign is refused because the target type is unsigned.
static bool parse_seed(std::string_view s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Takes a std::string rather than a view because strtod needs the terminating zero. The empty test
// matters: with no text the end pointer already equals the end of the string and would pass as a
// full match. isfinite turns away "inf", "nan" and overflows such as 1e999, which strtod accepts.
// v is written even when the result is false, so callers use it only after success.
static bool parse_double(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

// Argument 0 is the program's name, so the walk starts at 1. The short form -h is rewritten before
// the duplicate test, which makes "-h --help" count as the same option given twice. Words without
// leading dashes skip that test and end as unknown options.
std::string parse_options(int argc, char** argv, Options& o) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h") a = "--help";
        // A second value would silently win over the first: say so instead.
        if (a.starts_with("--") && !seen.insert(a).second) return a + " is given twice";
        // Takes the next argument and moves the loop past it, so a value is never read again as an
        // option. It is taken whatever it looks like: in "--frames -5" the -5 arrives here as a
        // value and is then refused by the range check.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return !out.empty();  // an empty name would quietly mean the default
        };
        // Holds the raw text of values that still need parsing; plain text options are written
        // straight into their field.
        std::string v;
        if (a == "--help") {
            o.help = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--describe") {
            if (!value(o.describe)) return "--describe needs a class name";
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--no-ads") {
            o.no_ads = true;
        } else if (a == "--unpaced") {
            o.unpaced = true;
        } else if (a == "--frame-times") {
            if (!value(o.frame_times)) return "--frame-times needs a file to write the CSV to";
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--autopilot-trace") {
            // The trace switches the bot on as well, so it works without --autopilot. Giving both
            // is allowed, since the duplicate test compares names.
            o.autopilot = o.autopilot_trace = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return "--scene needs a scene name";
        } else if (a == "--profile") {
            if (!value(o.profile)) return "--profile needs a file";
        } else if (a == "--script") {
            if (!value(o.script)) return "--script needs a file";
        } else if (a == "--record") {
            if (!value(o.record)) return "--record needs a file";
        } else if (a == "--record-audio") {
            if (!value(o.record_audio)) return "--record-audio needs a file";
        } else if (a == "--replay") {
            if (!value(o.replay)) return "--replay needs a file";
        } else if (a == "--video") {
            if (!value(o.video)) return "--video needs a file to write the video to";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return "--screenshot needs a file";
        } else if (a == "--assets") {
            if (!value(o.assets)) return "--assets needs a folder";
        } else if (a == "--monkey") {
            // Parsed into a local first, so the optional is set only by a valid seed. Its
            // presence, not its value, selects the soak, which lets seed 0 work like any other.
            uint64_t seed = 0;
            if (!value(v) || !parse_seed(v, seed)) return "--monkey needs a whole number seed";
            o.monkey = seed;
        } else if (a == "--frames") {
            int n = 0;
            // value() must run first, as it fills v for the parser. Zero passes and stays distinct
            // from an option not given, because the field is an optional.
            if (!value(v) || !parse_int(v, n) || n < 0)
                return "--frames needs a whole number of 0 or more";
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            // The upper bound also keeps later sums small: a million seconds at 60 frames each is
            // 60,000,000 frames.
            if (!value(v) || !parse_double(v, s) || s < 0 || s > 1e6)
                return "--seconds needs a number from 0 to 1000000";
            o.seconds = s;
        } else if (a == "--size") {
            if (!value(v)) return "--size needs WxH";
            auto x = v.find('x');
            int w = 0, h = 0;
            // For "1280x720" the x is at index 4, leaving "1280" and "720". The npos test must
            // come first, as the substr calls rely on a real position. "1280x" fails on its empty
            // second half, and "1280x720x2" because "720x2" is not wholly a number.
            // read_replay_size holds a replay's size to the same limits.
            if (x == std::string::npos || !parse_int(std::string_view(v).substr(0, x), w) ||
                !parse_int(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 16384 ||
                h > 16384)
                return "--size needs WxH with each side from 64 to 16384, such as 1280x720";
            // Both sides are stored only after both have passed, so the defaults are never half
            // replaced.
            o.width = w;
            o.height = h;
        } else {
            return "unknown option '" + a + "' (see --help)";
        }
    }
    return "";
}

}  // namespace td
