#pragma once

#include <QMultiHash>
#include <QObject>
#include <QSet>

class BrowserItemAdapter;
class ManagedObject;
class ManagedObjectFileMapper;
class SignalCompressor;

// Repaints the browser rows of an object file when objects of that file change: watches every
// change event of the application, queues the files, and after a burst of changes (500 ms
// without a further one) makes the model of each of their rows send dataChanged. While a line
// edit has the focus (a rename is being typed) it waits until editing finishes.
class BrowserItemRefreshTracker : public QObject
{
    Q_OBJECT
public:
    // The one tracker, made on first use and kept to the end of the process.
    static BrowserItemRefreshTracker* instance();

    void registerAdapter(ManagedObjectFileMapper* mapper, BrowserItemAdapter* adapter);
    void unregisterAdapter(ManagedObjectFileMapper* mapper, BrowserItemAdapter* adapter);
    void markChanged(ManagedObject* object);
    SignalCompressor* compressor() const { return mCompressor; }

public slots:
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BrowserItemRefreshTracker();

    QMultiHash<ManagedObjectFileMapper*, BrowserItemAdapter*> mAdapters;
    QSet<ManagedObjectFileMapper*> mQueued;
    SignalCompressor* mCompressor;
};
