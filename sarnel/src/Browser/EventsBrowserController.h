#pragma once

#include "Browser/WorkspaceBrowserController.h"

class Event;
class Folder;
class QMenu;
class TallixDownloader;

// The "Events" pane: the project's events in their folders. Creates events and folders, assigns
// the selected events to banks and tags, makes them defaults, offers the search terms of events
// and takes drops of events (nested as private events) and of audio files (new events).
class EventsBrowserController : public WorkspaceBrowserController
{
    Q_OBJECT
public:
    EventsBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);

    // The Event objects among the selected rows, in selection order.
    QList<Event*> selectedEvents() const;
    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent, bool modelResult) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

public slots:
    void populateSearchTerms(QMenu* menu);
    void popupNewEventMenu();
    void assignSelectedEventsToNewBank();
    void toggleBankAssignmentForSelectedEventsWithActionSender(bool checked);
    void toggleEventsWithTag(bool checked);
    void tagEventsWithNewTag();
    void toggleEventsAsDefault(bool checked);
    void refreshOutputFormatForSelectedEvents();

protected:
    void showContextMenu(QContextMenuEvent* event) override;

private:
    void addBankMenuEntries(QMenu* menu, Folder* bankFolder, const QList<Event*>& events);
    void newFolderFromFooter();
    // A sound dragged in from the web asset page: imported into the assets folder and made
    // into an event at the drop position, one undo step; then its download starts.
    void dropWebAsset(TallixDownloader* downloader, int row, const QModelIndex& parent);
};
