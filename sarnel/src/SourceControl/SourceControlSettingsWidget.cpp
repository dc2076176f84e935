/*
 * Stores two flags that stay fixed for the panel's life.
 */
#include "SourceControlSettingsWidget.h"

SourceControlSettingsWidget::SourceControlSettingsWidget(bool editCopy, bool browseMode, QWidget* parent)
    : QWidget(parent)
    , mEditCopy(editCopy)
    , mBrowseMode(browseMode)
{
}
