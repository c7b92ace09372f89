// The SEI unit's record taken out and decoded, and any bytes decoded as a record.
#include "FuzzFiles.h"
#include "core/Telemetry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto record = Telemetry::payload(bytes)) Telemetry::decode(*record);
    Telemetry::decode(bytes);
    return 0;
}
