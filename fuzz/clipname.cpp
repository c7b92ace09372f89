// The clip-name fast test against the pattern: any disagreement is a finding.
#include "FuzzFiles.h"
#include "core/Core.h"

#include <QFile>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Core& core = Core::shared();
    const QByteArray bytes = bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    const bool pattern = core.camRE().match(text).hasMatch();
    if (core.isClip(text) != pattern) std::abort();
    // A file-system name is tested as it stands; it is the same name when it is valid UTF-8.
    const bool name = Core::isClipName(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (text.toUtf8() == bytes && name != pattern) std::abort();
    return 0;
}
