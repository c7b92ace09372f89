#pragma once
#include "annotate/VellDoc.h"

#include <QByteArray>
#include <optional>

// The stored form of annotation documents and of the remembered watermark: compact JSON whose
// keys are the field names, the logo as padded standard Base64. Reading is strict: anything but
// the whole form (a missing key, a wrong type, a fraction where an integer belongs, an unknown
// kind, bad Base64) reads as nothing, so a damaged file or one from a newer build is never taken
// in part. Unknown keys are ignored. Any thread.
namespace VellJson {

// Nothing when a number is not finite (JSON has no NaN or infinity).
std::optional<QByteArray> encode(const VellDoc& doc);
std::optional<QByteArray> encode(const VellMark& mark);

std::optional<VellDoc> decodeDoc(const QByteArray& bytes);
std::optional<VellMark> decodeMark(const QByteArray& bytes);

}  // namespace VellJson
