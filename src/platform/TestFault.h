#pragma once
#include <functional>

// Tests only: the error a test wants one step of writing or reading a file to fail with, as a
// full disk or a refused open would. The steps are named by the code that asks.
namespace TestFault {

// Zero, or the error number `step` is to fail with; errno is then set to it.
int at(const char* step);
// `fault` is asked before each step; null restores real I/O.
void set(std::function<int(const char* step)> fault);

}  // namespace TestFault
