#include "QIODeviceStream.h"

namespace {

// The engine's results (zevo_common.h): ZEVO_OK, ZEVO_ERR_FILE_BAD, ZEVO_ERR_FILE_NOSEEK and
// ZEVO_ERR_INVALID_PARAM.
constexpr int kOk = 0;
constexpr int kFileBad = 13;
constexpr int kFileNoSeek = 14;
constexpr int kInvalidParam = 31;

} // namespace

QIODeviceStream::QIODeviceStream(const QString& path)
    : mFile(path)
{
}

int QIODeviceStream::open()
{
    return mFile.open(QIODevice::WriteOnly) ? kOk : kFileBad;
}

int QIODeviceStream::commit()
{
    return mFile.commit() ? kOk : kFileBad;
}

int QIODeviceStream::write(const void* data, int64_t length)
{
    if (length < 0 || (length > 0 && !data))
        return kFileBad;
    return mFile.write(static_cast<const char*>(data), length) == length ? kOk : kFileBad;
}

int QIODeviceStream::tell(int64_t* position)
{
    if (position)
        *position = mFile.pos();
    return kOk;
}

int QIODeviceStream::seek(int64_t offset, int origin)
{
    qint64 target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = mFile.pos() + offset;
        break;
    case 2:
        target = mFile.size();
        break;
    default:
        return kInvalidParam;
    }
    return mFile.seek(target) ? kOk : kFileNoSeek;
}
