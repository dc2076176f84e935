/*
 * Tries random names until one gives a new folder, then points the QDir at it. The created flag
 * records that the folder belongs to this object and may be deleted.
 */
#include "TemporaryDirectory.h"

#include <QRandomGenerator>

namespace {

constexpr int MaximumTries = 256;
const char Characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

TemporaryDirectory::TemporaryDirectory(const QString& pathTemplate)
    : QDir(QString())
{
    const int at = pathTemplate.indexOf(QLatin1String("XXXXXX"));
    if (at < 0)
        return;
    for (int attempt = 0; attempt < MaximumTries; ++attempt) {
        QString name;
        // bounded(62) gives 0 to 61: 26 small letters, 26 capitals and 10 digits.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(Characters[QRandomGenerator::global()->bounded(62)]);
        const QString path = QString(pathTemplate).replace(at, 6, name);
        // mkpath also succeeds for a folder that exists, so the test before it keeps a foreign
        // folder from being taken over and later deleted.
        if (QDir(path).exists() || !QDir().mkpath(path))
            continue;
        setPath(path);
        mCreated = true;
        return;
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    // Only a folder this object created goes: a failed one reads as "." and must stay.
    if (mCreated && isValid())
        removeRecursively();
}

void TemporaryDirectory::remove()
{
    if (mCreated && isValid())
        removeRecursively();
    // From here on the destructor leaves the path alone, even if a folder appears there again.
    mCreated = false;
}

bool TemporaryDirectory::isValid() const
{
    return path() != QLatin1String(".") && exists();
}
