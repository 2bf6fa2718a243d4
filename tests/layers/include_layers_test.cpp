// The folders of src/ include only their own folder and the folders below
// them, as the build's layer table (layers.txt, written by CMake) lists them;
// no two folders include each other. Every offending include is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using LayerTable = std::map<std::string, std::set<std::string>>;

// Reads one folder per line, followed by the folders below it. If the file can't be opened the
// loop never runs and the table comes back empty, so callers have to tell that apart from a valid
// table.
LayerTable read_layer_table() {
    LayerTable table;
    std::ifstream in(std::string(MENU_BINARY_DIR) + "/layers.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string area, below;
        if (!(words >> area)) continue;
        // Creates the entry even when no names follow, so a folder with nothing below it is still
        // known and has an empty set.
        std::set<std::string>& allowed = table[area];
        while (words >> below)
            allowed.insert(below);
    }
    return table;
}

struct Include {
    std::string file; // relative to src/
    int line;
    std::string from, to; // folders
};

// Every #include "folder/..." of the sources under src/.
std::vector<Include> scan_includes() {
    std::vector<Include> found;
    const fs::path src = fs::path(MENU_SOURCE_DIR) / "src";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path rel = fs::relative(e.path(), src);
        // A source directly in src/ has a one-part relative path and so no folder to check; it is
        // skipped.
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;
        const std::string from = rel.begin()->string();
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            const std::string key = "#include \"";
            // Only a directive that starts in the first column with exactly this spacing counts;
            // indented and angle-bracket includes are passed over.
            if (text.rfind(key, 0) != 0) continue;
            const std::size_t slash = text.find('/', key.size());
            const std::size_t quote = text.find('"', key.size());
            // A slash after the closing quote, as in a trailing comment, names no folder.
            if (slash == std::string::npos || slash > quote) continue;
            // For #include "pc/memory.h" the key takes 10 characters and the slash is at 12, so
            // the two characters "pc" become the target folder.
            found.push_back({rel.string(), n, from, text.substr(key.size(), slash - key.size())});
        }
    }
    return found;
}

TEST(IncludeLayers, EveryIncludeGoesToTheSameFolderOrBelow) {
    const LayerTable table = read_layer_table();
    ASSERT_FALSE(table.empty()) << "layers.txt not found in the build tree";
    const std::vector<Include> includes = scan_includes();
    // An empty scan would let the loop below pass without checking anything.
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes) {
        if (inc.from == inc.to) continue;
        auto area = table.find(inc.from);
        EXPECT_NE(area, table.end())
            << "src/" << inc.file << ": folder " << inc.from << " is not in the layer table";
        // EXPECT_NE doesn't stop the test, and the end iterator must not be dereferenced below.
        if (area == table.end()) continue;
        EXPECT_TRUE(area->second.count(inc.to) != 0)
            << "src/" << inc.file << ":" << inc.line << ": " << inc.from << " includes " << inc.to
            << ", which is not below it";
    }
}

TEST(IncludeLayers, NoTwoFoldersIncludeEachOther) {
    // The set reduces repeated includes to one entry per direction, so a mutual pair is reported
    // twice, once from each side.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const Include& inc : scan_includes())
        if (inc.from != inc.to) pairs.insert({inc.from, inc.to});
    for (const auto& [from, to] : pairs)
        EXPECT_EQ(pairs.count({to, from}), 0U) << from << " and " << to << " include each other";
}

TEST(IncludeLayers, TheTableHasNoCycles) {
    const LayerTable table = read_layer_table();
    // Each list holds every folder below (not just the next), so a cycle shows as a pair.
    for (const auto& [area, below] : table)
        for (const std::string& b : below) {
            auto lower = table.find(b);
            // A folder that is listed as below another but has no line of its own has no list to
            // compare.
            if (lower == table.end()) continue;
            EXPECT_EQ(lower->second.count(area), 0U) << area << " and " << b << " both below";
        }
}

} // namespace
