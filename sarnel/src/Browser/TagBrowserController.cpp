#include "Browser/TagBrowserController.h"

TagBrowserController::TagBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
}
