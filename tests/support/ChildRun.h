#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// A test that needs a process killed at a moment of its choosing runs this test program once
// more as a child, for itself alone: the child plays `role` (its test reads childRole()), and
// says when it has reached the moment by printing the point's name on a line of its own.
// The child shares the parent's private home folder.
namespace ChildRun {

// The environment variable that gives a child its role; the test program's entry keeps the
// parent's home for a process that has one.
inline constexpr const char* roleVariable = "ZT_CHILD_ROLE";

struct Ended {
    bool reached = false;   // the point's line came
    bool ended = false;     // and the child ended (by itself or by the signal) within the time
    bool signalled = false; // it ended by a signal rather than exiting
    int code = -1;          // its exit status, or the signal's number
    QByteArray out;         // everything it printed on its standard output
};

// Runs the current test as a child playing `role`, waits up to 120 s for it to print `point`,
// sends it `signal` (none when 0) and waits up to 120 s more for it to end; a child still
// running then is killed.
Ended untilPoint(const QString& role, const QByteArray& point, int signal);

// In a child, the role it plays; none in the parent.
std::optional<QString> childRole();

// In a child: prints `point` on a line of its own, at once.
void reach(const QByteArray& point);

// In a child: waits for the signal that ends it.
[[noreturn]] void waitToBeKilled();

}  // namespace ChildRun
