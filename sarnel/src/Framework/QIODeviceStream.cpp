#include "QIODeviceStream.h"

#include "FileOperator.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The engine's results (zevo_common.h): ZEVO_OK, ZEVO_ERR_FILE_BAD, ZEVO_ERR_FILE_NOSEEK and
// ZEVO_ERR_INVALID_PARAM.
constexpr int kOk = 0;
constexpr int kFileBad = 13;
constexpr int kFileNoSeek = 14;
constexpr int kInvalidParam = 31;
// Bytes compared at a time when the written copy is checked against the target.
constexpr qint64 kCompareBlock = 1 << 16;
// Collected bytes are written out once they reach this size.
constexpr size_t kPendingLimit = size_t(1) << 20;

} // namespace

QIODeviceStream::QIODeviceStream(const QString& path)
    : mFile(path)
{
}

int QIODeviceStream::open()
{
    mPending.clear();
    mPendingStart = mPosition = mFileSize = 0;
    mError.clear();
    if (mFile.open())
        return kOk;
    noteError();
    return kFileBad;
}

void QIODeviceStream::noteError(const QString& reason)
{
    if (mError.isEmpty())
        mError = reason.isEmpty() ? mFile.reason() : reason;
}

bool QIODeviceStream::writePending()
{
    if (mPending.empty())
        return true;
    const int64_t length = int64_t(mPending.size());
    // Written by the descriptor: a short write (a disk that fills part-way) is continued, and its failure
    // keeps the system's reason, which the file device would lose.
    QString reason;
    const bool written = mFile.handle() >= 0
        && writeAllBytes(mFile.handle(), mPending.data(), length, mPendingStart, reason);
    if (written)
        mFileSize = std::max(mFileSize, mPendingStart + length);
    else
        noteError(reason);
    mPending.clear();
    return written;
}

int QIODeviceStream::commit()
{
    mKeptTarget = false;
    if (!writePending()) {
        mFile.cancel();
        return kFileBad;
    }
    if (sameAsTarget()) {
        // Dropping the written copy leaves the target's bytes exactly as a rewrite would.
        mFile.cancel();
        mKeptTarget = true;
        return kOk;
    }
    // Synced, closed and renamed over the target, each step checked: a failure the system reports only
    // now (space it could not allocate, an I/O error) leaves the target as it was.
    if (mFile.commit())
        return kOk;
    noteError();
    return kFileBad;
}

bool QIODeviceStream::sameAsTarget()
{
    // Anything in doubt (a failed write, a copy or target that cannot be read) means a rewrite.
    if (!mFile.isOpen() || !mError.isEmpty())
        return false;
    const int copy = mFile.handle();
    struct stat copyInfo;
    if (copy < 0 || ::fstat(copy, &copyInfo) != 0)
        return false;
    QFile target(mFile.fileName());
    if (!target.open(QIODevice::ReadOnly) || target.size() != qint64(copyInfo.st_size))
        return false;
    std::vector<char> written(static_cast<size_t>(kCompareBlock));
    std::vector<char> existing(static_cast<size_t>(kCompareBlock));
    for (qint64 at = 0; at < target.size();) {
        const qint64 length = std::min(kCompareBlock, target.size() - at);
        if (::pread(copy, written.data(), size_t(length), off_t(at)) != ssize_t(length)
            || target.read(existing.data(), length) != length
            || std::memcmp(written.data(), existing.data(), size_t(length)) != 0)
            return false;
        at += length;
    }
    return true;
}

int QIODeviceStream::write(const void* data, int64_t length)
{
    if (length < 0 || (length > 0 && !data) || !mFile.isOpen())
        return kFileBad;
    const int64_t pendingEnd = mPendingStart + int64_t(mPending.size());
    if (!mPending.empty() && (mPosition < mPendingStart || mPosition > pendingEnd) && !writePending())
        return kFileBad;
    if (mPending.empty()) {
        mPendingStart = mPosition;
        mPending.reserve(kPendingLimit + kCompareBlock);
    }
    // Overwrite what is collected from the position on, and append the rest.
    const size_t at = size_t(mPosition - mPendingStart);
    const size_t overlap = std::min(size_t(length), mPending.size() - at);
    const char* bytes = static_cast<const char*>(data);
    if (overlap > 0)
        std::memcpy(mPending.data() + at, bytes, overlap);
    mPending.insert(mPending.end(), bytes + overlap, bytes + length);
    mPosition += length;
    if (mPending.size() >= kPendingLimit && !writePending())
        return kFileBad;
    return kOk;
}

int QIODeviceStream::tell(int64_t* position)
{
    if (position)
        *position = mPosition;
    return kOk;
}

int QIODeviceStream::seek(int64_t offset, int origin)
{
    int64_t target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = mPosition + offset;
        break;
    case 2:
        target = std::max(mFileSize, mPendingStart + int64_t(mPending.size()));
        break;
    default:
        return kInvalidParam;
    }
    if (target < 0 || !mFile.isOpen())
        return kFileNoSeek;
    // A move only changes where the next bytes go; they reach the file with the collected ones.
    mPosition = target;
    return kOk;
}
