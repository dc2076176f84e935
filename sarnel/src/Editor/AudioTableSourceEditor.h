#pragma once

#include "ManagedObjectPtr.h"

#include <QWidget>

class AudioTable;

// The audio-table page's editor of one table.
//
// Stand-in until the table editor exists: a note says it is not available.
class AudioTableSourceEditor : public QWidget
{
    Q_OBJECT
public:
    AudioTableSourceEditor(AudioTable* table, QWidget* parent = nullptr);

    AudioTable* audioTable() const;

private:
    ManagedObjectPtr mTable;
};
