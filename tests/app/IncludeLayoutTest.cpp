/*
 * Checks which folders of the game's source tree include which. layoutFaults reads the quoted
 * includes of the .h and .cpp files, reduces both ends to folders with folderOf, and then searches
 * that graph for cycles. One test runs it on the real tree, the other on a small tree written to
 * the temporary folder, first without faults and then with some planted.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder a game file belongs to: games/gameN and minigames/minigameN are folders of
// their own, every other file belongs to its top folder under Classes/.
std::string folderOf(const std::string& relative) {
    // games/game1/shop.h has its second slash at 11 and gives games/game1; games/list.h has none
    // and gives games; a file directly under the root gives a dot.
    const size_t first = relative.find('/');
    if (first == std::string::npos) return ".";
    const std::string top = relative.substr(0, first);
    const size_t second = relative.find('/', first + 1);
    if ((top == "games" || top == "minigames") && second != std::string::npos) return relative.substr(0, second);
    return top;
}

// What the includes of the game's tree (root: its Classes/ folder) break: a frame file that
// includes a scene, the composition root or a folder above it, and every cycle of folders.
std::vector<std::string> layoutFaults(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> uses;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = fs::relative(e.path(), root).generic_string();
        const std::string from = folderOf(file);
        std::ifstream in(e.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            // An include that names no file under the root, such as missing/gone.h in the test
            // below, is left out of the graph.
            if (!std::regex_search(line, m, include) || !fs::exists(root / m[1].str())) continue;
            const std::string target = m[1].str();
            const std::string to = folderOf(target);
            if (to == from) continue;
            uses[from].insert(to);
            const std::string top = to.substr(0, to.find('/'));
            if (from == "frame" && (top == "hubs" || top == "games" || top == "minigames" || top == "app"))
                faults.push_back(file + " includes " + target);
        }
    }
    // depth-first search; a folder met again on the current path closes a cycle
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        state[f] = 1;
        path.push_back(f);
        for (const std::string& next : uses[f]) {
            // A folder already done is skipped: its own includes were followed when it was on the
            // path, so each folder is searched once.
            if (state[next] == 1) {
                std::string cycle;
                // The cycle begins where next stands on the path, so the folders that merely led
                // there are left out.
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
                faults.push_back("cycle: " + cycle + next);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[f] = 2;
    };
    // The names are copied first because uses[f] in visit adds an entry for a folder that includes
    // nothing, which would change the map during the loop.
    std::vector<std::string> folders;
    for (const auto& u : uses) folders.push_back(u.first);
    for (const std::string& f : folders)
        if (state[f] == 0) visit(f);
    return faults;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(GameLayout, FrameKnowsNoSceneAndTheFoldersFormNoCycle) {
    const std::vector<std::string> faults = layoutFaults(fs::path(PEMO_SOURCE_DIR) / "Classes");
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(GameLayout, TheCheckFindsASceneIncludedByTheFrameAndACycle) {
    const fs::path root = fs::temp_directory_path() / ("pemo-layout-" + std::to_string(::getpid()));
    fs::remove_all(root);
    write(root / "frame/Widget.h", "#pragma once\n");
    write(root / "frame/Pager.cpp", "#include \"frame/Widget.h\"\n#include <vector>\n");
    write(root / "hubs/menu.h", "#include \"frame/Widget.h\"\n");
    write(root / "games/game1/shop.h", "#include \"frame/Widget.h\"\n");
    write(root / "app/Entries.cpp", "#include \"hubs/menu.h\"\n#include \"games/game1/shop.h\"\n");
    EXPECT_TRUE(layoutFaults(root).empty());

    write(root / "games/game2/till.h", "#include \"games/game1/shop.h\"\n");
    // Blanks around the # still match, and the include of a file that does not exist must not be
    // reported.
    write(root / "games/game1/shop.cpp", "  #  include \"games/game2/till.h\"\n#include \"missing/gone.h\"\n");
    write(root / "frame/Pager.cpp", "#include \"frame/Widget.h\"\n#include \"hubs/menu.h\"\n");
    const std::vector<std::string> faults = layoutFaults(root);
    fs::remove_all(root);
    // Include faults come first, as the whole tree is read before the search. The search starts at
    // app and goes to games/game1, then frame and hubs, where the first cycle closes; back in
    // games/game1 it goes on to games/game2, which closes the second.
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "frame/Pager.cpp includes hubs/menu.h",
                          "cycle: frame -> hubs -> frame",
                          "cycle: games/game1 -> games/game2 -> games/game1",
                      }));
}
