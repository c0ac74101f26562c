// The main program's start: from the process's start to its frame painted after the first
// refresh, on the default simulated machine with its services. Each run paints the frame into its
// picture file and closes; the time is taken when the picture is there, the shut-down is not timed.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Two levels up from the running binary, then bin: /build/bench/startup_bench gives /build/bin.
fs::path programDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin"; }

// The argument pointers lead into the strings of args, which live until posix_spawn has returned.
// The program is not searched for in PATH, so the first argument must be a path. The child
// inherits the environment, and with it the variables set in this process.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Answers the exit code, -1 when the process was not started or could not be waited for, and -2
// when it did not exit normally; 0 is therefore the only success.
int finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

int run(std::vector<std::string> args) { return finish(spawn(std::move(args))); }

fs::path g_root;

void StartToFramePainted(benchmark::State& state) {
    const std::string program = (g_root / "program" / "Veradyn").string();
    const std::string pictures = (g_root / "pictures").string();
    ::setenv("VERADYN_PICTURES", pictures.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path picture = fs::path(pictures) / "frame.png";
    for (auto _ : state) {
        std::error_code ignored;
        // A picture left from the previous run would end the wait below at once.
        fs::remove(picture, ignored);
        const auto begin = std::chrono::steady_clock::now();
        const pid_t pid = spawn({program, "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}"});
        while (pid > 0 && !fs::exists(picture) && waitpid(pid, nullptr, WNOHANG) == 0) ::usleep(200);
        // The wait looks every 200 microseconds or so, which limits how exact this time can be.
        const auto painted = std::chrono::steady_clock::now();
        // Also waits for the shut-down, so that the next run does not overlap with this one.
        if (finish(pid) != 0 || !fs::exists(picture)) {
            state.SkipWithError("Veradyn failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(painted - begin).count());
    }
}
// With manual time only the value given to SetIterationTime counts, which leaves the removal and
// the shut-down out of the result.
BENCHMARK(StartToFramePainted)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = programDir();
    std::string pattern = (fs::temp_directory_path() / "vdstartbench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    // Must be set before the benchmarks run, since they build their paths from it.
    g_root = pattern;
    ::setenv("VERADYN_MACHINE", (g_root / "machine").c_str(), 1);
    const std::string vdsim = (bin / "vdsim").string();
    // The order matters: the machine is made first, then its control mode and services are set.
    // The first failure skips the rest.
    if (run({vdsim, "init", (g_root / "machine").string()}) != 0 || run({vdsim, "control-mode", "1"}) != 0 ||
        run({vdsim, "start-service", "WZCSVC"}) != 0 || run({vdsim, "start-service", "XVERADYN"}) != 0) {
        std::fprintf(stderr, "startup_bench: the simulated machine could not be made\n");
        return 1;
    }
    // A program folder of its own, so that the run's window settings and log stay apart.
    fs::create_directory(g_root / "program");
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        // The log and the settings are left out, because a link would let the run write to those
        // in bin. The program is left out because it is copied below.
        if (name == "Veradyn" || name == "Log" || name == "Veradyn.ini") continue;
        fs::create_symlink(entry.path(), g_root / "program" / name);
    }
    // A real copy, so that the path of the running program resolves to this folder and not to bin.
    fs::copy_file(bin / "Veradyn", g_root / "program" / "Veradyn");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The services are stopped in reverse order, while their machine folder still exists.
    run({vdsim, "stop-service", "XVERADYN"});
    run({vdsim, "stop-service", "WZCSVC"});
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}
