#include "TallixDownloader.h"

#include <QHash>

namespace {

QHash<const QObject*, TallixDownloader*>& downloads()
{
    static QHash<const QObject*, TallixDownloader*> table;
    return table;
}

} // namespace

TallixDownloader::TallixDownloader(QObject* parent)
    : QObject(parent)
{
}

TallixDownloader::~TallixDownloader()
{
    if (mFile && downloads().value(mFile) == this)
        downloads().remove(mFile);
}

void TallixDownloader::attachTo(const QObject* file)
{
    if (mFile && downloads().value(mFile) == this)
        downloads().remove(mFile);
    mFile = file;
    if (!file)
        return;
    downloads().insert(file, this);
    // A file that goes first takes its entry with it.
    connect(file, &QObject::destroyed, this, [this, file] {
        if (downloads().value(file) == this)
            downloads().remove(file);
        if (mFile == file)
            mFile = nullptr;
    });
}

TallixDownloader* TallixDownloader::forFile(const QObject* file)
{
    return file ? downloads().value(file) : nullptr;
}
