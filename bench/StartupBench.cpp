// Start-up time of the whole program: from the launch of the process until
// its first window is exposed on the X server (the Expose event, the moment
// the window can be drawn), beside the same for the bare Qt Widgets window
// of StartupBare.cpp with the same number of controls built the same way.
// Run it under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" build/bench/startup_bench
//
// The driver watches the root window for new top-level windows (there is
// no window manager, so the program's windows are children of the root),
// asks each for its Expose events as it is created, and stops the clock at
// the first one; then it kills the process. StartupRatio runs the two
// programs in alternation, so that drift of the machine hits both alike,
// and reports the median of each and the ratio of the medians, the figure
// the program should keep within 1.3.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class TDisplay {
public:
    TDisplay() : display_(XOpenDisplay(nullptr))
    {
        if (display_)
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~TDisplay()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_;
};

// Seconds from the launch of `program` until its first window is exposed.
double SecondsToFirstExpose(Display* display, const char* program)
{
    // Forget whatever the previous run left behind.
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }

    // The programs' own messages (Qt's warnings) would only clutter the table.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char* const argv[] = {const_cast<char*>(program), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + program);

    double seconds = -1;
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    while (seconds < 0 && Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, 100);
            if (!XPending(display))
                continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XSelectInput(display, event.xcreatewindow.window, ExposureMask | StructureNotifyMask);
            // Mapped before we asked: the Expose went by, take the map as the moment.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes) &&
                attributes.map_state == IsViewable)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        } else if (event.type == Expose) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (seconds < 0)
        throw std::runtime_error(std::string(program) + " showed no window within 30 s");
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RunOne(benchmark::State& state, const char* program)
{
    TDisplay display;
    if (!display.get()) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    SecondsToFirstExpose(display.get(), program);  // warm the caches once
    for (auto _ : state)
        state.SetIterationTime(SecondsToFirstExpose(display.get(), program));
}

void StartBareWindow(benchmark::State& state) { RunOne(state, COMBLINE_BARE_WINDOW); }
void StartProgram(benchmark::State& state) { RunOne(state, COMBLINE_PROGRAM); }

void StartupRatio(benchmark::State& state)
{
    TDisplay display;
    if (!display.get()) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    SecondsToFirstExpose(display.get(), COMBLINE_BARE_WINDOW);
    SecondsToFirstExpose(display.get(), COMBLINE_PROGRAM);
    std::vector<double> bare, program;
    bool programFirst = false;
    for (auto _ : state) {
        if (programFirst)
            program.push_back(SecondsToFirstExpose(display.get(), COMBLINE_PROGRAM));
        bare.push_back(SecondsToFirstExpose(display.get(), COMBLINE_BARE_WINDOW));
        if (!programFirst)
            program.push_back(SecondsToFirstExpose(display.get(), COMBLINE_PROGRAM));
        programFirst = !programFirst;
        state.SetIterationTime(program.back());
    }
    const double bareMedian = Median(bare);
    const double programMedian = Median(program);
    state.counters["bare_ms"] = bareMedian * 1000;
    state.counters["program_ms"] = programMedian * 1000;
    state.counters["ratio"] = programMedian / bareMedian;
    state.counters["ratio_max"] = 1.3;
}

}  // namespace

BENCHMARK(StartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartupRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
