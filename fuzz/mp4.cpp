// The MP4 probe: the sample-table check, then FFmpeg's open and the measurements taken from it.
#include "FuzzFiles.h"
#include "media/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    Asset::load(file.path());
    return 0;
}
