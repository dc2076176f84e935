#pragma once

#include <QPointer>
#include <QWidget>

class BrowserWidget;
class BulkEditModel;
class ManagedObjectDataSet;
class ManagedObjectSelectionModel;
class TabWidget;
class Workspace;
struct QMetaObject;
struct WorkspaceWindowEventRequest;

// The central view of a workspace window: the tabs of its browser panes, the bulk-edit switch
// (following the editor setting), the browser and editor selection models through which
// browsers and editors exchange the current object and selection, and the answer to the
// window requests that switch the browser tab, set the browser's selection or filter it.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    explicit EditorView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~EditorView() override;

    // Called once with the request that created the window; hands it to `handleRequest`.
    virtual void initializeFromRequest(const WorkspaceWindowEventRequest& request);
    // Called with every later request that shows the window; true when the request was used.
    // Reads "setBrowserCurrentAndSelection", "switchToBrowserTab" and "filterText", in that order.
    virtual bool handleRequest(const WorkspaceWindowEventRequest& request);

    Workspace* workspace() const;
    // The data set that holds the view's project.
    ManagedObjectDataSet* dataSet() const;
    BulkEditModel* bulkEditModel() const { return mBulkEditModel; }
    // The current object and selection the view's browsers drive; its current object counts
    // only while it is selected.
    ManagedObjectSelectionModel* browserSelectionModel() const { return mBrowserSelectionModel; }
    // The current object and selection the view's editors and decks follow.
    ManagedObjectSelectionModel* editorSelectionModel() const { return mEditorSelectionModel; }
    TabWidget* tabWidget() const { return mTabWidget; }
    // A new tab holding a browser pane.
    BrowserWidget* addTab(const QString& title);

    // The value of the first key of the enumeration whose lower-case form equals the text, or
    // the default for an empty text or when no key matches.
    static int enumValueFromText(const QMetaObject& metaObject, const char* enumName, const QString& text,
                                 int defaultValue);

private:
    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<Workspace> mWorkspace;
    TabWidget* mTabWidget;
    ManagedObjectSelectionModel* mBrowserSelectionModel;
    ManagedObjectSelectionModel* mEditorSelectionModel;
    BulkEditModel* mBulkEditModel;
};
