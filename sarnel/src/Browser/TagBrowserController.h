#pragma once

#include "Browser/ManagedObjectBrowserController.h"

// The controller of the tags tree.
//
// Stand-in until the tags browser exists: the tree stays empty.
class TagBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    TagBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
};
