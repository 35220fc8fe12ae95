// SPDX-License-Identifier: GPL-3.0-or-later
// Times commands as whole processes, as the shell or desktop that starts them sees them: from
// just before the process is spawned until its parent has reaped it, nothing else inside the
// interval. The commands run in turn, RUNS times each after one untimed run each (so that every
// command finds the files in the page cache and none runs always first), their output thrown
// away. Prints each command's median in milliseconds on one line, in the order given.
// Usage: process_timer RUNS -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

// The commands between the "--" separators.
std::vector<std::vector<char *>> commandsOf(int argc, char **argv)
{
    std::vector<std::vector<char *>> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            commands.emplace_back();
        else if (!commands.empty())
            commands.back().push_back(argv[i]);
    }
    for (auto &command : commands)
        command.push_back(nullptr);
    return commands;
}

// One run of `command`, its output to /dev/null: the milliseconds from the spawn to the reaping,
// or a negative number when it could not be started or failed.
double timedRun(std::vector<char *> &command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = 0;
    const auto start = Clock::now();
    const bool started = posix_spawnp(&child, command[0], &actions, nullptr, command.data(), environ) == 0;
    const bool reaped = started && waitpid(child, &status, 0) == child;
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    std::vector<std::vector<char *>> commands = commandsOf(argc, argv);
    const bool complete = !commands.empty()
        && std::none_of(commands.begin(), commands.end(), [](const auto &command) { return command.size() < 2; });
    if (runs < 1 || !complete) {
        std::fprintf(stderr, "usage: %s RUNS -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<double>> times(commands.size());
    for (int run = -1; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const double ms = timedRun(commands[i]);
            if (ms < 0) {
                std::fprintf(stderr, "process_timer: %s could not be run or failed\n", commands[i][0]);
                return 1;
            }
            if (run >= 0)
                times[i].push_back(ms);
        }
    }
    for (size_t i = 0; i < commands.size(); ++i)
        std::printf("%s%.2f", i ? " " : "", median(times[i]));
    std::printf("\n");
    return 0;
}
