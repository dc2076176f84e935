#include "Browser/BanksBrowserController.h"

BanksBrowserController::BanksBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
}
