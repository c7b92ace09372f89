#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <string>

// Before every test, puts the process back as the test program started it, so a test passes
// in any order and in one process with the others: the background work of the test before has
// ended, the environment is as it was, the settings store holds nothing (its file and its
// memory), the private home folder is empty (the support and export folders with it), the
// services the program keeps for its whole run are the default ones again, and the pointer is
// where no test puts it.
class FreshState : public ::testing::EmptyTestEventListener {
public:
    // Takes the environment as it stands as the one to restore; `home` is the private home.
    explicit FreshState(QString home);
    void OnTestStart(const ::testing::TestInfo&) override;

private:
    void restoreEnvironment() const;

    QString home_;
    std::map<std::string, std::string> environment_;
};
