#include "EditorView.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserWidget.h"
#include "BulkEditModel.h"
#include "EditorSettings.h"
#include "ManagedObjectSelectionModel.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPointer>
#include <QTabBar>

namespace {

// Down on the browser's tab bar gives the focus to the tree of the page shown.
class BrowserTabBarKeys : public QObject
{
public:
    BrowserTabBarKeys(QTabWidget* tabs, QObject* parent)
        : QObject(parent)
        , mTabs(tabs)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* page = qobject_cast<BrowserWidget*>(mTabs->currentWidget());
            if (key->key() == Qt::Key_Down && !(key->modifiers() & ~Qt::KeypadModifier) && page) {
                page->treeView()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTabWidget* mTabs;
};

} // namespace

EditorView::EditorView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : QWidget(parent)
    , mDataSet(dataSet)
    , mTabWidget(new TabWidget(false, this))
    , mBrowserSelectionModel(new ManagedObjectSelectionModel(this))
    , mEditorSelectionModel(new ManagedObjectSelectionModel(this))
    , mBulkEditModel(new BulkEditModel(this))
{
    if (auto* workspaceDataSet = qobject_cast<WorkspaceDataSet*>(dataSet))
        mWorkspace = workspaceDataSet->workspace();
    mTabWidget->setFocusPolicy(Qt::StrongFocus);
    mTabWidget->setStyleSheet(appStyleString(QStringLiteral("Browser.StyleSheet")));
    // The browser tabs read whole: their titles make the pane's least width instead of being
    // cut short or hidden behind scroll arrows.
    mTabWidget->setElideMode(Qt::ElideNone);
    mTabWidget->setUsesScrollButtons(false);
    // Menu requests raised while a browser tab has the focus reach the browsers' commands.
    new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, mTabWidget);
    // Down from the browser's tab bar goes into the page's tree.
    if (auto* bar = mTabWidget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->installEventFilter(new BrowserTabBarKeys(mTabWidget, bar));
    mBrowserSelectionModel->setFlags(mBrowserSelectionModel->flags()
                                     | ManagedObjectSelectionModel::CurrentMustBeSelected);
    mBulkEditModel->setEnabled(true);
    if (EditorSettings* settings = EditorSettings::instance()) {
        mBulkEditModel->setEnabled(settings->bulkEditEnabled());
        connect(settings, &EditorSettings::bulkEditEnabledChanged, mBulkEditModel, &BulkEditModel::setEnabled);
    }
}

EditorView::~EditorView()
{
    // The panes follow the selection and bulk-edit models until they go: they go first.
    QList<QPointer<QWidget>> panes;
    for (QWidget* pane : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        panes.append(pane);
    for (const QPointer<QWidget>& pane : panes)
        delete pane.data();
}

void EditorView::initializeFromRequest(const WorkspaceWindowEventRequest& request)
{
    handleRequest(request);
}

bool EditorView::handleRequest(const WorkspaceWindowEventRequest& request)
{
    const QVariant selection = request.value(QStringLiteral("setBrowserCurrentAndSelection"));
    if (auto* model = selection.value<ManagedObjectSelectionModel*>())
        mBrowserSelectionModel->setCurrentAndSelection(model);

    const QString tab = request.value(QStringLiteral("switchToBrowserTab")).toString();
    if (!tab.isNull()) {
        for (int i = 0; i < mTabWidget->count(); ++i) {
            if (mTabWidget->tabText(i) == tab) {
                mTabWidget->setCurrentIndex(i);
                break;
            }
        }
    }

    const QString filter = request.value(QStringLiteral("filterText")).toString();
    if (!filter.isNull()) {
        if (auto* browser = qobject_cast<BrowserWidget*>(mTabWidget->currentWidget()))
            browser->searchBox()->setText(filter);
    }
    return true;
}

Workspace* EditorView::workspace() const
{
    return mWorkspace.data();
}

ManagedObjectDataSet* EditorView::dataSet() const
{
    return mDataSet.data();
}

BrowserWidget* EditorView::addTab(const QString& title)
{
    auto* page = new BrowserWidget;
    mTabWidget->addTab(page, title);
    return page;
}

int EditorView::enumValueFromText(const QMetaObject& metaObject, const char* enumName, const QString& text,
                                  int defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    const int index = metaObject.indexOfEnumerator(enumName);
    if (index < 0)
        return defaultValue;
    const QMetaEnum enumeration = metaObject.enumerator(index);
    for (int i = 0; i < enumeration.keyCount(); ++i) {
        if (QString::fromLatin1(enumeration.key(i)).toLower() == text)
            return enumeration.value(i);
    }
    return defaultValue;
}
