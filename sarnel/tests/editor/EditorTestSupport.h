#pragma once

#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "EventModelTestSupport.h"

#include <QSettings>

// The shipped style table while it lives; the empty table again afterwards.
class ShippedStyleTable
{
public:
    ShippedStyleTable()
    {
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
    }
    ~ShippedStyleTable() { loadAppStyleTable(); }
    ShippedStyleTable(const ShippedStyleTable&) = delete;
    ShippedStyleTable& operator=(const ShippedStyleTable&) = delete;
};

// An open project with the event classes and the shipped style table.
class EditorFrameTest : public EventModelTest
{
protected:
    ShippedStyleTable styleTable;
};
