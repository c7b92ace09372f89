// The welcome's car model reader over a glTF binary file.
#include "FuzzFiles.h"
#include "screens/GLB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GLB::parse(bytesOf(data, size));
    return 0;
}
