#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// A second copy of the program for tests of two copies at once: this test program run again
// for one test, `child` ("Suite.Name"), which serves requests, one line each way. It is a child
// of ChildRun's kind, so it shares this copy's home, settings and support folders, as a second
// copy on the same account does.
class SecondCopy {
public:
    explicit SecondCopy(const QString& child);
    // Asks it to quit and waits for it.
    ~SecondCopy();
    SecondCopy(const SecondCopy&) = delete;
    SecondCopy& operator=(const SecondCopy&) = delete;

    // Sends one request; the child's answer, or "(no answer)" when it did not give one within
    // a minute.
    QString ask(const QString& request);

    // In the child test: whether this process is a second copy (else the test has nothing to do).
    static bool isSecondCopy();
    // In the child test: answers every request, split into words, with `answer` until "quit"
    // or the end of the input.
    static void serve(const std::function<QString(const QStringList& words)>& answer);

private:
    QProcess process_;
};
