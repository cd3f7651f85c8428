// The workstation from its start to the login window, as scripts/run starts it: the real program
// on the per-user workstation folder with the demo database, the card reader stand-in beside it,
// on the offscreen platform and, where Xvfb is installed, on a real X display (the xcb platform, as a
// cashier's desktop starts it). HIS_EXIT_AT_FIRST_WINDOW makes the program name its first window on
// stderr, once the display has exposed it, and end; the time counted is from the launch to that
// line. The first start of a folder (the demo database built and filled) is counted apart from the
// starts after it.
// Run with scripts/bench; the target is under 300 ms from the second start on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Start {
    double ms = 0;
    std::string window;
};

// Launches the program with the environment already set and reads stderr to the probe's line.
Start launch()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = HIS_WORKSTATION;
    char* argv[] = {program, nullptr};
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    Start start;
    const std::string marker = "first window shown: ";
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        const auto at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            start.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            start.window = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
            break;
        }
    }
    // The rest of stderr is drained so the program never blocks on a full pipe while ending.
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (start.window.empty()) {
        std::fprintf(stderr, "the program showed no window (exit status %d):\n%s\n", status, text.c_str());
        std::exit(1);
    }
    if (start.window != "frmLogin") {
        std::fprintf(stderr, "the first window was %s, not the login window\n", start.window.c_str());
        std::exit(1);
    }
    return start;
}

// A fresh per-user data folder: the program makes its workstation folder there, as on a new machine.
struct UserData {
    QTemporaryDir dir;

    UserData()
    {
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        // What scripts/run puts beside the program's files.
        const QString folder = dir.filePath(QStringLiteral("his-outpatient"));
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(HIS_CARD_LIB), folder + QStringLiteral("/libICK_DLL.so"));
        QFile ini(folder + QStringLiteral("/ICK_DLL.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[PORT1]\r\nCard=1\r\nKind=SLE4442\r\nCardNo=YG1001\r\n");
    }
};

// A virtual X display of its own for the xcb figures, stopped at the end.
struct VirtualDisplay {
    pid_t pid = 0;
    std::string name;

    bool start()
    {
        for (int n = 90; n < 110 && name.empty(); ++n) {
            char socket[64], lock[64], d[16];
            std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            std::snprintf(d, sizeof d, ":%d", n);
            if (access(socket, F_OK) == 0 || access(lock, F_OK) == 0)
                continue;
            char program[] = "Xvfb";
            char screen[] = "-screen", geometry[] = "0", size[] = "1280x1024x24", nolisten[] = "-nolisten", tcp[] = "tcp";
            char* argv[] = {program, d, screen, geometry, size, nolisten, tcp, nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0)
                return false;
            for (int i = 0; i < 100 && access(socket, F_OK) != 0; ++i)
                usleep(50000);
            if (access(socket, F_OK) != 0)
                return false;
            name = d;
        }
        return !name.empty();
    }
    ~VirtualDisplay()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

VirtualDisplay* g_display = nullptr;

// The platform the program starts on: offscreen, or xcb on the virtual display.
void usePlatform(bool x)
{
    if (x) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", g_display->name.c_str());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void BM_FirstStart(benchmark::State& state)
{
    usePlatform(state.range(0) != 0);
    for (auto _ : state) {
        UserData data;
        state.SetIterationTime(launch().ms / 1000.0);
    }
}

void BM_Start(benchmark::State& state)
{
    usePlatform(state.range(0) != 0);
    UserData data;
    launch();
    for (auto _ : state)
        state.SetIterationTime(launch().ms / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("HIS_EXIT_AT_FIRST_WINDOW", "1");
    benchmark::Initialize(&argc, argv);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    VirtualDisplay display;
    g_display = &display;
    const bool x = display.start();
    if (!x)
        std::puts("Xvfb not found or not started: the xcb figures are skipped");
    for (int onX = 0; onX <= (x ? 1 : 0); ++onX) {
        const std::string platform = onX ? "/xvfb" : "/offscreen";
        benchmark::RegisterBenchmark(("start/first-on-new-folder" + platform).c_str(), BM_FirstStart)
            ->Arg(onX)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("start/to-login-window" + platform).c_str(), BM_Start)
            ->Arg(onX)->Iterations(10)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
