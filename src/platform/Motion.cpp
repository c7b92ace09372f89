/*
 * Answers from one environment variable, where "1" and even "false" give true.
 */
#include "platform/Motion.h"

#include "platform/Env.h"

bool Motion::reduceMotion() {
    const auto value = Env::nonEmpty("ZENTREL_REDUCE_MOTION");
    return value && *value != QLatin1String("0");
}
