#pragma once
#include "annotate/VellDoc.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The annotation document of one recording and its history: opened from its file, edited in
// place, recorded as whole-document undo steps and saved with each, and the watermark and shape
// remembered for every recording. No widgets and no engine. Main thread only.
class VellHistory {
public:
    // A recording id as its document's key: every character but letters, marks and digits of any
    // script becomes "-", and only the last 120 characters are kept. So a key never holds "/" or
    // "." and its file stays in the documents' folder.
    static QString clean(const QString& id);

    // Opens the document of recording `id`: from its file (the default document when missing or
    // unreadable), without chevron items, with the remembered watermark ("vellMark") and shape
    // ("vellShape"); no undo or redo steps.
    void open(const QString& id);
    // Writes the document (a file there that is not a readable document is moved aside first)
    // and remembers its watermark and shape for every recording. Another copy of the program
    // with the same document open loses nothing: the write carries this copy's changes since it
    // last read or saved the file, made to what the file holds then (VellFile::save). Failures
    // change nothing; nothing without an open document.
    void save();
    // Records the document as one undo step and saves it, when it changed since the last step;
    // true when it did.
    bool commit();
    // Saves the document as the last step, with no step of its own.
    void keep();
    // Back to the document of the last step, dropping what changed since.
    void revert();
    // Back to the document before the last step or forward again, saved; false when there is none.
    bool undo();
    bool redo();

    VellDoc& doc() { return doc_; }
    const VellDoc& doc() const { return doc_; }
    // The document as of the last step.
    const VellDoc& saved() const { return saved_; }
    size_t undoSteps() const { return past_.size(); }
    size_t redoSteps() const { return future_.size(); }
    // The open document's key; empty: none.
    const QString& key() const { return key_; }
    // The item `from` is `to` from now on (another copy's new item took its id in the file):
    // after the document and its steps, whoever holds item ids follows.
    std::function<void(std::int64_t from, std::int64_t to)> onRenumber;

private:
    // The last document of `from` becomes the document, the one it replaces goes onto `to`.
    bool travel(std::vector<VellDoc>& from, std::vector<VellDoc>& to);
    void renumber(std::int64_t from, std::int64_t to);

    VellDoc doc_;
    VellDoc saved_;
    std::vector<VellDoc> past_;
    std::vector<VellDoc> future_;
    QString key_;
    VellDoc base_;                            // the document as this copy last read or saved it
    std::optional<VellMark> rememberedMark_;  // "vellMark" as last read or written
};
