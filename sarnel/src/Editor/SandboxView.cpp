#include "SandboxView.h"

#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

SandboxView::SandboxView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    addTab(tr("Events"));
    addTab(tr("Snapshots"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
}

SandboxView::~SandboxView() = default;
