#pragma once

#include "DurableFile.h"

#include <QString>

#include <cstdint>
#include <vector>

// The output stream through which the runtime's bank writer writes a bank file: a file written
// whole (DurableFile), with the runtime's write, tell and seek, that replaces the target only on
// commit. Dropped without a commit, it leaves an earlier file as it was.
// Writes collect in memory and reach the file in large pieces: the writer's many moves back to
// patch chunk sizes then cost no file operation while they land in what is still collected.
// A target that already holds exactly the bytes written is left untouched by the commit, so an
// unchanged build rewrites no file. Results are engine results.
class QIODeviceStream
{
public:
    explicit QIODeviceStream(const QString& path);

    // Opens the temporary file for writing; 13 when it cannot be opened.
    int open();
    // Puts everything written in place of the target file; 13 when that fails (the target
    // then stays as it was). When the target already holds exactly those bytes it is kept as it
    // is and the written copy is dropped.
    int commit();
    // The system's reason of the first failure since open, empty when none failed; the file it
    // concerns is the target's path.
    QString errorString() const { return mError; }
    QString fileName() const { return mFile.fileName(); }
    // Whether the last successful commit found the target already equal and left it alone.
    bool keptUnchangedTarget() const { return mKeptTarget; }
    // 0 when the stream took exactly `length` bytes, else 13 (also when collected bytes could
    // not be written out).
    int write(const void* data, int64_t length);
    int tell(int64_t* position);
    // Origin 0 from the start, 1 from the current position, 2 to the end (the offset is not
    // used); 14 when the move fails, 31 for another origin.
    int seek(int64_t offset, int origin);

private:
    bool writePending();
    bool sameAsTarget();
    void noteError(const QString& reason = QString());

    DurableFile mFile;
    // Bytes not yet in the file, which start at mPendingStart.
    std::vector<char> mPending;
    int64_t mPendingStart = 0;
    // The stream's position, and the size of what has reached the file.
    int64_t mPosition = 0;
    int64_t mFileSize = 0;
    bool mKeptTarget = false;
    QString mError;
};
