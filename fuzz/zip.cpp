// The zip import: one pass of libarchive with our checks and limits, into a scratch library.
#include "FuzzFiles.h"
#include "core/ZipUnpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString library = scratch() + QStringLiteral("/Library");
    ZipUnpack::Limits limits;
    limits.slack = 1 << 20;
    limits.keepFree = 0;
    const MemoryFile archive(data, size);
    ZipUnpack(library, limits).run(archive.path());
    clear(library);
    return 0;
}
