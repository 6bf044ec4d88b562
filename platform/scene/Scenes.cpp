// Scene and prefab files: reading, building objects, references, the scene list, loading,
// checking every asset and copying live objects.
//
// Sections (marked "// ---- name ----"):
//   File helpers          asset JSON, scene-file and prefab problems, vectors, why a
//                         problem is there (its own fault or a prefab that did not read)
//   Builder               objects from specs, components, fields, prefab placements,
//                         deferred references and class checks, "did you mean", the bound
//                         on a scene's objects
//   Prefab field codec    prefabs as field values
//   Scene list and loads  the list, building scene files and prefabs, load_scene
//   Checking assets       check_all_assets (touchdown --check): causes first, each once
//   Copies                object_to_json, clone_object, instantiate
#include "platform/scene/Scenes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/JsonFile.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Suggest.h"

namespace td {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// ---- file helpers ----

namespace {

// Reads an asset's JSON; the message names the file and the place.
std::string read_asset_json(Assets& assets, const std::string& rel, Json& out) {
    // Both kinds of failure come back as text that starts with `rel`: the lookup's reason gets it
    // put in front here, and read_json_file is handed `rel` as the name to use. An empty string
    // means `out` holds the parsed file.
    std::string why;
    auto file = assets.file(rel, &why);
    if (!file) return rel + ": " + why;
    return read_json_file(*file, out, rel);
}

// A prefab's message names its file already; otherwise say which file was asked for.
std::string prefab_problem(const std::string& rel, const std::string& err) {
    // With rel "prefabs/car.json", the text "prefabs/car.json: bad root" passes unchanged, while
    // plain "bad root" becomes "'prefabs/car.json': bad root". Comparing with the colon and space
    // included keeps a longer file name that merely begins the same from matching.
    if (err.rfind(rel + ": ", 0) == 0) return err;
    return "'" + rel + "': " + err;
}

// Whether the scene file of a listed name is there; "" or what is wrong, to follow the name.
std::string scene_file_problem(Assets& assets, const std::string& name) {
    // The result brings its own separator, because callers append it straight after a quoted name:
    // "scene 'dock'" plus " has no file scenes/dock.json". load_scene uses it as a plain yes or no
    // by testing for an empty string.
    const std::string rel = "scenes/" + name + ".json";
    std::string why;
    auto file = assets.file(rel, &why);
    if (!file) return ": " + why;
    std::error_code ec;
    // The error_code form does not throw. A missing file may also be reported through `ec`, so
    // that code is let through and handled as absence below, while other errors, such as a refused
    // permission, are told apart from it. A directory with the right name counts as not there.
    const bool there = fs::is_regular_file(*file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return ": '" + rel + "' cannot be looked up: " + ec.message();
    if (!there) return " has no file " + rel;
    return "";
}

// Counts nested children lists, not prefab placements: a placed prefab's root is filled into the
// object that places it, so the placement itself adds no level.
constexpr int kMaxObjectDepth = 64;

// Why a problem is there: its own fault, a placed prefab that could not be read, or a
// reference that found nothing because its way leads into such a placement.
enum class Cause { Own, BrokenPrefab, FollowsFromBrokenPrefab };

// Holds finished text and no object pointers, so records stay valid after the trees they describe
// are destroyed. check_all_assets depends on that, since it gathers records from many builds and
// drops the objects at once.
struct ProblemRecord {
    std::string line;   // "file: object/path: Class.field: what is wrong"
    std::string key;    // the same problem met again (a prefab's, placed elsewhere) has its key
    std::string place;  // "file: object/path"
    Cause cause = Cause::Own;
    std::string prefab;  // the prefab that could not be read, for the other causes
};

// Goes through the same codec that to_json writes vectors with, so a copied position, rotation or
// scale is read back by its counterpart. Returns "" on success; otherwise callers leave `v`
// unused.
std::string read_vec3(const Json& j, Vec3& v) {
    NoReferences none;
    return FieldCodec<Vec3>::read(j, v, none);
}

// Builds object trees from JSON, collecting problems and deferred references.
// ---- builder ----

class Builder : public FieldReader {
public:
    // `survivors_only` matters when an absolute path is not found among the new trees. Scene files
    // pass true, because the current scene is about to go; prefabs and clones leave it false and
    // may bind to any live object.
    Builder(Runtime& rt, BuildOptions opt, bool survivors_only = false)
        : rt_(rt), opt_(opt), survivors_only_(survivors_only) {}

    // Owns the trees until the caller moves them out. The problem, pending and file tables hold
    // raw pointers into them, so finish() comes after the last build_root, and the problems are
    // read before the roots are released.
    std::vector<std::unique_ptr<Object>> roots;

    // Every problem found, as "file: object/path: Class.field: what is wrong"; read it while
    // the roots are still held.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& r : records())
            out.push_back(r.line);
        return out;
    }

    // The problems with what the check needs to put root causes first and print each once.
    std::vector<ProblemRecord> records() const {
        std::vector<ProblemRecord> out;
        for (auto& p : problems_) {
            ProblemRecord r;
            r.line = p.file + ": " + p.object->path() + ": ";
            if (!p.cls.empty()) r.line += p.cls + ".";
            r.line += p.what;
            r.cause = p.cause;
            r.prefab = p.prefab;
            r.place = p.file + ": " + p.object->path();
            r.key = r.line;
            // Inside a prefab, the same problem is met wherever the prefab is placed: key it by
            // its place within the prefab, not by where this copy stands.
            for (const Object* a = p.object; a; a = a->parent())
                if (auto it = placement_of_.find(a);
                    it != placement_of_.end() && it->second == p.file) {
                    // The walk goes outwards and stops at the nearest placement of the problem's
                    // own file. If that placement's path ends in Lot/Car and the object's in
                    // Lot/Car/Wheel, `inner` is "/Wheel" and the key holds "~/Wheel", the same for
                    // a Car placed anywhere else. A problem on the prefab's root itself gives just
                    // "~".
                    std::string inner = p.object->path().substr(a->path().size());
                    r.key =
                        p.file + ": ~" + inner + ": " + (p.cls.empty() ? "" : p.cls + ".") + p.what;
                    break;
                }
            out.push_back(std::move(r));
        }
        return out;
    }

    void defer(const std::string& path, std::function<std::string(Object*)> bind) override {
        // The target may be built later in the same file, so only the path and a binding function
        // are kept until finish(). The cur_ members describe the field now being read, so codecs
        // have to call this during their read. Entries are grouped by component and field: a list
        // field adds several, and an override can drop them all together.
        pending_[{cur_comp_, cur_field_}].push_back(
            {cur_comp_, cur_field_, cur_file_, cur_obj_, cur_root_, path, std::move(bind)});
    }
    Assets* assets() override { return &rt_.assets(); }
    const Registry* registry() override { return &rt_.registry(); }

    // Builds a top-level object from spec.
    Object* build_root(const Json& spec, const std::string& file) {
        // The first root names the whole build; the message about too many objects uses this,
        // since by then the current file may be a deeply nested prefab.
        if (top_file_.empty()) top_file_ = file;
        ++objects_;
        auto obj = std::make_unique<Object>();
        Object* raw = obj.get();
        // Handed to `roots` before it is filled, because problems keep a pointer to the object and
        // are read later even when the fill fails. The object is also passed as its own instance
        // root, so "~" in a plain scene object means the top-level object above it.
        roots.push_back(std::move(obj));
        if (!fill(*raw, spec, file, raw)) {
            // keep it: problems are reported, the scene will not start anyway
        }
        return raw;
    }

    void build_children(Object& parent, const Json& list, const std::string& file,
                        Object* inst_root) {
        if (!list.is_array()) {
            error(file, parent, "", "children: expected a list of objects");
            return;
        }
        // Prefabs placed inside prefabs can nest deeper than any one file; a bound keeps the
        // loader and every walk over the tree off the end of the stack.
        if (depth_ >= kMaxObjectDepth) {
            // `depth_` is still 64 here when the list for level 65 is met: the top-level object's
            // children are built with depth_ 0 on entry, those of level 64 with 63. Returning
            // before the increment keeps the counter balanced.
            error(file, parent, "",
                  "children: objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                      " levels");
            return;
        }
        ++depth_;
        for (auto& spec : list) {
            // Once the limit is hit deep in the recursion, this stops the lists further out as
            // well, so the build unwinds with one message instead of one per level.
            if (over_limit_) break;
            // The count covers the whole build, top-level objects and prefab contents included.
            // With a limit of 3, a root and two children make 1, 2 and 3; the third child makes 4
            // and is refused before it is created.
            if (++objects_ > opt_.max_objects) {
                over_limit_ = true;
                // `stack_` holds the prefabs being filled, outermost first, so the chain reads as
                // the route to the excess, for example "prefabs/street.json > prefabs/house.json".
                // It stays empty when the scene's own lists are too long.
                std::string chain;
                for (auto& rel : stack_)
                    chain += (chain.empty() ? "" : " > ") + rel;
                error(file, parent, "",
                      "children: " + top_file_ + " would hold more than " +
                          std::to_string(opt_.max_objects) + " objects" +
                          (chain.empty() ? std::string() : ", through the prefabs " + chain) +
                          "; refused");
                break;
            }
            // The result of fill() is not used: a child with a fault stays in the tree and its
            // siblings are still built, so one run reports the problems of the whole list.
            Object& child = parent.add_child(std::make_unique<Object>());
            fill(child, spec, file, inst_root);
        }
        --depth_;
    }

    // Resolves every deferred reference, then checks required ones and class checks.
    void finish() {
        // Fields whose reference failed to bind. The required check skips them, so a wrong path is
        // reported once as wrong and not a second time as unset.
        std::set<std::pair<Component*, std::string>> failed;
        for (auto& [key, list] : pending_) {
            for (auto& p : list) {
                Object* target = nullptr;
                // A path from the top of the scene has no meaning when a prefab is built alone, so
                // with that option off the entry is passed over before binding and the field keeps
                // what it had.
                bool absolute = !p.path.empty() && p.path.front() == '/';
                if (absolute && !opt_.check_absolute_references) continue;
                target = resolve(p);
                // A path that finds nothing is still handed on, as null. The binding made by the
                // field's codec decides whether that is an error and returns its text, or "" when
                // all is well.
                std::string err = p.bind(target);
                if (!err.empty()) {
                    failed.insert(key);
                    error(p.file, *p.holder, class_of(p.comp), p.field + ": " + err);
                    // error() has just pushed the entry, so back() is this very problem and can be
                    // marked as a consequence. A target that was found but refused by the binding
                    // stays a problem of its own.
                    if (!target)
                        if (const std::string* rel = broken_on_the_way(p)) {
                            problems_.back().cause = Cause::FollowsFromBrokenPrefab;
                            problems_.back().prefab = *rel;
                        }
                }
            }
        }
        // Runs after all bindings are done, so that class checks see resolved references.
        // Components without class information have no fields or checks to look at and are passed
        // over.
        std::function<void(Object&)> walk = [&](Object& o) {
            for (auto& c : o.components()) {
                const ClassInfo* info = c->class_info();
                if (!info) continue;
                // This is the file that last gave the component its fields: the scene's when an
                // override touched it, otherwise the file that added the component.
                std::string file = file_of_[c.get()];
                if (opt_.check_required)
                    for (const ClassInfo* ci = info; ci; ci = ci->base)
                        for (auto& f : ci->fields)
                            if (f.required && f.is_set && !f.is_set(*c) &&
                                !failed.count({c.get(), f.name}) && opt_.check_absolute_references)
                                error(file, o, info->name,
                                      f.name + ": required reference is not set");
                // Checks of the base classes run too, from the most derived class down to the
                // base, and their messages name the object's actual class.
                for (const ClassInfo* ci = info; ci; ci = ci->base)
                    for (auto& check : ci->checks) {
                        std::string e = check(*c);
                        if (!e.empty()) error(file, o, info->name, e);
                    }
            }
            for (size_t i = 0; i < o.child_count(); ++i)
                walk(*o.child(i));
        };
        for (auto& r : roots)
            walk(*r);
    }

private:
    struct Problem {
        std::string file;
        const Object* object;
        std::string cls;
        std::string what;
        Cause cause = Cause::Own;
        std::string prefab;  // the prefab that could not be placed, for the other causes
    };

    // A snapshot of what resolving and reporting need later: by the time finish() runs, the cur_
    // members have moved on to other fields. `holder` is where relative paths start and
    // `inst_root` is where "~" leads.
    struct Pending {
        Component* comp;
        std::string field;
        std::string file;
        Object* holder;
        Object* inst_root;
        std::string path;
        std::function<std::string(Object*)> bind;
    };

    static std::string class_of(const Component* c) {
        return c && c->class_info() ? c->class_info()->name : std::string("?");
    }

    // Paths are written when the problems are read, so that every line names the object's
    // final path (names and prefab placements are applied after some problems are found).
    void error(const std::string& file, const Object& o, const std::string& cls,
               const std::string& what) {
        problems_.push_back({file, &o, cls, what + suggestion(o, cls, what), Cause::Own, ""});
    }

    // "Did you mean" for a misspelt key, field, class, component or operation.
    std::string suggestion(const Object& o, const std::string& cls, const std::string& what) const {
        // The kind of mistake is recognised by the wording of the message, so the texts passed to
        // error() and the lengths cut here belong together. ": unknown key" has 13 characters and
        // ": no such field" 15, so "postion: unknown key" leaves "postion" to compare with the
        // known keys. Changing a message without this code silently loses the suggestion.
        auto ends = [&](std::string_view tail) { return what.ends_with(tail); };
        // `lead` includes the opening quote, so the word runs from its end to the next quote. A
        // missing lead or closing quote gives "", which callers take as no match.
        auto quoted_after = [&](std::string_view lead) -> std::string {
            auto at = what.find(lead);
            if (at == std::string::npos) return "";
            auto start = at + lead.size();
            auto end = what.find('\'', start);
            return end == std::string::npos ? "" : what.substr(start, end - start);
        };
        const Registry& reg = rt_.registry();
        if (cls.empty() && ends(": unknown key"))
            return did_you_mean(what.substr(0, what.size() - 13),
                                {object_keys().begin(), object_keys().end()});
        if (!cls.empty() && ends(": no such field")) {
            std::vector<std::string> names;
            if (const ClassInfo* info = reg.find(cls))
                for (const FieldInfo* f : info->all_fields())
                    if (f->role == FieldRole::Scene) names.push_back(f->name);
            return did_you_mean(what.substr(0, what.size() - 15), names);
        }
        if (what == "(class): unknown class") return did_you_mean(cls, class_names(reg));
        if (what == "(override): the object has no such component") {
            // Candidates are the components on this object, not all registered classes, because an
            // override can only change what is already there.
            std::vector<std::string> names;
            for (auto& c : o.components())
                if (c->class_info()) names.push_back(c->class_info()->name);
            return did_you_mean(cls, names);
        }
        if (std::string word = quoted_after("unknown class '"); !word.empty())
            return did_you_mean(word, class_names(reg));
        if (auto at = what.find(" has no operation '"); at != std::string::npos) {
            // Finds the class name in front of the phrase. In "target: Door has no operation
            // 'opn'" the last space or colon before the phrase is the one ahead of Door, so
            // `owner` is "Door", and "opn" is compared with the operations of Door and its bases.
            // Without such a separator the name starts at the beginning.
            auto from = what.find_last_of(" :", at - 1);
            std::string owner = what.substr(from == std::string::npos ? 0 : from + 1,
                                            at - (from == std::string::npos ? 0 : from + 1));
            std::vector<std::string> names;
            for (const ClassInfo* ci = reg.find(owner); ci; ci = ci->base)
                for (auto& op : ci->ops)
                    names.push_back(op.name);
            return did_you_mean(quoted_after(" has no operation '"), names);
        }
        return "";
    }

    static std::vector<std::string> class_names(const Registry& reg) {
        // Leaves out classes without a creator, since suggesting one would lead straight to the
        // "cannot be placed" error.
        std::vector<std::string> names;
        for (auto& c : reg.classes())
            if (c->create) names.push_back(c->name);
        return names;
    }

    // A placed prefab that could not be read: the problem the scene has because of it.
    void broken_placement(const std::string& file, Object& o, const std::string& rel,
                          const std::string& what) {
        error(file, o, "", what);
        problems_.back().cause = Cause::BrokenPrefab;
        problems_.back().prefab = rel;
        broken_[&o] = rel;
    }

    // When a reference found nothing because its way leads into a prefab that could not be
    // placed, that prefab; the reference is a consequence, not a problem of its own.
    const std::string* broken_on_the_way(const Pending& p) {
        if (broken_.empty()) return nullptr;
        // A copy, so its path can be shortened for resolve() while the holder and instance root
        // stay the same.
        Pending part = p;
        // Cuts one name at a time from the end until something is found. For "Car/Wheel/Hub" it
        // tries "Car/Wheel", then "Car"; if Car is a placement that failed, its prefab is the
        // cause. A single relative name such as "Wheel" leaves an empty path, which here means the
        // holder.
        while (!part.path.empty()) {
            const auto slash = part.path.find_last_of('/');
            if (slash == 0) return nullptr;  // a top-level name that is not there
            if (slash == std::string::npos)
                part.path.clear();
            else
                part.path.resize(slash);
            Object* o = part.path.empty() ? p.holder : resolve(part);
            if (!o) continue;
            // The parents are searched too, because an outer override can add objects below a
            // placement that failed. If neither the found object nor a parent is such a placement,
            // the path is simply wrong and the reference stays its own problem.
            for (const Object* a = o; a; a = a->parent())
                if (auto it = broken_.find(a); it != broken_.end()) return &it->second;
            return nullptr;
        }
        return nullptr;
    }

    Object* resolve(const Pending& p) {
        // Three kinds of path: "/" starts at the top of the scene, "~" at the root of the prefab
        // instance, and other paths at the object holding the component. An empty path gives null,
        // which is passed to the binding like a path that found nothing.
        const std::string& path = p.path;
        if (path.empty()) return nullptr;
        if (path.front() == '/') {
            // "/Yard/Gate/Bolt" splits into "Yard" and "Gate/Bolt". The new roots are tried first,
            // so a scene being built prefers its own objects over live ones of the same name. If
            // several roots share the name, the search goes on until one contains the rest of the
            // path.
            std::string_view rest(path);
            rest.remove_prefix(1);
            size_t slash = rest.find('/');
            std::string first(rest.substr(0, slash));
            std::string_view tail = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
            for (auto& r : roots)
                if (r->name == first)
                    if (Object* o = r->find(tail)) return o;
            // The flag is read from the top object, so everything below a kept root can be
            // referred to. Binding to another live object would leave the new scene pointing at
            // something load_scene is about to clear.
            Object* found = rt_.find_path(path);
            // A scene being loaded sees only the objects that outlive the current scene.
            if (found && survivors_only_ && !found->root()->keep_across_loads) return nullptr;
            return found;
        }
        if (path == "~") return p.inst_root;
        if (path.rfind("~/", 0) == 0) return p.inst_root->find(path.substr(2));
        return p.holder->find(path);
    }

    // Serves both to reject unknown keys and to suggest the right one. A new key for object specs
    // has to be added here, or fill() reports it as unknown even when other code reads it.
    static const std::set<std::string>& object_keys() {
        static const std::set<std::string> k = {
            "name",  "tag",        "layer",    "active", "position",  "rotation",
            "scale", "components", "children", "prefab", "overrides", "keep_across_loads"};
        return k;
    }

    // Applies the plain keys of an object spec (those a placement or override may also give).
    void apply_basics(Object& o, const Json& spec, const std::string& file) {
        // A key that is absent leaves the object as it is, and so does a value of the wrong kind,
        // apart from the reported problem. This is what lets a placement be applied on top of a
        // filled prefab and change just the keys it gives.
        if (auto it = spec.find("name"); it != spec.end()) {
            if (it->is_string())
                o.name = it->get<std::string>();
            else
                error(file, o, "", "name: expected a text");
        }
        if (auto it = spec.find("tag"); it != spec.end()) {
            if (it->is_string())
                o.tag = it->get<std::string>();
            else
                error(file, o, "", "tag: expected a text");
        }
        if (auto it = spec.find("layer"); it != spec.end()) {
            // The type is tested before the value is fetched. 0 and 31 are accepted; -1, 32 and
            // 2.0 are refused, the last because JSON reads it as a decimal number.
            if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32)
                o.layer = it->get<int>();
            else
                error(file, o, "", "layer: expected a whole number from 0 to 31");
        }
        if (auto it = spec.find("active"); it != spec.end()) {
            if (it->is_boolean())
                o.set_active(it->get<bool>());
            else
                error(file, o, "", "active: expected true or false");
        }
        if (auto it = spec.find("keep_across_loads"); it != spec.end()) {
            if (it->is_boolean())
                o.keep_across_loads = it->get<bool>();
            else
                error(file, o, "", "keep_across_loads: expected true or false");
        }
        // Shared by the three vectors below. A failed read may leave it half written, but it is
        // applied only after a read without error, so nothing carries over from one key to the
        // next.
        Vec3 v;
        if (auto it = spec.find("position"); it != spec.end()) {
            if (auto e = read_vec3(*it, v); e.empty())
                o.set_local_position(v);
            else
                error(file, o, "", "position: " + e);
        }
        if (auto it = spec.find("rotation"); it != spec.end()) {
            if (auto e = read_vec3(*it, v); e.empty())
                o.set_local_euler(v);
            else
                error(file, o, "", "rotation: " + e);
        }
        if (auto it = spec.find("scale"); it != spec.end()) {
            if (auto e = read_vec3(*it, v); e.empty())
                o.set_local_scale(v);
            else
                error(file, o, "", "scale: " + e);
        }
    }

    void read_fields(Component& c, const ClassInfo& info, const Json& fields,
                     const std::string& file, Object& o, Object* inst_root, bool skip_reserved) {
        // A bad key or value is reported and the loop goes on, so the remaining fields are still
        // read and their problems found in the same run.
        for (auto& [key, value] : fields.items()) {
            if (skip_reserved && (key == "class" || key == "enabled")) continue;
            const FieldInfo* f = info.field(key);
            if (!f) {
                error(file, o, info.name, key + ": no such field");
                continue;
            }
            // Sets the scene for defer(): a codec that meets a reference calls back into this
            // builder during the read below, and these members tell it which component, field,
            // file and object it belongs to.
            cur_comp_ = &c;
            cur_field_ = key;
            cur_file_ = file;
            cur_obj_ = &o;
            cur_root_ = inst_root;
            pending_.erase({&c, key});  // a later value (an override) replaces an earlier one
            std::string e = f->read(c, value, *this);
            if (!e.empty()) error(file, o, info.name, key + ": " + e);
        }
        // "class" has already been used to pick the type, and "enabled" belongs to the component
        // itself rather than to its class's field table. It is therefore handled apart, after the
        // fields have been read.
        if (!skip_reserved) return;
        if (auto it = fields.find("enabled"); it != fields.end()) {
            if (it->is_boolean())
                c.set_enabled(it->get<bool>());
            else
                error(file, o, info.name, "enabled: expected true or false");
        }
    }

    void add_components(Object& o, const Json& list, const std::string& file, Object* inst_root) {
        if (!list.is_array()) {
            error(file, o, "", "components: expected a list");
            return;
        }
        for (auto& spec : list) {
            // The order matters: indexing a constant JSON object with a missing key is undefined,
            // so contains() has to come before spec["class"]. A bad entry is skipped and the rest
            // of the list is still added.
            if (!spec.is_object() || !spec.contains("class") || !spec["class"].is_string()) {
                error(file, o, "", "components: each entry needs a \"class\" name");
                continue;
            }
            std::string cls = spec["class"].get<std::string>();
            const ClassInfo* info = rt_.registry().find(cls);
            if (!info) {
                error(file, o, cls, "(class): unknown class");
                continue;
            }
            if (!info->create) {
                error(file, o, cls, "(class): cannot be placed (abstract)");
                continue;
            }
            // Added to the object before its fields are read, because the component's address
            // becomes the key for deferred references and for its file.
            Component& c = o.add_component(info->create());
            file_of_[&c] = file;
            read_fields(c, *info, spec, file, o, inst_root, true);
        }
    }

    Component* component_named(Object& o, const std::string& cls) {
        // An exact class match wins over a derived one, whatever their order on the object. If the
        // key names a base class and no component has exactly that class, the first one derived
        // from it is taken. Of several components with the same class, the first is the one
        // changed.
        for (auto& c : o.components())
            if (c->class_info() && c->class_info()->name == cls) return c.get();
        const ClassInfo* wanted = rt_.registry().find(cls);
        if (wanted)
            for (auto& c : o.components())
                if (c->class_info() && c->class_info()->is_a(*wanted)) return c.get();
        return nullptr;
    }

    void apply_override(Object& target, const Json& spec, const std::string& file,
                        Object* inst_root) {
        // Has to match the keys apply_basics reads. A key that is neither here nor "components" or
        // "children" is taken for a component name, so one missing from this list would be
        // reported as a component the object lacks.
        static const std::set<std::string> basics = {
            "name", "tag", "layer", "active", "position", "rotation", "scale", "keep_across_loads"};
        if (!spec.is_object()) {
            error(file, target, "", "overrides: expected an object");
            return;
        }
        apply_basics(target, spec, file);
        for (auto& [key, value] : spec.items()) {
            if (basics.count(key)) continue;
            if (key == "components") {
                // These entries are added to what the prefab already has; they do not replace its
                // components. To change an existing component, an override uses the class name as
                // its key.
                add_components(target, value, file, inst_root);
            } else if (key == "children") {
                build_children(target, value, file, inst_root);
            } else {
                Component* c = component_named(target, key);
                if (!c) {
                    error(file, target, key, "(override): the object has no such component");
                    continue;
                }
                if (!value.is_object()) {
                    error(file, target, key, "(override): expected an object of fields");
                    continue;
                }
                // From now on the component answers to the overriding file, so required references
                // and class checks that fail in finish() name the file that changed it last.
                file_of_[c] = file;
                read_fields(*c, *c->class_info(), value, file, target, inst_root, true);
            }
        }
    }

    // Fills `o` from its spec. inst_root is the root of the prefab instance (or top object).
    bool fill(Object& o, const Json& spec, const std::string& file, Object* inst_root) {
        // Unwinds the rest of the build after the object limit was hit, without adding further
        // problems for objects that will not be completed.
        if (over_limit_) return false;
        if (!spec.is_object()) {
            error(file, o, "", "expected an object description");
            return false;
        }
        for (auto& [key, value] : spec.items())
            if (!object_keys().count(key)) error(file, o, "", key + ": unknown key");

        if (auto it = spec.find("prefab"); it != spec.end()) {
            if (!it->is_string()) {
                error(file, o, "", "prefab: expected an asset path");
                apply_basics(o, spec, file);  // named, so the problem says where
                return false;
            }
            std::string rel = it->get<std::string>();
            std::string err;
            // The loader keeps a prefab as JSON, so placing one means building fresh objects from
            // its `root` each time; placements share no objects.
            auto prefab = rt_.assets().get<Prefab>(rel, &err);
            if (!prefab) {
                apply_basics(o, spec, file);  // named first, so the line says where
                broken_placement(file, o, rel, "prefab: " + prefab_problem(rel, err));
                return false;
            }
            // Catches loops of any length before they recurse: with a containing b and b
            // containing a, the stack is {a, b} when a turns up again. Using the same prefab twice
            // side by side is allowed, because it is popped once its root is filled.
            if (std::find(stack_.begin(), stack_.end(), rel) != stack_.end()) {
                error(file, o, "", "prefab: '" + rel + "' contains itself");
                apply_basics(o, spec, file);
                return false;
            }
            stack_.push_back(rel);
            placement_of_[&o] = rel;
            // Fills this same object, so the placement and the prefab's root are one object. The
            // file passed on is the prefab, so its faults are reported under its own name. The
            // placement's keys come afterwards and therefore win: a prefab root named "Car" placed
            // with the name "Taxi" ends up as "Taxi".
            fill(o, prefab->root, rel, &o);  // a prefab instance is its own root for "~/"
            stack_.pop_back();
            apply_basics(o, spec, file);
            if (auto ov = spec.find("overrides"); ov != spec.end()) {
                if (!ov->is_object()) {
                    error(file, o, "", "overrides: expected an object keyed by path");
                } else {
                    // Done before the placement's own children are built, so the paths address the
                    // prefab's contents and not objects added below. A path that finds nothing is
                    // reported and the other overrides still apply.
                    for (auto& [path, ospec] : ov->items()) {
                        Object* target = o.find(path);
                        if (!target) {
                            error(file, o, "",
                                  "overrides: no object '" + path + "' in prefab '" + rel + "'");
                            continue;
                        }
                        apply_override(*target, ospec, file, &o);
                    }
                }
            }
            // Both lists belong to the placing file, yet "~/" in them means this placement, so
            // added children and components can refer to the prefab's parts.
            if (auto ch = spec.find("children"); ch != spec.end()) build_children(o, *ch, file, &o);
            if (auto cs = spec.find("components"); cs != spec.end())
                add_components(o, *cs, file, &o);
            return true;
        }
        if (spec.contains("overrides"))
            error(file, o, "", "overrides: only a placed prefab has them");
        // A plain object keeps the instance root it was given, so "~" reaches the root of the
        // surrounding prefab from any depth within it.
        apply_basics(o, spec, file);
        if (auto it = spec.find("components"); it != spec.end())
            add_components(o, *it, file, inst_root);
        if (auto it = spec.find("children"); it != spec.end())
            build_children(o, *it, file, inst_root);
        return true;
    }

    Runtime& rt_;
    BuildOptions opt_;
    bool survivors_only_;
    Component* cur_comp_ = nullptr;
    std::string cur_field_, cur_file_;
    Object* cur_obj_ = nullptr;
    Object* cur_root_ = nullptr;
    std::map<std::pair<Component*, std::string>, std::vector<Pending>> pending_;
    std::map<const Component*, std::string> file_of_;
    std::vector<std::string> stack_;
    std::vector<Problem> problems_;
    std::map<const Object*, std::string> placement_of_;  // prefab instances, by their root
    std::map<const Object*, std::string> broken_;        // placements whose prefab did not read
    int depth_ = 0;       // of the children being built, below the top-level object
    size_t objects_ = 0;  // made so far, against opt_.max_objects
    bool over_limit_ = false;
    std::string top_file_;  // the scene (or prefab) being built, for the fan-out message
};

}  // namespace

}  // namespace td

namespace td {

// ---- prefab field codec ----

std::string FieldCodec<std::shared_ptr<Prefab>>::read(const Json& j, std::shared_ptr<Prefab>& v,
                                                      FieldReader& r) {
    // Null is a valid way to say "no prefab" and gives no error. A path that cannot be read leaves
    // the field null as well, but with a message. A reader that offers no assets refuses paths,
    // though it still accepts null.
    if (j.is_null()) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected a prefab path, got " + describe_json_type(j);
    if (!r.assets()) return "prefabs cannot be read here";
    std::string err;
    v = r.assets()->get<Prefab>(j.get<std::string>(), &err);
    return v ? "" : "'" + j.get<std::string>() + "': " + err;
}

Json FieldCodec<std::shared_ptr<Prefab>>::write(const std::shared_ptr<Prefab>& v) {
    // The path was set by the loader to the asset path it was asked for, so the text written here
    // can be read back by the function above.
    return v ? Json(v->path) : Json(nullptr);
}

int SceneList::index_of(const std::string& name) const {
    // A name listed twice gives the index of its first entry.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

// ---- scene list and loads ----

bool load_scene_list(Assets& assets, SceneList& out, std::vector<std::string>& errors) {
    const std::string rel = "scenes/scenes.json";
    Json j;
    if (auto e = read_asset_json(assets, rel, j); !e.empty()) {
        errors.push_back(e);
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        errors.push_back(rel + ": expected {\"scenes\": [names...]}");
        return false;
    }
    // Cleared only once the file has proved to have the right shape, so an unreadable list leaves
    // the caller's names untouched.
    out.names.clear();
    bool ok = true;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        auto& n = j["scenes"][i];
        if (!n.is_string() || n.get<std::string>().empty()) {
            errors.push_back(rel + ": scenes[" + std::to_string(i) + "]: expected a scene name");
            ok = false;
            continue;
        }
        std::string name = n.get<std::string>();
        // The name is joined into "scenes/<name>.json", so a slash or ".." could make it lead to
        // another folder.
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            errors.push_back(rel + ": scenes[" + std::to_string(i) + "]: '" + name +
                             "' is not a plain name");
            ok = false;
            continue;
        }
        // Good names are kept even when others fail and the result is false. Indexes count the
        // kept names: ["a", 5, "b"] gives "b" index 1, while the message about the 5 speaks of
        // scenes[1], its position in the file.
        out.names.push_back(name);
    }
    return ok;
}

// Failures from read_asset_json already begin with the file name, while the one about the file's
// shape does not; prefab_problem and check_all_assets accept both forms.
static void register_prefab_loader(Assets& assets) {
    assets.set_loader<Prefab>(
        [](Assets& a, const std::string& rel, std::string* err) -> std::shared_ptr<Prefab> {
            Json j;
            if (auto e = read_asset_json(a, rel, j); !e.empty()) {
                *err = e;
                return nullptr;
            }
            if (!j.is_object() || !j.contains("root") || !j["root"].is_object()) {
                *err = "a prefab file holds {\"root\": {object}}";
                return nullptr;
            }
            auto p = std::make_shared<Prefab>();
            // build_prefab_records places a prefab by this path and not by its JSON, so it has to
            // be the path under which the asset can be fetched again.
            p->path = rel;
            p->root = std::move(j["root"]);
            return p;
        });
}

namespace {

ProblemRecord file_problem(std::string line) {
    // For faults of the file itself, which have no object or place. The key is copied before the
    // line is moved away.
    ProblemRecord r;
    r.key = line;
    r.line = std::move(line);
    return r;
}

// A scene file's objects and problems.
std::vector<ProblemRecord> build_scene_records(Runtime& rt, const std::string& rel,
                                               const BuildOptions& opt,
                                               std::vector<std::unique_ptr<Object>>* roots) {
    // A file that cannot be read or has the wrong shape gives one problem and no objects. An
    // unknown key at the top is reported too, but the objects are still built.
    std::vector<ProblemRecord> out;
    Json j;
    if (auto e = read_asset_json(rt.assets(), rel, j); !e.empty()) {
        out.push_back(file_problem(e));
        return out;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        out.push_back(file_problem(rel + ": (file): expected {\"objects\": [...]}"));
        return out;
    }
    for (auto& [key, v] : j.items())
        if (key != "objects")
            out.push_back(file_problem(rel + ": (file): " + key + ": unknown key"));
    Builder b(rt, opt, /*survivors_only=*/true);
    // All top-level objects are made before finish(), so a reference may point to an object that
    // comes later in the file.
    for (auto& spec : j["objects"])
        b.build_root(spec, rel);
    b.finish();
    // Turned into text while the builder still holds the trees. When `roots` is null, as in the
    // asset check, the objects are destroyed together with the builder.
    auto problems = b.records();
    out.insert(out.end(), problems.begin(), problems.end());
    if (roots) *roots = std::move(b.roots);
    return out;
}

std::vector<ProblemRecord> build_prefab_records(Runtime& rt, const Prefab& prefab,
                                                const BuildOptions& opt,
                                                std::vector<std::unique_ptr<Object>>* roots) {
    Builder b(rt, opt);
    // The prefab is built as an object that places it, so it takes the same route as a nested
    // placement. That gives its problems the "~" keys that let the asset check match them with
    // those met in scenes, and catches a prefab that contains itself.
    Json spec = {{"prefab", prefab.path}};
    b.build_root(spec, prefab.path);
    b.finish();
    auto out = b.records();
    if (roots) *roots = std::move(b.roots);
    return out;
}

std::vector<std::string> lines_of(const std::vector<ProblemRecord>& records) {
    std::vector<std::string> out;
    for (auto& r : records)
        out.push_back(r.line);
    return out;
}

}  // namespace

BuiltScene build_scene_file(Runtime& rt, const std::string& rel, const BuildOptions& opt) {
    BuiltScene out;
    // The trees are handed over even when there are problems, so callers have to look at `errors`
    // before using the roots.
    out.errors = lines_of(build_scene_records(rt, rel, opt, &out.roots));
    return out;
}

BuiltScene build_prefab(Runtime& rt, const Prefab& prefab, const BuildOptions& opt) {
    BuiltScene out;
    out.errors = lines_of(build_prefab_records(rt, prefab, opt, &out.roots));
    return out;
}

bool load_scene(Runtime& rt, const SceneList& list, const SceneRequest& req) {
    // An index of 0 or more takes precedence over the name, and one past the end fails outright:
    // index 7 in a list of 3 is refused even if the request also holds a usable name. The lookup
    // by file below is for names alone.
    int index = req.index >= 0 ? req.index : list.index_of(req.name);
    std::string name;
    if (index >= 0 && index < int(list.names.size())) {
        name = list.names[size_t(index)];
    } else if (req.index < 0 && !req.name.empty() && req.name.find("..") == std::string::npos &&
               scene_file_problem(rt.assets(), req.name).empty()) {
        name = req.name;  // a scene outside the list (samples, benchmarks) has no index
        index = -1;
    } else {
        rt.log().error("scene '" + (req.index >= 0 ? std::to_string(req.index) : req.name) +
                       "' is not in the scene list");
        return false;
    }
    // Built completely beside the running scene. A failure returns here without touching it, which
    // is why clearing waits until the error list is known to be empty.
    BuiltScene built = build_scene_file(rt, "scenes/" + name + ".json");
    if (!built.errors.empty()) {
        for (auto& e : built.errors)
            rt.log().error(e);
        rt.log().error("scene '" + name +
                       "' did not start: " + std::to_string(built.errors.size()) + " problem(s)");
        return false;
    }
    rt.prefs().flush();
    // The old scene goes before the new roots come in, so the two are not live together. Name and
    // index are set before the roots are added, so code that runs while they are added sees the
    // new scene's.
    rt.clear_scene();
    rt.scene_name = name;
    rt.scene_index = index;
    rt.add_roots(std::move(built.roots));
    return true;
}

// ---- checking assets ----

namespace {

// A prefab that could not be read, and what it caused where it is placed.
struct BrokenPrefab {
    std::string line;  // its own problem, or that of its first placement when it is missing
    std::vector<std::string> placed_at;
    size_t following = 0;  // problems that follow from it, not listed
};

std::string with_consequences(const BrokenPrefab& b, bool missing) {
    std::string line = b.line;
    std::vector<std::string> places = b.placed_at;
    // With five places A to E, an unreadable file gives "placed at A, B, C and 2 more". A missing
    // one already names A in its line, so the note becomes "also placed at B, C, D and 1 more".
    if (missing && !places.empty()) places.erase(places.begin());  // the line names the first
    std::string notes;
    if (!places.empty()) {
        notes = (missing ? "also placed at " : "placed at ") + places.front();
        const size_t shown = std::min<size_t>(places.size(), 3);
        for (size_t i = 1; i < shown; ++i)
            notes += ", " + places[i];
        if (places.size() > shown)
            notes += " and " + std::to_string(places.size() - shown) + " more";
    }
    if (b.following > 0) {
        if (!notes.empty()) notes += "; ";
        notes += std::to_string(b.following) + " problem(s) that follow from it are not listed";
    }
    return notes.empty() ? line : line + " [" + notes + "]";
}

}  // namespace

std::vector<std::string> check_all_assets(Runtime& rt, size_t max_objects) {
    std::vector<std::string> roots_first;  // the scene list, prefabs that cannot be read
    SceneList list;
    // The result is not needed: problems are appended to the report, and the names that could be
    // read are still checked for their files.
    load_scene_list(rt.assets(), list, roots_first);
    for (auto& name : list.names)
        if (std::string e = scene_file_problem(rt.assets(), name); !e.empty())
            roots_first.push_back("scenes/scenes.json: scene '" + name + "'" + e);
    std::vector<std::string> scenes, prefabs;
    std::error_code ec;
    // The folders are scanned rather than taken from the list, so scenes outside the list are
    // checked as well. With the error_code forms, a missing folder yields no files instead of an
    // exception.
    fs::path root = rt.assets().root();
    for (auto it = fs::directory_iterator(root / "scenes", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json" && it->path().filename() != "scenes.json")
            scenes.push_back("scenes/" + it->path().filename().string());
    ec.clear();
    // Goes into subfolders, unlike the scan for scenes. Paths are made relative to the asset root
    // with forward slashes, so they compare equal to paths written in the JSON files, such as
    // "prefabs/cars/van.json".
    for (auto it = fs::recursive_directory_iterator(root / "prefabs", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json")
            prefabs.push_back(it->path().lexically_relative(root).generic_string());
    // Directory order is unspecified. Sorting keeps the report the same between runs, and also
    // settles which scene is the first to report a shared problem.
    std::sort(scenes.begin(), scenes.end());
    std::sort(prefabs.begin(), prefabs.end());

    // Prefabs first: scenes are made of them, so a prefab's fault is the cause of what its
    // scenes then find.
    std::map<std::string, BrokenPrefab> unreadable, missing;
    std::vector<std::string> unreadable_order, missing_order;
    std::vector<ProblemRecord> found;
    BuildOptions alone;
    alone.check_absolute_references = false;  // a prefab's links into a scene are checked there
    // A required reference may be left for the placing scene to set through an override, so it is
    // judged when the scenes are built.
    alone.check_required = false;
    alone.max_objects = max_objects;
    for (auto& p : prefabs) {
        std::string err;
        auto prefab = rt.assets().get<Prefab>(p, &err);
        if (!prefab) {
            unreadable[p].line = err.rfind(p + ": ", 0) == 0 ? err : p + ": " + err;
            unreadable_order.push_back(p);
            continue;
        }
        auto built = build_prefab_records(rt, *prefab, alone, nullptr);
        found.insert(found.end(), built.begin(), built.end());
    }
    BuildOptions in_scene;
    in_scene.max_objects = max_objects;
    for (auto& sc : scenes) {
        auto built = build_scene_records(rt, sc, in_scene, nullptr);
        found.insert(found.end(), built.begin(), built.end());
    }

    std::vector<std::string> rest;
    std::set<std::string> seen;
    for (auto& r : found) {
        // The first record with a key is kept. Prefabs were built before scenes, so a prefab's
        // fault is shown where the prefab was built by itself, and the copies met in scenes are
        // dropped.
        if (!seen.insert(r.key).second) continue;  // a prefab's problem, met where it is placed
        if (r.cause == Cause::Own) {
            rest.push_back(r.line);
            continue;
        }
        BrokenPrefab* b = nullptr;
        if (auto it = unreadable.find(r.prefab); it != unreadable.end()) {
            b = &it->second;
        } else {
            // try_emplace leaves an existing entry alone and `fresh` says whether this is the
            // first time, so the order list gets each path once.
            auto [at, fresh] = missing.try_emplace(r.prefab);
            b = &at->second;
            if (fresh) {
                missing_order.push_back(r.prefab);
                b->line = r.line;  // a placement that comes second would name the same file
            }
        }
        if (r.cause == Cause::BrokenPrefab)
            b->placed_at.push_back(r.place);
        else
            ++b->following;
    }

    // Causes come first: the scene list, then unreadable prefabs, then missing ones, and last the
    // problems that stand on their own.
    std::vector<std::string> errors = std::move(roots_first);
    for (auto& p : unreadable_order)
        errors.push_back(with_consequences(unreadable[p], false));
    for (auto& p : missing_order)
        errors.push_back(with_consequences(missing[p], true));
    errors.insert(errors.end(), rest.begin(), rest.end());
    return errors;
}

// ---- copies ----

static void rewrite_internal_refs(Json& value, const std::string& root_path) {
    // For a root path "/Yard/Car", "/Yard/Car" becomes "~" and "/Yard/Car/Wheel" becomes
    // "~/Wheel", so the copy refers to its own parts. "/Yard/Carport" stays, because the slash is
    // part of the comparison. Paths outside the copied tree also stay and keep pointing at the
    // same objects.
    auto fix = [&](Json& s) {
        if (!s.is_string()) return;
        std::string p = s.get<std::string>();
        if (p == root_path)
            s = "~";
        else if (p.rfind(root_path + "/", 0) == 0)
            s = "~/" + p.substr(root_path.size() + 1);
    };
    if (value.is_array())
        for (auto& x : value)
            fix(x);
    else
        fix(value);
}

static Json to_json(const Registry& reg, const Object& o, const std::string& root_path) {
    Json j;
    j["name"] = o.name;
    // Values that match a new object's defaults are left out, which is sound because apply_basics
    // leaves absent keys alone.
    if (o.tag != "Untagged") j["tag"] = o.tag;
    if (o.layer) j["layer"] = o.layer;
    if (!o.active_self()) j["active"] = false;
    j["position"] = FieldCodec<Vec3>::write(o.local_position());
    j["rotation"] = FieldCodec<Vec3>::write(o.local_euler());
    j["scale"] = FieldCodec<Vec3>::write(o.local_scale());
    Json comps = Json::array();
    for (auto& c : o.components()) {
        const Component& comp = *c;  // typeid of a plain reference: no side effect to warn about
        // When the component does not carry its class information, the registry is asked by its
        // runtime type. Components that are not registered, or that cannot be created, are left
        // out of the copy because the builder could not make them again.
        const ClassInfo* info = comp.class_info() ? comp.class_info() : reg.find(typeid(comp));
        if (!info || !info->create) continue;
        Json cj;
        cj["class"] = info->name;
        if (!c->is_enabled()) cj["enabled"] = false;
        // Goes from the derived class to its bases, so a field already written hides a base field
        // of the same name. State fields are skipped: a copy starts from scene values, not from
        // what has happened to the original since.
        for (const ClassInfo* ci = info; ci; ci = ci->base)
            for (auto& f : ci->fields) {
                if (cj.contains(f.name) || f.role == FieldRole::State) continue;
                Json v = f.write(*c);
                if (f.reference) rewrite_internal_refs(v, root_path);
                cj[f.name] = std::move(v);
            }
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    if (o.child_count()) {
        Json ch = Json::array();
        // Children get the same root path, not their own, so references anywhere in the tree are
        // rewritten relative to the object being copied.
        for (size_t i = 0; i < o.child_count(); ++i)
            ch.push_back(to_json(reg, *o.child(i), root_path));
        j["children"] = std::move(ch);
    }
    return j;
}

Json object_to_json(const Registry& reg, const Object& o) {
    return to_json(reg, o, o.path());
}

std::unique_ptr<Object> clone_object(Runtime& rt, const Object& original) {
    // Copying by way of a spec gives the clone its own components and lets references inside it be
    // resolved afresh. Placed prefabs are written out as plain objects, so cloning does not read
    // the prefab files again for them.
    Json spec = object_to_json(rt.registry(), original);
    Builder b(rt, BuildOptions{});
    b.build_root(spec, "copy of " + original.path());
    b.finish();
    // Problems are logged but the copy is still returned, unlike in instantiate(). The caller owns
    // it; it has not been added to the scene.
    for (auto& e : b.errors())
        rt.log().error(e);
    if (b.roots.empty()) return nullptr;
    return std::move(b.roots.front());
}

Object* instantiate(Runtime& rt, const Prefab& prefab, Vec3 position, Quat rotation) {
    auto built = build_prefab(rt, prefab);
    for (auto& e : built.errors)
        rt.log().error(e);
    // A prefab with any problem adds nothing to the scene: the trees built so far are destroyed
    // when this returns.
    if (built.roots.empty() || !built.errors.empty()) return nullptr;
    auto& root = built.roots.front();
    // Replaces the position and rotation from the prefab's root, while its scale is kept. The
    // runtime takes over the object below, so the returned pointer does not own it.
    root->set_local_position(position);
    root->set_local_rotation(rotation);
    return &rt.add_root(std::move(root));
}

void install_scenes(Runtime& rt, std::shared_ptr<SceneList> list) {
    // Has to run before the first prefab is asked for, since placements, prefab fields and the
    // asset check all fetch them through this loader.
    register_prefab_loader(rt.assets());
    // The shared pointer is captured by value, so the list lives as long as the loader does, and
    // names changed in it later are seen by the next load.
    rt.scene_loader = [list](Runtime& r, const SceneRequest& req) {
        return load_scene(r, *list, req);
    };
    rt.cloner = [](Runtime& r, const Object& o) { return clone_object(r, o); };
}

}  // namespace td
