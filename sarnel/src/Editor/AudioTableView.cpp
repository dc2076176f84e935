#include "AudioTableView.h"

#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

AudioTableView::AudioTableView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(tabWidget());
}

AudioTableView::~AudioTableView() = default;

void AudioTableView::closeWindowFor(ManagedObject*)
{
}
