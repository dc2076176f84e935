#pragma once

#include "EditorView.h"

class ConsoleWidget;
class LoggingWidget;
class TabWidget;
class WarningsWidget;

// The central view of the console window: the script terminal, the validation page and the
// log page, as three tabs.
class ConsoleView : public EditorView
{
    Q_OBJECT
public:
    explicit ConsoleView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~ConsoleView() override;

    // Shows the Validation tab when the request's "selectValidationTab" is true; otherwise
    // the request is not used.
    bool handleRequest(const WorkspaceWindowEventRequest& request) override;

    TabWidget* pages() const { return mPages; }
    ConsoleWidget* terminal() const { return mTerminal; }
    WarningsWidget* warnings() const { return mWarnings; }
    LoggingWidget* logging() const { return mLogging; }

private:
    TabWidget* mPages;
    ConsoleWidget* mTerminal;
    WarningsWidget* mWarnings;
    LoggingWidget* mLogging;
};
