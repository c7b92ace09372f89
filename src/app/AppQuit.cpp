/*
 * Parents the signal handler to the application and connects the quit signal to stopping exports.
 */
#include "app/AppQuit.h"

#include "core/Core.h"
#include "platform/QuitSignals.h"

#include <QCoreApplication>

void AppQuit::prepare(QCoreApplication& application) {
    new QuitSignals(&application);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { Core::shared().stopExports(); });
}
