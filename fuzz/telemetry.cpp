// The driving-data reader over a whole camera file: box walk, NAL walk, SEI records, trend.
#include "FuzzFiles.h"
#include "core/Telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (const auto reading = Telemetry::read(file.path())) Telemetry::json(reading->frames, reading->samples);
    return 0;
}
