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

#include "../../desktop/Options.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GameHarness.h"

namespace {
struct RunResult {
    // Stays -1 if the pipes cannot be made, which matches no status a test expects.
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
        // From here on the child's standard streams are the write ends of the pipes, and they stay
        // so across execv.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv;
        std::string bin = PEMO_PEMO_BIN;
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs a null pointer to mark the end of the arguments. The pointers lead into
        // `bin` and `args`, which both live until the call.
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached just when execv fails. _exit skips the exit handlers and unflushed buffers
        // copied from the test process, which would otherwise run or print twice.
        _exit(127);
    }
    // The parent must give up its own copies of the write ends: read reports the end only when no
    // writer is left, so drain would otherwise wait forever.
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
    // The wait comes after both streams are drained, since a program blocked on a full pipe could
    // not exit.
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// A fresh folder under /tmp, removed with everything in it at the end of the scope.
struct TempFolder {
    std::string path;
    TempFolder() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it
        // fails, `path` stays empty and the destructor removes nothing.
        char tmpl[] = "/tmp/pemo-prog-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempFolder() {
        // With an error code to fill, remove_all reports trouble there and does not throw out of
        // the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Splits at line breaks and drops empty lines: "a\n\nb" gives "a" and "b". The loop goes one step
// past the end so that a last line without a break is kept too. Indexes therefore count non-empty
// lines.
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
        {{"--size", "16384x16384"}, "each side 64 to 4096 pixels"},
        {{"--headless", "--size", "4097x768"}, "each side 64 to 4096 pixels"},
        {{"--size", "1024x63"}, "each side 64 to 4096 pixels"},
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
        // Closing the descriptor lets the lock go, which the run further down depends on.
        close(fd);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("is in use by another pemo"), std::string::npos) << r.err;
        // A refused run must not have written anything into the folder it does not own.
        EXPECT_FALSE(std::filesystem::exists(dir + "/settings"));
    }
    // once it has ended the folder is free again
    RunResult again = runPemo({"--headless", "--seconds", "1", "--data", dir});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings"));

    std::ofstream(dir + "/file") << "not a folder";
    // Unlike a folder in use, an unusable one is just reported: the run goes on and ends with
    // status 0.
    RunResult file = runPemo({"--headless", "--seconds", "1", "--data", dir + "/file"});
    EXPECT_EQ(file.status, 0);
    EXPECT_NE(file.err.find("data folder " + dir + "/file is not a folder"), std::string::npos) << file.err;

    std::filesystem::create_directories(dir + "/d/settings");
    RunResult settings = runPemo({"--headless", "--seconds", "1", "--data", dir + "/d"});
    EXPECT_EQ(settings.status, 0);
    EXPECT_NE(settings.err.find("settings file " + dir + "/d/settings is a folder"), std::string::npos)
        << settings.err;
}

// A headless run without screenshots draws nothing at all; one with a screenshot draws every
// frame with GL. What the child would see and hear is the same in both, also the log of a
// picture missing from the pack (the waiter's idle movie's).
TEST(PemoProgram, AHeadlessRunThatDrawsNothingTracesWhatADrawingRunDoes) {
    TempFolder folder;
    const std::string pack = folder.path + "/pack";
    namespace fs = std::filesystem;
    const fs::path source = fs::absolute(GameHarness::defaultContentDir());
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(source)) {
        const fs::path to = fs::path(pack) / fs::relative(e.path(), source);
        if (e.is_directory()) fs::create_directories(to);
        else fs::create_symlink(e.path(), to);
    }
    const std::string missing = "lwf/index_cha/index_cha_breath.png";
    ASSERT_TRUE(fs::remove(pack + "/" + missing));
    const std::string script = folder.path + "/walk.txt";
    const std::string walk =
        "20 tap 676 332.8\n"     // the menu's door: the counter
        "27 tap 300 300\n"
        "29 tap 950 700\n"
        "31 key back\n"          // to the menu
        "36 tap 512 384\n"
        "38 drag 100 100 900 600 1\n";
    std::ofstream(script) << walk;
    std::ofstream(script + ".shot") << walk << "41.9 screenshot " << folder.path << "/shot.png\n";
    auto run = [&](const std::string& file, const std::string& data) {
        return runPemo({"--headless", "--seconds", "42", "--trace", "--data", folder.path + "/" + data, "--date",
                        "2026-03-04T09:00:00", "--lang", "en", "--seed", "3", "--content", pack, "--script", file});
    };
    RunResult plain = run(script, "a");
    RunResult drawn = run(script + ".shot", "b");
    ASSERT_EQ(plain.status, 0) << plain.err;
    if (drawn.err.find("drawing disabled") != std::string::npos) GTEST_SKIP() << "no GL here: " << drawn.err;
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_TRUE(std::filesystem::exists(folder.path + "/shot.png"));
    std::vector<std::string> a = lines(plain.out), b = lines(drawn.out);
    ASSERT_GE(find(a, " scene counter_main"), 0) << plain.out;
    EXPECT_GE(find(a, " scene index_page", find(a, " scene counter_main")), 0) << plain.out;
    EXPECT_GE(find(a, " log missing content: " + missing), 0) << plain.out;
    EXPECT_EQ(a, b);
}

TEST(PemoProgram, HeadlessTraceOfAFirstAndASecondLaunch) {
    TempFolder folder;
    const std::string dir = folder.path;
    // The fixed date makes the logged day predictable, and 12 seconds must be enough to pass the
    // logo and the intro and reach index_page.
    std::vector<std::string> args = {"--headless", "--seconds", "12", "--trace", "--data", dir,
                                      "--date", "2026-03-04T09:00:00", "--lang", "en"};
    RunResult r = runPemo(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto ls = lines(r.out);
    long android = find(ls, " android main ");
    long date = find(ls, " log ------------- 2026 3 4");
    long first = find(ls, " store set isSetting true");
    long menuIdx = find(ls, " store set menuIdx 1");
    // The search starts at the isSetting line, because a flush before it would say nothing about
    // that value being saved.
    long flush = find(ls, " store flush", first);
    long logo = find(ls, " scene logo");
    long intro = find(ls, " scene intro", logo);
    long menu = find(ls, " scene index_page", intro);
    // The checks below form a chain: android, isSetting, flush, date, logo. As the first index is
    // at least 0, a later line that is missing gives -1 and breaks the chain. menuIdx stands on
    // the smaller side of its comparison, so it needs its own check.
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

    // Same arguments and same folder: the values written at a first launch must not be written
    // again, while the language still is.
    RunResult again = runPemo(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("store set isSetting"), std::string::npos);
    EXPECT_EQ(again.out.find("store set menuIdx"), std::string::npos);
    EXPECT_NE(again.out.find("store set language 0"), std::string::npos);
}

// What a run cannot do is said on standard error, and the run goes on where it can.
TEST(PemoProgram, FailuresThatWouldBeSilentAreToldOnStandardError) {
    TempFolder folder;
    const std::string dir = folder.path;
    auto occurrences = [](const std::string& text, const std::string& needle) {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };

    // a data folder that cannot be written: told once, at the first failed save, and played on
    // (permissions stop a user, the backup's name taken by a folder stops root)
    const std::string locked = dir + "/locked";
    std::filesystem::create_directories(locked + "/settings.bak");
    chmod(locked.c_str(), 0555);
    RunResult unsaved = runPemo({"--headless", "--seconds", "12", "--trace", "--data", locked});
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(unsaved.status, 0) << unsaved.err;
    EXPECT_EQ(occurrences(unsaved.err, "settings cannot be saved"), 1) << unsaved.err;
    EXPECT_NE(unsaved.out.find(" scene intro"), std::string::npos);
    EXPECT_GE(occurrences(unsaved.out, " store flush"), 2);  // several saves, one message
    RunResult saved = runPemo({"--headless", "--seconds", "1", "--data", dir + "/fine"});
    EXPECT_EQ(saved.err.find("cannot be saved"), std::string::npos) << saved.err;

    // a content pack that is missing or empty: told at start, the run goes on
    std::filesystem::create_directories(dir + "/empty");
    const struct {
        std::string folder, message;
    } packs[] = {{dir + "/none", "content folder " + dir + "/none does not exist"},
                 {dir + "/empty", "content folder " + dir + "/empty is empty"}};
    for (const auto& p : packs) {
        RunResult r = runPemo({"--headless", "--seconds", "1", "--data", dir + "/d1", "--content", p.folder});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(p.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(saved.err.find("content folder"), std::string::npos) << saved.err;

    // an unknown language falls back to English, and says so; a known one says nothing
    RunResult klingon = runPemo({"--headless", "--seconds", "0", "--data", dir + "/d2", "--lang", "tlh"});
    EXPECT_EQ(klingon.status, 0);
    EXPECT_NE(klingon.err.find("unknown language tlh: the game falls back to English"), std::string::npos)
        << klingon.err;
    RunResult korean = runPemo({"--headless", "--seconds", "0", "--data", dir + "/d2", "--lang", "ko"});
    EXPECT_EQ(korean.err.find("unknown language"), std::string::npos) << korean.err;

    // a screenshot whose frame the run ended before (a quit at its time, or the end of
    // --seconds) is a failure, told; one of the frame just before the quit is written
    const std::string shots = dir + "/shots.txt";
    std::ofstream(shots) << "0 screenshot " << dir << "/first.png\n0 quit\n5 screenshot " << dir << "/late.png\n";
    RunResult early = runPemo({"--headless", "--data", dir + "/d3", "--script", shots});
    EXPECT_EQ(early.status, 1);
    for (const char* file : {"/first.png", "/late.png"}) {
        EXPECT_NE(early.err.find("screenshot " + dir + file + " not written: the run ended before its frame"),
                  std::string::npos)
            << early.err;
        EXPECT_FALSE(std::filesystem::exists(dir + file));
    }
    std::ofstream(shots) << "3 screenshot " << dir << "/late.png\n";
    RunResult cut = runPemo({"--headless", "--seconds", "1", "--data", dir + "/d3", "--script", shots});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("late.png not written: the run ended before its frame"), std::string::npos) << cut.err;
    std::ofstream(shots) << "0 screenshot " << dir << "/first.png\n0.01 quit\n";
    RunResult first = runPemo({"--headless", "--data", dir + "/d3", "--script", shots});
    if (first.err.find("drawing disabled") == std::string::npos) {
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_TRUE(std::filesystem::exists(dir + "/first.png"));
    }

    // a refused size names the sides it takes
    for (const char* size : {"10x10", "800x99999", "800"}) {
        RunResult r = runPemo({"--headless", "--size", size});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("each side 64 to 4096 pixels"), std::string::npos) << size << ": " << r.err;
    }
}

// --help tells what each option of the usage lines does, one line each.
TEST(PemoProgram, HelpDescribesEveryOption) {
    RunResult r = runPemo({"--help"});
    EXPECT_EQ(r.status, 0);
    const std::string usage = usageText();
    std::vector<std::string> options;
    for (size_t at = usage.find("[--"); at != std::string::npos; at = usage.find("[--", at + 1))
        options.push_back(usage.substr(at + 1, usage.find_first_of(" ]", at + 1) - at - 1));
    ASSERT_GE(options.size(), 12u);
    for (const std::string& o : options) {
        const size_t at = r.out.find("\n  " + o);
        ASSERT_NE(at, std::string::npos) << o << "\n" << r.out;
        const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        EXPECT_GT(line.size(), o.size() + 24) << "no description: " << line;
    }
}

TEST(PemoProgramOptions, TheDataFolderIsAlwaysAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    const struct {
        std::string given, absolute;
    } cases[] = {{"/var/pemo", "/var/pemo"}, {"data", here + "/data"}, {"./data/x", here + "/data/x"},
                 {".", here}, {"../up", here + "/../up"}};
    for (const auto& c : cases) {
        Options o;
        o.dataDir = c.given;
        EXPECT_EQ(dataFolder(o), c.absolute) << c.given;
    }
}

// The same script, seed, date and options give the same trace, run after run and with or
// without a screenshot step; the date runs with game time, so the photo is named after the
// game time of the press, however fast the frames went.
TEST(PemoProgram, AScriptedWalkToTheCakePhotoReplaysAlikeWithOrWithoutAScreenshot) {
    TempFolder folder;
    const std::string dir = folder.path, data = dir + "/data";
    // menu, its door (where it stands once the page has slid in), the counter's cake
    // display, the intro, Go, and 5 s later the camera
    const std::string walk = "11.6 tap 676 -767\n16.2 tap 912 329\n18.8 tap 512 384\n21.5 tap 974 718\n"
                             "26.5 tap 974 718\n";
    auto run = [&](const std::string& script) {
        std::filesystem::remove_all(data);  // each run on a fresh folder: the photo's name is free
        std::ofstream(dir + "/walk.txt", std::ios::trunc) << script;
        return runPemo({"--headless", "--seconds", "28", "--trace", "--data", data, "--date", "2026-03-05T09:07:03",
                        "--seed", "3", "--lang", "en", "--script", dir + "/walk.txt"});
    };
    const RunResult first = run(walk);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto ls = lines(first.out);
    ASSERT_GE(find(ls, " scene game4_complete"), 0) << first.out;
    // 09:07:03 and 26.5 s of frames
    const long saved = find(ls, " bridge savegallery (Ljava/lang/String;)V " + data + "/files/vorlin_02026359729.png");
    EXPECT_GE(saved, 0) << first.out;
    EXPECT_TRUE(std::filesystem::exists(data + "/files/vorlin_02026359729.png"));

    const RunResult again = run(walk);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);

    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no EGL here: no screenshot";
    const RunResult shot = run("20 screenshot " + dir + "/shot.png\n" + walk);
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/shot.png"));
    EXPECT_EQ(shot.out, first.out);
}
