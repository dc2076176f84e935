/*
 * Offers a DurableFile as a seekable, write-only device and gathers small adjoining writes in
 * memory. writeData() fills mPending, flushPending() sends it to the file at mPendingAt, and
 * commit() flushes before the file may replace the target. Once the file has a reason of failure,
 * later writes are refused.
 */
#include "DurableFileDevice.h"

DurableFileDevice::DurableFileDevice(const QString& target, QObject* parent)
    : QIODevice(parent)
    , mFile(target)
{
}

DurableFileDevice::~DurableFileDevice()
{
    mFile.cancel();
}

bool DurableFileDevice::failWithReason()
{
    setErrorString(mFile.errorString());
    return false;
}

bool DurableFileDevice::open(OpenMode mode)
{
    if (isOpen() || (mode & (ReadOnly | Append)) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("A file written whole opens for writing only"));
        return false;
    }
    mSize = 0;
    mPending.clear();
    mPendingAt = 0;
    if (!mFile.open())
        return failWithReason();
    // Unbuffered: each write reaches the file, and a failure the writer that made it.
    return QIODevice::open(mode | Unbuffered);
}

qint64 DurableFileDevice::readData(char*, qint64)
{
    return -1;
}

namespace {

constexpr qint64 kGathered = 64 * 1024;

} // namespace

bool DurableFileDevice::flushPending()
{
    if (mPending.isEmpty())
        return true;
    const bool written = mFile.writeAt(mPendingAt, mPending.constData(), mPending.size());
    mPending.clear();
    return written || failWithReason();
}

qint64 DurableFileDevice::writeData(const char* data, qint64 size)
{
    if (failed())
        return -1;
    const qint64 at = pos();
    // With 100 bytes pending from offset 0, a write at 100 is appended, while one at 4 after a
    // seek first flushes the 100 and starts a new run at 4.
    if (at != mPendingAt + mPending.size() || mPending.size() + size > kGathered) {
        if (!flushPending())
            return -1;
        mPendingAt = at;
    }
    if (size >= kGathered) {
        if (!mFile.writeAt(at, data, size)) {
            failWithReason();
            return -1;
        }
        mPendingAt = at + size;
    } else {
        mPending.append(data, int(size));
    }
    // Going back does not shrink the size: after 1000 bytes, 4 more at offset 40 leave it at 1000.
    mSize = qMax(mSize, at + size);
    return size;
}

bool DurableFileDevice::commit()
{
    if (!isOpen())
        return failed() ? failWithReason() : false;
    const bool committed = flushPending() && mFile.commit();
    QIODevice::close();
    return committed || failWithReason();
}

void DurableFileDevice::close()
{
    mPending.clear();
    mFile.cancel();
    QIODevice::close();
}
