// The program people run, started as a child process: the random-input soak's rate and
// peak memory, headless time on the main menu with nothing drawn, and the time from the
// start to the first frame drawn with GL. Each measures the whole program (start-up and
// dynamic loading included): its processes' CPU time and the peak memory of the largest.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The game built next to this program (tools/bench.sh builds both).
std::string programPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path() / "pemo").string();
}

// VmHWM of a running process, in kilobytes (0 when it cannot be read).
long highWaterKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> kb;
            return kb;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

// The largest VmHWM of a process and its descendants (the soak's workers are children).
long treeHighWaterKb(pid_t pid) {
    long kb = highWaterKb(pid);
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;) kb = std::max(kb, treeHighWaterKb(child));
    }
    return kb;
}

struct Run {
    bool ok = false;
    double cpuSeconds = 0, wallSeconds = 0, peakMb = 0;
    std::string why;
};

// Runs the game with `args` and a fresh settings folder, its output thrown away.
Run runProgram(std::vector<std::string> args) {
    Run r;
    const std::string exe = programPath();
    if (exe.empty() || access(exe.c_str(), X_OK) != 0) {
        r.why = "the game is not built next to pemo_bench (tools/bench.sh builds it)";
        return r;
    }
    char folder[] = "/tmp/pemo-bench-run-XXXXXX";
    if (!mkdtemp(folder)) {
        r.why = "no temporary folder";
        return r;
    }
    args.insert(args.begin(), {exe, "--data", folder});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, exe.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    rusage use{};
    // The peak of the largest process, from their own memory maps: the child's ru_maxrss
    // starts from this process's (the spawn shares our map until the exec).
    long peakKb = 0;
    pid_t done = 0;
    while (err == 0 && (done = wait4(pid, &status, WNOHANG, &use)) == 0) {
        peakKb = std::max(peakKb, treeHighWaterKb(pid));
        usleep(5000);
    }
    if (err == 0 && done == pid) {
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.cpuSeconds = double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) * 1e-6 +
                       double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) * 1e-6;
        r.peakMb = double(peakKb) / 1024.0;
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!r.ok) r.why = "the game failed (status " + std::to_string(status) + ")";
    } else {
        r.why = "the game did not start";
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return r;
}

// The soak of the README's figures: seed 6, one worker, a fixed date.
void BM_ProgramSoak(benchmark::State& state) {
    const int events = int(state.range(0));
    Run r;
    for (auto _ : state) {
        r = runProgram({"--headless", "--monkey", std::to_string(events), "--seed", "6", "--workers", "1", "--date",
                        "2027-01-04T10:00:00"});
        if (!r.ok) {
            state.SkipWithError(r.why.c_str());
            return;
        }
        state.SetIterationTime(r.wallSeconds);
    }
    state.counters["events_per_cpu_s"] = events / r.cpuSeconds;
    state.counters["events_per_s"] = events / r.wallSeconds;
    state.counters["cpu_s"] = r.cpuSeconds;
    state.counters["peak_mb"] = r.peakMb;
}

// Game seconds on the main menu per second of CPU, nothing drawn: a run of `seconds` more
// than one that reaches the menu and settles there (the logo and the intro take 10 s).
void BM_ProgramMainMenu(benchmark::State& state) {
    const int seconds = int(state.range(0));
    constexpr int kOnTheMenu = 60;
    Run base, run;
    for (auto _ : state) {
        base = runProgram({"--headless", "--seconds", std::to_string(kOnTheMenu)});
        run = runProgram({"--headless", "--seconds", std::to_string(kOnTheMenu + seconds)});
        if (!base.ok || !run.ok) {
            state.SkipWithError((base.ok ? run.why : base.why).c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
    }
    const double beyond = run.cpuSeconds - base.cpuSeconds;
    state.counters["to_the_menu_cpu_s"] = base.cpuSeconds;
    state.counters["menu_cpu_s"] = beyond;
    state.counters["times_real_time"] = beyond > 0 ? seconds / beyond : 0;
}

// From the start to the first frame drawn with GL: a script that takes a screenshot at
// 0 s and quits after that frame, timed to the program's end (its tear-down too).
void BM_ProgramFirstFrame(benchmark::State& state) {
    char folder[] = "/tmp/pemo-bench-shot-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string script = std::string(folder) + "/first.txt";
    std::ofstream(script) << "0 screenshot " << folder << "/first.png\n0.01 quit\n";
    Run r;
    for (auto _ : state) {
        r = runProgram({"--headless", "--script", script});
        if (!r.ok) break;
        state.SetIterationTime(r.wallSeconds);
    }
    std::error_code ec;
    const bool shot = fs::exists(std::string(folder) + "/first.png", ec);
    fs::remove_all(folder, ec);
    if (!r.ok || !shot) {
        state.SkipWithError(r.ok ? "no screenshot" : r.why.c_str());
        return;
    }
    state.counters["wall_ms"] = r.wallSeconds * 1e3;
    state.counters["cpu_ms"] = r.cpuSeconds * 1e3;
}

}  // namespace

BENCHMARK(BM_ProgramSoak)->ArgNames({"events"})->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgramMainMenu)->ArgNames({"seconds"})->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
