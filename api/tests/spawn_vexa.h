#pragma once
// Starts the real `vexa` program (VEXA_PROGRAM) in a folder, for the tests that compare with it
// or kill it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa::api {

// `vexa ARGS` in `folder`, standard output to `out` and standard error to `err` (paths relative
// to the folder, or /dev/null); the child's id, -1 when it cannot start.
inline pid_t spawn_vexa(const std::filesystem::path& folder, std::vector<std::string> args, const char* out,
                        const char* err = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), VEXA_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VEXA_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

}  // namespace vexa::api
