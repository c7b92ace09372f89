#include "support/FreshState.h"

#include "core/Core.h"
#include "platform/Cloud.h"
#include "platform/Defaults.h"
#include "platform/Geocoder.h"
#include "platform/Queue.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <unistd.h>

extern char** environ;

namespace {
std::map<std::string, std::string> environmentNow() {
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) vars.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return vars;
}

void emptyFolder(const QString& path) {
    QDir folder(path);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
        else folder.remove(entry.fileName());
    }
}

// Leaves the pointer as a test leaves it, over a window that has gone, but where no test puts
// it: so a test's first move to where the test before left the pointer is a move (a move to
// where the pointer is does nothing).
void movePointerAway() {
    QWindow away;
    away.setGeometry(-5000, -5000, 20, 20);
    away.show();
    QTest::mouseMove(&away, QPoint(10, 10));
}
}  // namespace

FreshState::FreshState(QString home) : home_(std::move(home)), environment_(environmentNow()) {}

void FreshState::restoreEnvironment() const {
    for (const auto& [name, value] : environmentNow())
        if (!environment_.contains(name)) unsetenv(name.c_str());
    for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
}

void FreshState::OnTestStart(const ::testing::TestInfo&) {
    Queue::drain();  // nothing of the test before still writes or reads what is reset below
    restoreEnvironment();
    Cloud::install(nullptr);
    Geocoder::setFactory({});
    Geocoder::setClock({});
    Defaults::standard().clear();
    Defaults::standard().flush();  // before the folder it writes into is emptied
    emptyFolder(home_);
    // The export folder as a fresh run reads it from the settings file it no longer has.
    Core::shared().setOutDir(Core::shared().defaultOut());
    movePointerAway();
}
