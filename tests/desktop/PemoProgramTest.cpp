#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs the program with the arguments (no shell) and collects its output.
RunResult runPemo(const std::vector<std::string>& args) {
    RunResult r;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv;
        std::string bin = PEMO_PEMO_BIN;
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) into.append(buf, size_t(n));
        close(fd);
    };
    // stderr is small; read stdout first, then stderr
    drain(outPipe[0], r.out);
    drain(errPipe[0], r.err);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// A fresh folder under /tmp, removed with everything in it at the end of the scope.
struct TempFolder {
    std::string path;
    TempFolder() {
        char tmpl[] = "/tmp/pemo-prog-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (i > start) out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Index of the first line containing `needle` at or after `from`, or -1.
long find(const std::vector<std::string>& ls, const std::string& needle, long from = 0) {
    for (size_t i = size_t(from); i < ls.size(); ++i)
        if (ls[i].find(needle) != std::string::npos) return long(i);
    return -1;
}
}  // namespace

TEST(PemoProgram, BadCommandLinesAndScriptsExitWithStatusTwo) {
    TempFolder folder;
    const std::string dir = folder.path;
    std::string script = dir + "/bad.txt";
    std::ofstream(script) << "0.5 tap 10 20\n1.0 jump 3\n";
    const std::string longDrag = dir + "/drag.txt";
    std::ofstream(longDrag) << "0 drag 0 0 1 1 2.2e6\n";
    const std::string fifo = dir + "/fifo";  // no writer ever opens it
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option"},
        {{"--size", "big"}, "--size"},
        {{"--size", "16384x16384"}, "64 to 4096 a side"},
        {{"--headless", "--size", "4097x768"}, "64 to 4096 a side"},
        {{"--size", "1024x63"}, "64 to 4096 a side"},
        {{"--seconds"}, "needs a value"},
        {{"--date", "2016-13-40T00:00:00"}, "--date"},
        {{"--date", "2016-02-30T10:00:00"}, "--date"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seed", "99999999999999999999"}, "--seed"},
        {{"--headless", "--script", script}, "line 2"},
        {{"--headless", "--script", dir + "/none.txt"}, "cannot read"},
        {{"--headless", "--script", "/dev/zero"}, "not a regular file"},
        {{"--headless", "--script", dir}, "not a regular file"},
        {{"--headless", "--script", fifo}, "not a regular file"},
        {{"--headless", "--seconds", "3", "--script", longDrag}, "line 1"},
    };
    for (const auto& c : cases) {
        RunResult r = runPemo(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(PemoProgram, ASecondRunOnTheSameDataFolderIsRefusedAndBadFoldersAreToldAtStart) {
    TempFolder folder;
    const std::string dir = folder.path;
    {
        // a first run holding the folder
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        RunResult r = runPemo({"--headless", "--seconds", "1", "--data", dir});
        close(fd);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("is in use by another pemo"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/settings"));
    }
    // once it has ended the folder is free again
    RunResult again = runPemo({"--headless", "--seconds", "1", "--data", dir});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings"));

    std::ofstream(dir + "/file") << "not a folder";
    RunResult file = runPemo({"--headless", "--seconds", "1", "--data", dir + "/file"});
    EXPECT_EQ(file.status, 0);
    EXPECT_NE(file.err.find("data folder " + dir + "/file is not a folder"), std::string::npos) << file.err;

    std::filesystem::create_directories(dir + "/d/settings");
    RunResult settings = runPemo({"--headless", "--seconds", "1", "--data", dir + "/d"});
    EXPECT_EQ(settings.status, 0);
    EXPECT_NE(settings.err.find("settings file " + dir + "/d/settings is a folder"), std::string::npos)
        << settings.err;
}

TEST(PemoProgram, HeadlessTraceOfAFirstAndASecondLaunch) {
    TempFolder folder;
    const std::string dir = folder.path;
    std::vector<std::string> args = {"--headless", "--seconds", "12", "--trace", "--data", dir,
                                      "--date", "2026-03-04T09:00:00", "--lang", "en"};
    RunResult r = runPemo(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto ls = lines(r.out);
    long android = find(ls, " android main ");
    long date = find(ls, " log ------------- 2026 3 4");
    long first = find(ls, " store set isSetting true");
    long menuIdx = find(ls, " store set menuIdx 1");
    long flush = find(ls, " store flush", first);
    long logo = find(ls, " scene logo");
    long intro = find(ls, " scene intro", logo);
    long menu = find(ls, " scene index_page", intro);
    ASSERT_GE(android, 0) << r.out;
    EXPECT_LT(android, first);
    EXPECT_GE(menuIdx, 0);
    EXPECT_LT(menuIdx, first);
    EXPECT_LT(first, flush);
    EXPECT_LT(flush, date);
    EXPECT_LT(date, logo);
    EXPECT_GE(intro, 0) << r.out;
    EXPECT_GE(find(ls, " scene LoadingSceneBlack<intro>", logo), 0);
    EXPECT_GE(menu, 0) << r.out;
    // lines carry the game time with three decimals
    EXPECT_EQ(ls[size_t(logo)].find('.'), ls[size_t(logo)].find(' ') - 4);

    RunResult again = runPemo(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("store set isSetting"), std::string::npos);
    EXPECT_EQ(again.out.find("store set menuIdx"), std::string::npos);
    EXPECT_NE(again.out.find("store set language 0"), std::string::npos);
}
