/*
 * Runs the current test again in a child process and follows it through a pipe on the child's
 * standard output. untilPoint() starts the child, collects output until the line from reach()
 * arrives, sends the signal and reaps the child. In the child, childRole() tells the test which
 * part to play.
 */
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildRun {
namespace {
// Applied twice, to reaching the point and then to ending.
constexpr int kWaitMs = 120000;

// Reads what `fd` has within `ms`, appending it; false once it is closed.
bool readSome(int fd, QByteArray& out, int ms) {
    // A timeout or an interrupted call returns true, since the pipe may still deliver.
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, n);
    return n > 0 || (n < 0 && errno == EINTR);
}
}  // namespace

Ended untilPoint(const QString& role, const QByteArray& point, int signal) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Prepared before the fork, so the child has little to do before execv(); argv points into
    // these buffers.
    QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray filter = QByteArray("--gtest_filter=") + test->test_suite_name() + '.' + test->name();
    char* const argv[] = {self.data(), filter.data(), nullptr};
    int pipe[2];
    // Both ends close on exec, but the dup2() copy on standard output does not, so the pipe ends
    // with the child.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const QByteArray value = role.toUtf8();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::setenv(roleVariable, value.constData(), 1);
        ::execv(self.constData(), argv);
        ::_exit(127);
    }
    ::close(pipe[1]);
    Ended result;
    if (child < 0) {
        ::close(pipe[0]);
        return result;
    }
    const QByteArray line = point + '\n';
    bool open = true;
    for (QDeadlineTimer deadline(kWaitMs); open && !result.out.contains(line) && !deadline.hasExpired();)
        open = readSome(pipe[0], result.out, 100);
    result.reached = result.out.contains(line);
    if (result.reached && signal) ::kill(child, signal);
    int status = 0;
    for (QDeadlineTimer deadline(kWaitMs); !result.ended && !deadline.hasExpired();) {
        // Reading goes on here because a child blocked on a full pipe could not end.
        if (open) open = readSome(pipe[0], result.out, 50);
        else ::usleep(20000);
        result.ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    // `ended` stays false here, while the status read below reports SIGKILL.
    if (!result.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // What it printed last.
    for (pollfd ready{pipe[0], POLLIN, 0}; open && ::poll(&ready, 1, 0) > 0;) open = readSome(pipe[0], result.out, 0);
    ::close(pipe[0]);
    result.signalled = WIFSIGNALED(status);
    result.code = result.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return result;
}

std::optional<QString> childRole() {
    const char* role = std::getenv(roleVariable);
    if (!role || !*role) return std::nullopt;
    return QString::fromUtf8(role);
}

void reach(const QByteArray& point) {
    std::fputs((point + '\n').constData(), stdout);
    // Output to a pipe is buffered, so without the flush the parent would not see the line in
    // time.
    std::fflush(stdout);
}

void waitToBeKilled() {
    // pause() returns after a handled signal, hence the loop.
    for (;;) ::pause();
}

}  // namespace ChildRun
