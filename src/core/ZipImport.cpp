// Core's zip import: ZipUnpack into the default export folder's "Library".
#include "core/Core.h"
#include "core/ZipUnpack.h"
#include "platform/Queue.h"

Core::ZipResult Core::importZip(const QString& archive, ZipTask* task) const {
    return ZipUnpack(libraryDir()).run(archive, task);
}

// Runs the blocking overload on a global queue, then passes its result to `onDone` through
// Queue::main. The job shares ownership of `task` but holds a bare `this`, so this Core must
// outlive it.
void Core::importZip(const QString& archive, std::function<void(ZipResult)> onDone, std::shared_ptr<ZipTask> task) const {
    Queue::global(Queue::Quality::userInitiated, [this, archive, onDone = std::move(onDone), task = std::move(task)] {
        ZipResult result = importZip(archive, task.get());
        Queue::main([result = std::move(result), onDone] { onDone(result); });
    });
}
