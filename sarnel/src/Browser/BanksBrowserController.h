#pragma once

#include "Browser/ManagedObjectBrowserController.h"

// The controller of the banks tree.
//
// Stand-in until the banks browser exists: the tree stays empty.
class BanksBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    BanksBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
};
