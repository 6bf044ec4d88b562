// The layers hold: each game folder includes only the folders its row of the table in
// docs/architecture.md names, platform/ knows nothing of the game, and game code never includes
// an outside library. The table is read from the page itself, so the page and the code cannot
// part without this test saying where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace td {
namespace {

namespace fs = std::filesystem;

// Checks the source tree as text, without building it: the include lines of .h and .cpp files are
// collected by regex and held against a table parsed from a Markdown page. slurp feeds both the
// scan and the table reader, and folder_of reduces a path to the folder that serves as key in the
// table. The first test makes sure that table and folders match; the second then looks up pairs of
// folders in it, and the third needs no table, only lists of prefixes.
const fs::path kRoot = fs::path(TD_TEST_DATA_DIR).parent_path().parent_path();

// A file that cannot be opened reads as an empty string, so a missing page ends up as an empty
// table, which the first test rejects.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Include {
    fs::path file;
    std::string target;  // as written between the quotes or brackets
};

std::vector<Include> includes_under(const fs::path& dir) {
    std::vector<Include> out;
    // The # must be the first thing on the line after blanks, so an include behind // is not
    // counted, while one inside an inactive #if branch is.
    static const std::regex line(R"re(^\s*#\s*include\s*["<]([^">]+)[">])re");
    for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
        const auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::istringstream in(slurp(e.path()));
        std::smatch m;
        for (std::string l; std::getline(in, l);)
            if (std::regex_search(l, m, line)) out.push_back({fs::relative(e.path(), kRoot), m[1]});
    }
    return out;
}

// The game folders' table: folder -> the folders it may include.
std::map<std::string, std::set<std::string>> allowed_includes() {
    std::map<std::string, std::set<std::string>> rows;
    const std::string page = slurp(kRoot / "docs/architecture.md");
    const auto at = page.find("## The folders of game/");
    // Without the heading the map stays empty.
    if (at == std::string::npos) return rows;
    std::istringstream in(page.substr(at));
    // The first cell must be one word in backticks, which passes over the table's header and
    // separator lines; the second cell is skipped and the third captured.
    static const std::regex row(R"re(^\|\s*`(\w+)`\s*\|[^|]*\|([^|]*)\|)re");
    static const std::regex word(R"re(\w+)re");
    std::smatch m;
    for (std::string l; std::getline(in, l);) {
        // The section's own heading is the first line read and must not end the loop; a "###"
        // heading does not end it either.
        if (l.starts_with("## ") && !l.starts_with("## The folders")) break;
        if (!std::regex_search(l, m, row)) continue;
        // Indexing creates the row even if its cell names no folder, so "platform only" gives a
        // known folder with an empty set.
        std::set<std::string>& may = rows[m[1]];
        // The regex iterators point into this string, so it has to be a named copy that outlives
        // them.
        const std::string cell = m[2];
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), word);
             it != std::sregex_iterator(); ++it)
            if (it->str() != "platform" && it->str() != "only") may.insert(it->str());
    }
    return rows;
}

// Takes the second component: "game/flight/speedometer.h" gives "flight", but "game/register.cpp"
// gives "register.cpp". The path must not be empty, as the iterator is advanced before it is
// compared.
std::string folder_of(const fs::path& rel) {
    auto it = rel.begin();
    return ++it == rel.end() ? "" : it->string();  // game/<folder>/...
}

TEST(Layers, EveryGameFolderHasItsRowAndEveryRowItsFolder) {
    const auto rows = allowed_includes();
    ASSERT_FALSE(rows.empty()) << "docs/architecture.md has no table under 'The folders of game/'";
    for (const auto& e : fs::directory_iterator(kRoot / "game")) {
        if (!e.is_directory()) continue;
        EXPECT_TRUE(rows.count(e.path().filename().string()))
            << "game/" << e.path().filename().string() << " has no row in the table";
    }
    for (const auto& [folder, may] : rows) {
        EXPECT_TRUE(fs::is_directory(kRoot / "game" / folder)) << "a row for game/" << folder;
        // A stray word in the third cell is taken for a folder and fails here.
        for (const std::string& f : may)
            EXPECT_TRUE(rows.count(f)) << folder << "'s row names " << f << ", which has no row";
    }
}

TEST(Layers, EachGameFolderIncludesOnlyWhatItsRowAllows) {
    const auto rows = allowed_includes();
    for (const Include& inc : includes_under("game")) {
        if (!inc.target.starts_with("game/")) continue;
        const std::string from = folder_of(inc.file);
        const std::string to = folder_of(fs::path(inc.target));
        // Files directly in game/ and includes within one folder are exempt, and so is a target
        // whose second component is no folder, such as a header lying directly in game/.
        if (from.empty() || inc.file.parent_path() == "game" || to == from ||
            !fs::is_directory(kRoot / "game" / to))
            continue;  // game/register.cpp lists every folder
        const auto row = rows.find(from);
        // A folder without a row may include no other game folder.
        const bool ok = row != rows.end() && row->second.count(to);
        EXPECT_TRUE(ok) << inc.file.string() << " includes " << inc.target << ", but " << from
                        << " may include only what its row in docs/architecture.md names";
    }
}

TEST(Layers, PlatformKnowsNothingOfTheGameAndTheGameNoOutsideLibrary) {
    for (const Include& inc : includes_under("platform"))
        EXPECT_FALSE(inc.target.starts_with("game/") || inc.target.starts_with("app/"))
            << inc.file.string() << " includes " << inc.target;
    // Matched as case-sensitive prefixes of the include target, so "SDL" also covers "SDL2/SDL.h";
    // a library missing from this list goes unnoticed.
    static const std::vector<std::string> kOutside = {
        "SDL", "epoxy/", "GL/", "btBullet", "Bullet", "AL/", "sqlite3", "unicode/", "sndfile"};
    for (const Include& inc : includes_under("game"))
        for (const std::string& lib : kOutside)
            EXPECT_FALSE(inc.target.starts_with(lib))
                << inc.file.string() << " includes " << inc.target << ", an outside library";
}

}  // namespace
}  // namespace td
