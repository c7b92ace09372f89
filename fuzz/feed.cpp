// The update feed's body, judged as a fetched answer, and its text as a version.
#include "FuzzFiles.h"
#include "screens/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QUrl feed(QStringLiteral("https://example.test/latest.json"));
    const QByteArray body = bytesOf(data, size);
    UpdateCheck::judge(feed, 200, body, QStringLiteral("1.2.3"));
    UpdateCheck::isNewer(QString::fromUtf8(body), QStringLiteral("1.2.3"));
    return 0;
}
