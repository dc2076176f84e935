#include "UnitOfWork.h"

#include "ManagedObject.h"

#include <QTimer>

UnitOfWork::UnitOfWork(QObject* parent)
    : QObject(parent)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(500);
    connect(mTimer, &QTimer::timeout, this, &UnitOfWork::finishSession);
}

void UnitOfWork::objectChanged(ManagedObject* object)
{
    if (mIgnoreChanges)
        return;
    ManagedObjectFileMapper* mapper = object->fileMapper();
    if (!mapper)
        return;
    mEditedFiles.insert(mapper);
    mTimer->start();
}

void UnitOfWork::finishSession()
{
    const QSet<ManagedObjectFileMapper*> files = mEditedFiles;
    mEditedFiles.clear();
    emit sessionFinished(files);
}
