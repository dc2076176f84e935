#include "Editor/AudioTableSourceEditor.h"

#include "Editor/PendingViewLabel.h"
#include "Model/AudioTable.h"

AudioTableSourceEditor::AudioTableSourceEditor(AudioTable* table, QWidget* parent)
    : QWidget(parent)
    , mTable(table)
{
    showPendingViewNote(this, tr("The audio table editor is not available in this build."));
}

AudioTable* AudioTableSourceEditor::audioTable() const
{
    return qobject_cast<AudioTable*>(mTable.data());
}
