/*
 * Runs Xvfb as a child process for as long as the object lives. `start` gives the child one end of
 * a pipe, blocks until the display number comes back through it and only then makes the object;
 * the destructor ends the child and reaps it.
 */
#include "support/XServer.h"

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

std::unique_ptr<XServer> XServer::start(QSize screen) {
    int channel[2];
    if (pipe(channel) != 0) return nullptr;
    // Xvfb writes the display number it took to descriptor 3 once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 3);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const std::string geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toStdString();
    // The 3 after `-displayfd` is the descriptor set up by the dup2 action above; the two must
    // change together.
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> args;
    // The pointers reach into the strings of `argv`, which must stay untouched until the spawn.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read below: while it is open, an Xvfb that exits
    // without writing would leave the loop waiting forever.
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return nullptr;
    }
    std::string number;
    char c = 0;
    while (read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<XServer>(new XServer(pid, QStringLiteral(":") + QString::fromStdString(number)));
}

XServer::~XServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
