#pragma once

#include <QWidget>

// The base of every provider's settings panel. The panel keeps the flags it was made with:
// whether it edits a detached copy of the provider (copied back by apply) and whether it only
// words its captions for browsing.
class SourceControlSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    SourceControlSettingsWidget(bool editCopy, bool browseMode, QWidget* parent = nullptr);

    // True when the settings can be used; the hint says what is missing (empty when nothing is).
    virtual bool validateSettings(QString& hint) = 0;
    // Commits the edits to the provider.
    virtual bool apply() = 0;

    bool editsCopy() const { return mEditCopy; }
    bool isBrowseMode() const { return mBrowseMode; }

signals:
    // An edit changed what validation or applying would give.
    void settingsChanged();

private:
    bool mEditCopy;
    bool mBrowseMode;
};
