#pragma once
#include <QSize>
#include <QWidget>
#include <memory>

// A shown top-level window painted in the theme's background, for hosting the views under test.
std::unique_ptr<QWidget> hostWindow(QSize size);
