/*
 * Builds the game's settings from a JSON file of defaults and an optional user file laid over it.
 * One table, keys(), lists each setting with its kind, range and setter; checking, applying and
 * the search for unknown names all work from it. load_settings() applies the defaults first, which
 * must give every key, and then the user's file, which may give only some. Problems from both
 * files are gathered and reported together, and a single one means that no settings are returned.
 */
#include "platform/ads/Settings.h"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/JsonFile.h"
#include "platform/core/ReadFile.h"
#include "platform/log/Log.h"

namespace td {

using Json = nlohmann::json;

namespace {

// Scale: "auto" or a number in min..max; a bad one is a warning, not a failure.
enum class Kind { Text, Link, Number, Scale };

// One setting. `set` converts without checking, and the JSON library throws on a wrong type, so it
// may run only after check_value() has accepted the value.
struct Key {
    const char* path;  // dotted: "advertising.house_ads.fill_rate"
    Kind kind;
    double min = 0, max = 0;  // for numbers
    std::function<void(Settings&, const Json&)> set;
};

// Built on the first call and shared afterwards. A new setting needs an entry here to be read at
// all; without one its name is reported as unknown. Keep the keys of one group next to each other,
// as apply() relies on that to report a bad group once.
const std::vector<Key>& keys() {
    static const std::vector<Key> k = [] {
        std::vector<Key> v;
        // `get` must return a reference, hence the `-> auto&` on each getter below: a returned
        // copy of a string would take the assignment and the setting would stay as it was.
        auto t = [&](const char* p, Kind kind, auto get) {
            v.push_back({p, kind, 0, 0,
                         [get](Settings& s, const Json& j) { get(s) = j.get<std::string>(); }});
        };
        // Both bounds are allowed values: a fill rate of 0 or of 1 passes.
        auto n = [&](const char* p, double lo, double hi, auto get) {
            v.push_back({p, Kind::Number, lo, hi,
                         [get](Settings& s, const Json& j) { get(s) = j.get<double>(); }});
        };
        t(
            "advertising.app_id", Kind::Text,
            [](Settings & s) -> auto& { return s.advertising.app_id; });
        t(
            "advertising.banner_unit", Kind::Text,
            [](Settings & s) -> auto& { return s.advertising.banner_unit; });
        t(
            "advertising.interstitial_unit", Kind::Text,
            [](Settings & s) -> auto& { return s.advertising.interstitial_unit; });
        t(
            "advertising.rewarded_unit", Kind::Text,
            [](Settings & s) -> auto& { return s.advertising.rewarded_unit; });
        n(
            "advertising.house_ads.latency_seconds", 0, 600,
            [](Settings & s) -> auto& { return s.advertising.house_ads.latency_seconds; });
        n(
            "advertising.house_ads.fill_rate", 0, 1,
            [](Settings & s) -> auto& { return s.advertising.house_ads.fill_rate; });
        n(
            "advertising.house_ads.close_after_seconds", 0, 600,
            [](Settings & s) -> auto& { return s.advertising.house_ads.close_after_seconds; });
        n(
            "advertising.house_ads.first_interstitial_after_seconds", 0, 3600,
            [](Settings & s) -> auto& {
                return s.advertising.house_ads.first_interstitial_after_seconds;
            });
        n(
            "advertising.house_ads.interstitial_every_seconds", 0, 3600, [](Settings & s) -> auto& {
                return s.advertising.house_ads.interstitial_every_seconds;
            });
        t(
            "store_links.more_games", Kind::Link,
            [](Settings & s) -> auto& { return s.store_links.more_games; });
        t(
            "store_links.developer", Kind::Link,
            [](Settings & s) -> auto& { return s.store_links.developer; });
        t(
            "store_links.airplane_game", Kind::Link,
            [](Settings & s) -> auto& { return s.store_links.airplane_game; });
        t(
            "store_links.sibling_game", Kind::Link,
            [](Settings & s) -> auto& { return s.store_links.sibling_game; });
        t(
            "culture", Kind::Text, [](Settings & s) -> auto& { return s.culture; });
        t(
            "audio_device", Kind::Text, [](Settings & s) -> auto& { return s.audio_device; });
        // An empty render_scale stands for "auto", so a user's "auto" also undoes a number given
        // by the defaults.
        v.push_back({"render_scale", Kind::Scale, 0.25, 1, [](Settings& s, const Json& j) {
                         if (j.is_number())
                             s.render_scale = j.get<double>();
                         else
                             s.render_scale.reset();
                     }});
        return v;
    }();
    return k;
}

// "advertising.house_ads.fill_rate" becomes "advertising", "house_ads" and "fill_rate", one name
// for each level of the JSON.
std::vector<std::string> split(const std::string& dotted) {
    std::vector<std::string> parts;
    std::stringstream ss(dotted);
    for (std::string p; std::getline(ss, p, '.');)
        parts.push_back(p);
    return parts;
}

// An https link with something after the scheme; no spaces or control characters.
bool is_https_link(const std::string& s) {
    const std::string scheme = "https://";
    // rfind with position 0 matches only at the start of the text, and the match is
    // case-sensitive.
    if (s.rfind(scheme, 0) != 0 || s.size() == scheme.size()) return false;
    // Refuses a link with no host, such as one with three slashes after the colon.
    if (s[scheme.size()] == '/') return false;
    // Unsigned, because a plain char may be negative for bytes above 0x7f, and every non-ASCII
    // character would then count as a control character.
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// Returns an empty text for a good value, otherwise the reason; the caller puts the file and the
// key in front of it.
std::string check_value(const Key& k, const Json& j) {
    switch (k.kind) {
        case Kind::Text:
            if (!j.is_string()) return "expected a text, got " + describe_json_type(j);
            return "";
        case Kind::Link:
            if (!j.is_string()) return "expected a link, got " + describe_json_type(j);
            if (!is_https_link(j.get<std::string>()))
                return "expected an https:// link, got \"" + j.get<std::string>() + "\"";
            return "";
        case Kind::Scale:
            if (j.is_string() && j.get<std::string>() == "auto") return "";
            if (!j.is_number()) {
                std::ostringstream m;
                m << "expected \"auto\" or a number from " << k.min << " to " << k.max << ", got "
                  << j.dump();
                return m.str();
            }
            // A numeric scale shares the range check below. 0.2 gives: expected "auto" or a number
            // from 0.25 to 1, got 0.2.
            [[fallthrough]];
        case Kind::Number: {
            if (!j.is_number()) return "expected a number, got " + describe_json_type(j);
            double d = j.get<double>();
            if (d < k.min || d > k.max) {
                std::ostringstream m;
                m << "expected " << (k.kind == Kind::Scale ? "\"auto\" or " : "")
                  << "a number from " << k.min << " to " << k.max << ", got " << j.dump();
                return m.str();
            }
            return "";
        }
    }
    return "";
}

// True for a setting and for any group above one. The added dot makes whole names match:
// "advertising.house_ads" is a prefix, "advertising.house" is not.
bool is_known_prefix(const std::string& dotted) {
    for (auto& k : keys()) {
        std::string p = k.path;
        if (p == dotted || p.rfind(dotted + ".", 0) == 0) return true;
    }
    return false;
}

bool is_leaf(const std::string& dotted) {
    for (auto& k : keys())
        if (dotted == k.path) return true;
    return false;
}

// Warns about keys the game does not know (typos would otherwise pass unnoticed).
void warn_unknown(const Json& obj, const std::string& prefix, const std::string& file, Log& log) {
    // An unknown group gets one warning and its contents are not visited. A known group that is
    // not an object is passed over here, because apply() reports it as a problem.
    for (auto& [name, value] : obj.items()) {
        std::string dotted = prefix.empty() ? name : prefix + "." + name;
        if (!is_known_prefix(dotted))
            log.warning(file + ": " + dotted + ": unknown setting, ignored");
        else if (!is_leaf(dotted) && value.is_object())
            warn_unknown(value, dotted, file, log);
    }
}

// Applies the keys present in `root` to `s`; with `all_required`, a missing key is a problem.
void apply(const Json& root, const std::string& file, bool all_required, Settings& s,
           std::vector<std::string>& problems, Log& log) {
    // Follows each key of the table down from the root, one name at a time. The walk ends in one
    // of three ways: a parent that is not an object, a missing name, or a value to check and set.
    for (auto& k : keys()) {
        const Json* at = &root;
        std::string walked;
        bool missing = false, broken = false;
        for (auto& part : split(k.path)) {
            if (!at->is_object()) {
                // The parent is not an object: reported once, for the parent.
                std::string msg =
                    file + ": " + walked + ": expected an object, got " + describe_json_type(*at);
                // If "advertising" is 5, its nine keys all produce this same message one after the
                // other, so comparing with the last problem is enough to keep one.
                if (problems.empty() || problems.back() != msg) problems.push_back(msg);
                broken = true;
                break;
            }
            walked = walked.empty() ? part : walked + "." + part;
            auto it = at->find(part);
            if (it == at->end()) {
                missing = true;
                break;
            }
            at = &*it;
        }
        if (broken) continue;
        // A key missing from the user's file leaves the value that the defaults set.
        if (missing) {
            if (all_required) problems.push_back(file + ": " + k.path + ": missing");
            continue;
        }
        std::string err = check_value(k, *at);
        // The reset matters for the user's file: a bad scale there gives the automatic one, not
        // the number from the defaults.
        if (!err.empty() && k.kind == Kind::Scale) {
            log.warning(file + ": " + k.path + ": " + err + "; the automatic scale is used");
            s.render_scale.reset();
            continue;
        }
        if (!err.empty()) {
            problems.push_back(file + ": " + k.path + ": " + err);
            continue;
        }
        k.set(s, *at);
    }
}

// Each failure (unreadable file, bad JSON, top level not an object) adds one problem and returns
// nothing, so callers need not report it again.
std::optional<Json> read_json(const std::filesystem::path& path,
                              std::vector<std::string>& problems) {
    Json j;
    std::string text;
    if (std::string e = read_regular_file(path, text, kMaxSettingsFileBytes); !e.empty()) {
        problems.push_back(path.string() + ": " + e);
        return std::nullopt;
    }
    if (std::string e = parse_json(text, path.string(), j); !e.empty()) {
        problems.push_back(e);
        return std::nullopt;
    }
    if (!j.is_object()) {
        problems.push_back(path.string() + ": expected an object at the top, got " +
                           describe_json_type(j));
        return std::nullopt;
    }
    return j;
}

}  // namespace

// Takes the environment's values as arguments, either of which may be null. A relative
// XDG_CONFIG_HOME is ignored: with "conf" and a home of "/home/me" the base is "/home/me/.config".
// The result is empty when neither value is usable, and load_settings() then skips the user's
// file.
std::filesystem::path user_settings_path(const char* xdg_config_home, const char* home) {
    std::filesystem::path base;
    if (xdg_config_home && *xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute())
        base = xdg_config_home;
    else if (home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "touchdown" / "settings.json";
}

std::filesystem::path user_settings_path() {
    return user_settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<Settings> load_settings(const std::filesystem::path& defaults_path,
                                      const std::filesystem::path& user_path, Log& log,
                                      std::string* error) {
    std::vector<std::string> problems;
    Settings s;
    // When the defaults cannot be read, the user's file is still looked at, so one run reports the
    // problems of both.
    if (auto d = read_json(defaults_path, problems)) {
        warn_unknown(*d, "", defaults_path.string(), log);
        apply(*d, defaults_path.string(), true, s, problems, log);
    }
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined counts as no user file, which is not a problem.
    std::error_code ec;
    if (!user_path.empty() && std::filesystem::exists(user_path, ec)) {
        if (auto u = read_json(user_path, problems)) {
            warn_unknown(*u, "", user_path.string(), log);
            apply(*u, user_path.string(), false, s, problems, log);
            // `problems` covers both files, so this is logged only when the whole load succeeds.
            if (problems.empty()) log.info("settings: " + user_path.string() + " applied");
        }
    }
    if (!problems.empty()) {
        // The caller may pass null. The text holds one problem per line, and on success it is left
        // untouched.
        if (error) {
            error->clear();
            for (size_t i = 0; i < problems.size(); ++i)
                *error += (i ? "\n" : "") + problems[i];
        }
        return std::nullopt;
    }
    return s;
}

}  // namespace td
