/*
 * Ties an asset browser, bulk editing, encoding settings and audio playback to one shared
 * selection model. The controller, the evaluator and the audition widget are handed that model,
 * while the encoding widget follows its current object through a signal. The constructor does all
 * the wiring.
 */
#include "AudioFilesView.h"

#include "AssetBrowserController.h"
#include "AssetBulkEditEvaluator.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFileAuditionWidget.h"
#include "Browser/BrowserWidget.h"
#include "EncodingSettingWidget.h"
#include "Log.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

AudioFilesView::AudioFilesView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mBrowser(addTab(tr("Assets")))
{
    // Without a data set, or without a master asset folder in its model, mController stays null
    // and callers of controller() must allow for that. The rest of the view is still built.
    MasterAssetFolder* master = dataSet ? MasterAssetFolder::existingInstance(dataSet->model()) : nullptr;
    if (master) {
        mController = new AssetBrowserController(mBrowser, master, dataSet, this);
        mController->setSelectionModel(browserSelectionModel());
    } else {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("The project has no assets folder to browse."));
    }
    mBrowser->treeView()->setTextElideMode(Qt::ElideMiddle);
    auto* evaluator = new AssetBulkEditEvaluator(bulkEditModel());
    evaluator->setParent(this);
    evaluator->setSelectionModel(browserSelectionModel());
    // Files not imported yet can become current, for auditioning, though they are never part
    // of the selection.
    browserSelectionModel()->setFlags(browserSelectionModel()->flags()
                                      & ~(ManagedObjectSelectionModel::OnlyObjectsInGraph
                                          | ManagedObjectSelectionModel::CurrentMustBeSelected));

    mEncoding = new EncodingSettingWidget(mBrowser);
    mEncoding->setEditorView(this);
    // Selecting another asset reaches the encoding widget only through this connection, as it is
    // not given the selection model.
    connect(browserSelectionModel(), &ManagedObjectSelectionModel::currentChanged, mEncoding,
            &EncodingSettingWidget::setEncodable);
    mBrowser->addHeaderWidget(mEncoding);

    mAudition = new AudioFileAuditionWidget(browserSelectionModel(), mBrowser);
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // The window context lets Space work whichever child widget of the window has the focus, not
    // just those of this view.
    space->setContext(Qt::WindowShortcut);
    connect(space, &QShortcut::activated, mAudition, &AudioFileAuditionWidget::togglePlayback);
    mBrowser->addHeaderWidget(mAudition);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabWidget());
    setMinimumWidth(400);
}

AudioFilesView::~AudioFilesView() = default;
