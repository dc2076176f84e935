#pragma once

#include <QObject>

// The notifications of a folder scan; every path is relative to the scanned root, with "/".
class DirectoryChangeSignaler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void newDirectoryFound(const QString& path);
    void directoryRemoved(const QString& path);
    void newFileFound(const QString& path);
    void fileModified(const QString& path);
    void fileRemoved(const QString& path);
};
