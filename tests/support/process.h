// Other processes of a test: a program started with its arguments, or a
// function run in a forked child, and the wait for either.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

struct ProcessOptions {
    // Standard input: the file of that name when given, else the test's own.
    std::string standardInput;
    // Standard output: a file made afresh when the name is given, else the
    // descriptor outputPipe when it is not -1, else the test's own.
    std::string standardOutput;
    int outputPipe = -1;
    // Entries placed before the inherited environment.
    std::vector<std::string> environment;
};

// Starts the program argv[0] with the arguments argv; -1 when it cannot be
// started.
inline pid_t StartProcess(std::vector<std::string> argv, ProcessOptions options = ProcessOptions())
{
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<char*> env;
    for (std::string& entry : options.environment)
        env.push_back(entry.data());
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.standardInput.empty())
        posix_spawn_file_actions_addopen(&actions, 0, options.standardInput.c_str(), O_RDONLY, 0);
    if (!options.standardOutput.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, options.standardOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (options.outputPipe != -1) {
        posix_spawn_file_actions_adddup2(&actions, options.outputPipe, 1);
        posix_spawn_file_actions_addclose(&actions, options.outputPipe);
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Called first in a child: the child is killed when the test process that
// started it (parent) dies, so that no child outlives a failed test and
// keeps CTest waiting on its output. Call it again after a change of user,
// which clears the setting.
inline void DieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

// Runs body in a forked child, which exits with what body returns at once,
// without the parent's exit handlers; -1 when the fork fails.
template <class Body>
pid_t StartChild(Body body)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        DieWithParent(parent);
        _exit(body());
    }
    return pid;
}

// The exit code of the process; -1 when it cannot be waited for or did not
// exit normally.
inline int WaitForExit(pid_t pid)
{
    int status = 0;
    if (pid <= 0)
        return -1;
    pid_t waited;
    do
        waited = waitpid(pid, &status, 0);
    while (waited == -1 && errno == EINTR);
    if (waited != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ProgramOutput {
    int exitCode;        // as WaitForExit gives it
    std::string output;  // everything written to standard output
};

// Runs the program argv[0] with the arguments argv to its end and collects
// its standard output.
inline ProgramOutput RunForOutput(std::vector<std::string> argv)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {-1, std::string()};
    ProcessOptions options;
    options.outputPipe = ends[1];
    const pid_t pid = StartProcess(std::move(argv), options);
    close(ends[1]);
    ProgramOutput run{-1, std::string()};
    char buffer[4096];
    for (ssize_t n; pid != -1 && (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    run.exitCode = WaitForExit(pid);
    return run;
}
