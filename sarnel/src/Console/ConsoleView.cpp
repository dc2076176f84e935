/*
 * Builds the three console pages into one tab widget that takes the place of the base view's own
 * tabs, and brings the Validation tab to the front on request. The terminal and the validation
 * page work on the view's workspace; the log page needs none.
 */
#include "ConsoleView.h"

#include "AppStyleProperties.h"
#include "Console/ConsoleWidget.h"
#include "Console/LoggingWidget.h"
#include "Console/WarningsWidget.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"

#include <QVBoxLayout>

ConsoleView::ConsoleView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mPages(new TabWidget)
    , mTerminal(new ConsoleWidget(workspace()))
    , mWarnings(new WarningsWidget(workspace()))
    , mLogging(new LoggingWidget)
{
    // The console shows no browsers.
    tabWidget()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    mPages->setFocusPolicy(Qt::NoFocus);
    mPages->setStyleSheet(appStyleString(QStringLiteral("Editor.StyleSheet")));
    mPages->addTab(mTerminal, tr("Terminal"));
    mPages->addTab(mWarnings, tr("Validation"));
    mPages->addTab(mLogging, tr("Logging"));
    // The layout makes this view the parent of the tab widget, which was created without one.
    layout->addWidget(mPages, 3);
    // Menu requests reach the console's commands while its pages have the focus.
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mPages);
}

ConsoleView::~ConsoleView() = default;

bool ConsoleView::handleRequest(const WorkspaceWindowEventRequest& request)
{
    if (!request.value(QStringLiteral("selectValidationTab"), false).toBool())
        return false;
    // The index follows the order of the addTab calls in the constructor: Terminal is 0,
    // Validation is 1. Inserting a tab before Validation means changing this number.
    mPages->setCurrentIndex(1);
    return true;
}
