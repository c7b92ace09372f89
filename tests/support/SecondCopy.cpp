/*
 * Runs this test program again as a child process and talks to it over its standard input and
 * output. A role in the child's environment marks it as the serving side. ask() writes a request
 * and reads until a line carries the answer prefix, while serve() loops in the child until told to
 * quit.
 */
#include "support/SecondCopy.h"

#include "support/ChildRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <iostream>
#include <string>

namespace {
// Answers are told from the test program's own output by this start.
const QByteArray kAnswer = "second-copy> ";
const QString kRole = QStringLiteral("second copy");
}  // namespace

SecondCopy::SecondCopy(const QString& child) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildRun::roleVariable), kRole);
    process_.setProcessEnvironment(env);
    // The child's errors go straight to this program's, leaving standard output for the answers.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + child});
    process_.waitForStarted();
}

SecondCopy::~SecondCopy() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) process_.kill();
    process_.waitForFinished();
}

QString SecondCopy::ask(const QString& request) {
    process_.write(request.toUtf8() + '\n');
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            // Lines without the prefix, such as the test framework's own, are dropped.
            if (line.startsWith(kAnswer)) return QString::fromUtf8(line.mid(kAnswer.size()));
        }
        if (process_.state() == QProcess::NotRunning) break;
        process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return QStringLiteral("(no answer)");
}

bool SecondCopy::isSecondCopy() { return ChildRun::childRole() == kRole; }

void SecondCopy::serve(const std::function<QString(const QStringList& words)>& answer) {
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("quit")) break;
        // std::endl flushes; an answer left in the buffer would keep ask() waiting. The answer
        // must be a single line, as ask() takes only the first.
        std::cout << kAnswer.constData() << answer(words).toStdString() << std::endl;
    }
}
