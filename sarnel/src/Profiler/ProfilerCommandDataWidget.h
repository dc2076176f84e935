#pragma once

#include "ManagedObjectPtr.h"

#include <QWidget>

class ProfilerSession;
class QTextBrowser;

// The API-command page of a profiler session: every command capture file of the session as one
// read-only, coloured text, a header with its start time and path above its lines. Rebuilt from
// the files whenever a recording segment ends.
class ProfilerCommandDataWidget : public QWidget
{
    Q_OBJECT
public:
    // Lines shown of one capture file; the rest stays in the file.
    static const int kMaxLinesPerCapture = 3000;

    ProfilerCommandDataWidget(ProfilerSession* session, QWidget* parent = nullptr);

    ProfilerSession* session() const;
    QTextBrowser* browser() const { return mBrowser; }

public slots:
    void refresh();

private:
    ManagedObjectPtr mSession;
    QTextBrowser* mBrowser;
};
