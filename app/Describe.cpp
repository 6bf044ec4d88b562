/*
 * Builds a text description of one registered class and prints it. Names, types and ranges come
 * from the registry; defaults come from a throwaway instance. What a reference field accepts is
 * learnt by offering it an empty object and reading the complaint, so that part depends on the
 * wording of error messages. The rows are gathered first and then laid out as aligned tables.
 * run_describe() starts a Game to get at its registry.
 */
#include "app/Describe.h"

#include <algorithm>
#include <cstdio>

#include "app/Game.h"
#include "app/Options.h"
#include "app/Session.h"
#include "platform/scene/Suggest.h"

namespace td {

namespace {

// Collects the binds a reference field defers, to learn from a probe what it takes.
class ProbeReader : public FieldReader {
public:
    std::vector<std::function<std::string(Object*)>> binds;
    void defer(const std::string&, std::function<std::string(Object*)> bind) override {
        binds.push_back(std::move(bind));
    }
    Assets* assets() override { return nullptr; }
    const Registry* registry() override { return reg; }
    const Registry* reg = nullptr;
};

// The phrase is 9 characters long, so "'probe' has no Slider" gives "Slider". A message worded
// otherwise gives "", and the field ends up described as taking any object.
std::string after_has_no(const std::string& message) {
    const auto at = message.find("' has no ");
    return at == std::string::npos ? "" : message.substr(at + 9);
}

// The component a reference field takes: point it at an empty object and read what the field
// (a component reference) or the class's checks (an object that must carry one) say is missing.
std::string component_taken(const Registry& reg, const ClassInfo& info, const FieldInfo& f) {
    // Without a way to make an instance or to decode the field there is nothing to try, so an
    // abstract class gets no answer here.
    if (!info.create || !f.decode) return "";
    auto probe = info.create();
    Object empty;
    empty.name = "probe";
    ProbeReader reader;
    reader.reg = &reg;
    // A list field is given a list of one, so that its decoding has an element to deal with.
    const Json path = f.type_name.starts_with("list of ") ? Json::array({"probe"}) : Json("probe");
    if (!f.decode(*probe, path, reader).empty()) return "";
    std::string taken;
    // Each deferred bind is now handed the object that carries no components; with several
    // complaints the last one counts.
    for (auto& bind : reader.binds)
        if (std::string e = bind(&empty); !e.empty()) taken = after_has_no(e);
    if (!taken.empty()) return taken;
    // Reached when the binds named nothing. The class's own checks run before those of its bases,
    // and the first one that names a component wins.
    for (const ClassInfo* ci = &info; ci; ci = ci->base)
        for (auto& check : ci->checks) {
            std::string e;
            try {
                e = check(*probe);
            } catch (const std::exception&) {
                continue;  // a check that needs a whole scene says nothing here
            }
            // The colon is part of the match, so a complaint about "doors" is not taken for one
            // about "door".
            if (e.starts_with(f.name + ": ")) {
                if (std::string c = after_has_no(e); !c.empty()) return c;
            }
        }
    return "";
}

// The dots count towards the limit: 60 characters become 45 and "...", 48 in all. A limit below 3
// would wrap around, as size_t is unsigned.
std::string shorten(std::string s, size_t most = 48) {
    if (s.size() > most) s = s.substr(0, most - 3) + "...";
    return s;
}

std::string table(const std::vector<std::vector<std::string>>& rows) {
    // A first pass finds the widest cell of each column, since no line can be padded before all
    // rows are known. Rows may differ in length.
    std::vector<size_t> width;
    for (auto& r : rows)
        for (size_t i = 0; i < r.size(); ++i) {
            if (width.size() <= i) width.push_back(0);
            width[i] = std::max(width[i], r[i].size());
        }
    std::string out;
    for (auto& r : rows) {
        std::string line = " ";
        for (size_t i = 0; i < r.size(); ++i)
            line += " " + r[i] + (i + 1 < r.size() ? std::string(width[i] - r[i].size(), ' ') : "");
        // Padding before an empty last cell would otherwise leave blanks at the end of the line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string range_of(const FieldInfo& f) {
    if (!f.range) return "-";
    // A whole number is turned into an integer first, so 1.0 prints as 1 while 0.5 stays as it is.
    auto num = [](double v) {
        Json j = v;
        if (v == double(int64_t(v))) j = int64_t(v);
        return j.dump();
    };
    return num(f.range->lo) + " .. " + num(f.range->hi);
}

}  // namespace

std::string describe_class(const Registry& reg, const std::string& name, std::string& error) {
    const ClassInfo* info = reg.find(name);
    if (!info) {
        std::vector<std::string> names;
        for (auto& c : reg.classes())
            names.push_back(c->name);
        error = "no class '" + name + "'" + did_you_mean(name, names);
        return "";
    }
    std::string out = info->name;
    if (info->base) out += " (a " + info->base->name + ")";
    if (!info->create) out += ", abstract: not placed by itself";
    out += "\n";

    // Null for an abstract class, whose defaults then show as "?".
    std::unique_ptr<Component> fresh = info->create ? info->create() : nullptr;
    // Each table starts with its heading row, which is why a size above 1 means below that there
    // is something to list.
    std::vector<std::vector<std::string>> fields = {{"name", "role", "type", "range", "default"}};
    std::vector<std::vector<std::string>> refs = {{"name", "takes", "needed"}};
    for (const FieldInfo* f : info->all_fields()) {
        std::string def = fresh && f->write ? shorten(f->write(*fresh).dump()) : "?";
        fields.push_back({f->name, f->role == FieldRole::State ? "state" : "field", f->type_name,
                          range_of(*f), def});
        if (f->reference) {
            std::string takes = component_taken(reg, *info, *f);
            if (takes.empty()) takes = "any object";
            if (f->type_name.starts_with("list of ")) takes = "a list, each " + takes;
            refs.push_back({f->name, takes, f->required ? "required" : "may be empty"});
        }
    }
    std::vector<std::vector<std::string>> values = {{"name", "role", "value at start"}};
    std::vector<std::vector<std::string>> ops = {{"name", "argument"}};
    std::vector<const ClassInfo*> chain;
    // Inserting at the front turns the walk from class to base around, so inherited values and
    // operations are listed before the class's own.
    for (const ClassInfo* ci = info; ci; ci = ci->base)
        chain.insert(chain.begin(), ci);
    for (const ClassInfo* ci : chain) {
        for (auto& v : ci->class_values)
            values.push_back({v.name, "class-wide", shorten(v.write().dump())});
        for (auto& op : ci->ops)
            ops.push_back({op.name, arg_kind_name(op.arg)});
    }
    out += "\nfields:\n" + (fields.size() > 1 ? table(fields) : "  (none)\n");
    out += "\nreferences:\n" + (refs.size() > 1 ? table(refs) : "  (none)\n");
    out += "\nclass-wide values:\n" + (values.size() > 1 ? table(values) : "  (none)\n");
    out += "\noperations:\n" + (ops.size() > 1 ? table(ops) : "  (none)\n");
    return out;
}

int run_describe(const Options& opt) {
    Game game;
    GameConfig cfg;
    cfg.assets_dir = assets_of(opt);
    cfg.echo_log = false;
    // The registry is read only after init succeeds. A failed start returns 2, just as an unknown
    // class does.
    if (auto e = game.init(cfg); !e.empty()) {
        std::fprintf(stderr, "touchdown: %s\n", e.c_str());
        return 2;
    }
    std::string error;
    const std::string text = describe_class(game.registry, opt.describe, error);
    if (!error.empty()) {
        std::fprintf(stderr, "touchdown: %s\n", error.c_str());
        return 2;
    }
    // The description goes to stdout and errors to stderr, so the output can be piped without
    // messages mixed in.
    std::fputs(text.c_str(), stdout);
    return 0;
}

}  // namespace td
