/*
 * Keeps one document in four roles: doc_ is edited in place, saved_ is the last step, past_ and
 * future_ hold whole documents around it, and base_ is what the next save is compared with. Edits
 * reach the file through commit(), keep(), undo() or redo(), which all end in save(). A save can
 * hand back new ids, which are then changed in every step.
 */
#include "annotate/VellHistory.h"

#include "annotate/VellBounds.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "platform/Defaults.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {
constexpr int kKeyLength = 120;
const QString kMarkKey = QStringLiteral("vellMark");
const QString kShapeKey = QStringLiteral("vellShape");
}  // namespace

// Works on whole code points, so a character outside the 16-bit range becomes one "-", not two:
// "a/b.c" gives "a-b-c".
QString VellHistory::clean(const QString& id) {
    QString cleaned;
    for (const char32_t c : id.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) cleaned += QString::fromUcs4(&c, 1);
        else cleaned += QChar(u'-');
    }
    // The last 120 characters as a reader counts them: a letter with its marks is one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, cleaned);
    graphemes.toEnd();
    for (int n = 0; n < kKeyLength && graphemes.position() > 0; ++n) graphemes.toPreviousBoundary();
    return cleaned.mid(graphemes.position());
}

void VellHistory::open(const QString& id) {
    key_ = clean(id);
    const VellFile::Read read = VellFile::read(key_);
    doc_ = read.doc.value_or(VellDoc{});
    // Taken before the chevrons go and the remembered mark and shape come in, so the next save
    // counts those as changes; saved_ is taken after them, so opening alone leaves nothing to
    // commit.
    base_ = doc_;
    std::erase_if(doc_.items, [](const VellItem& item) { return item.kind == VellKind::chev; });
    Defaults& defaults = Defaults::standard();
    rememberedMark_.reset();
    if (const std::optional<QByteArray> remembered = defaults.data(kMarkKey))
        rememberedMark_ = VellJson::decodeMark(*remembered);
    if (rememberedMark_) {
        VellBounds::fit(*rememberedMark_);
        doc_.mark = *rememberedMark_;
    }
    if (const std::optional<QString> shape = defaults.string(kShapeKey)) doc_.shape = *shape;
    saved_ = doc_;
    past_.clear();
    future_.clear();
}

void VellHistory::save() {
    if (key_.isEmpty()) return;
    const VellFile::Saved saved = VellFile::save(key_, base_, doc_);
    for (const auto& [from, to] : saved.renumbered) renumber(from, to);
    // After a failed write the old base stays, and the next save carries the same changes again.
    if (saved.written) base_ = doc_;
    Defaults& defaults = Defaults::standard();
    // The remembered watermark is encoded and written only when it changed: a logo makes it large.
    if (rememberedMark_ != doc_.mark) {
        const std::optional<QByteArray> mark = VellJson::encode(doc_.mark);
        if (mark) defaults.setData(kMarkKey, *mark);
        else defaults.remove(kMarkKey);
        // A mark that could not be encoded is forgotten, so the next save tries again.
        rememberedMark_ = mark ? std::optional<VellMark>(doc_.mark) : std::nullopt;
    }
    defaults.set(kShapeKey, doc_.shape);
}

void VellHistory::renumber(std::int64_t from, std::int64_t to) {
    const auto change = [&](VellDoc& doc) {
        for (VellItem& item : doc.items)
            if (item.id == from) item.id = to;
    };
    change(doc_);
    change(saved_);
    // Without this an undo or redo would bring the old id back.
    for (std::vector<VellDoc>* steps : {&past_, &future_})
        for (VellDoc& doc : *steps) change(doc);
    if (onRenumber) onRenumber(from, to);
}

bool VellHistory::commit() {
    if (doc_ == saved_) return false;
    past_.push_back(saved_);
    future_.clear();
    saved_ = doc_;
    save();
    return true;
}

// Leaves past_ and future_ alone, so the next undo takes this change back together with the step
// before it.
void VellHistory::keep() {
    save();
    saved_ = doc_;
}

void VellHistory::revert() { doc_ = saved_; }

bool VellHistory::undo() { return travel(past_, future_); }
bool VellHistory::redo() { return travel(future_, past_); }

// With past_ [A, B] and C current, undo makes B current, leaving past_ [A] and C on future_. It
// pushes saved_, not doc_, so edits not yet committed are dropped.
bool VellHistory::travel(std::vector<VellDoc>& from, std::vector<VellDoc>& to) {
    if (from.empty()) return false;
    to.push_back(saved_);
    saved_ = doc_ = from.back();
    from.pop_back();
    save();
    return true;
}
