#include "Workspace/PreferencesDialog.h"

#include "AppStyleProperties.h"
#include "AudioBin/AudioBinSettings.h"
#include "BuildSettingsWidget.h"
#include "ControlSurfaces/ControlSurfacesSettings.h"
#include "InterfaceSettingsWidget.h"
#include "Mixer/MeteringSettingsWidget.h"
#include "ModelManager.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlSettings.h"
#include "UndoSuspension.h"
#include "UnitOfWork.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "WritingTransientState.h"

#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QTabWidget>

namespace {

void writeTransientState(WorkspaceDataSet* dataSet)
{
    UnitOfWork* unit = dataSet->unitOfWork();
    if (!unit)
        return;
    WritingTransientState writing(unit, unit->transientFileMappers().values());
    QString error;
    writing.doWork(error);
}

} // namespace

PreferencesDialog::PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mDataSet(dataSet)
    , mPages(new QTabWidget)
{
    setSizeGripEnabled(false);
    resize(740, 460);
    auto* layout = new QGridLayout(this);
    mPages->setStyleSheet(appStyleString(QStringLiteral("Preferences.TabWidget.StyleSheet")));
    layout->addWidget(mPages);

    const QString path = projectFilePath();
    const QString projectFolder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    mSourceControl = new SourceControlSettings(dataSet, projectFolder, 0);
    if (ManagedObject* provider = dataSet ? dataSet->sourceControlProvider() : nullptr) {
        qDebug().noquote() << "Current Source Control Settings:";
        qDebug().noquote() << loggedDescription(provider);
        mSourceControl->selectProvider(provider);
        // Handing the provider over is no edit of the project: nothing of it is recorded.
        UndoSuspension suspended;
        dataSet->setSourceControlProvider(nullptr);
    }

    Workspace* workspace = dataSet ? dataSet->workspace() : nullptr;
    mPages->addTab(new MeteringSettingsWidget(workspace), tr("Audio"));
    // The project's own pages need a project.
    const QString unavailable = tr("These preferences need an open project.");
    mPages->addTab(workspace ? static_cast<QWidget*>(new AudioBinSettings(workspace)) : new QLabel(unavailable), tr("Assets"));
    mPages->addTab(workspace ? static_cast<QWidget*>(new BuildSettingsWidget(workspace)) : new QLabel(unavailable), tr("Build"));
    mPages->addTab(new InterfaceSettingsWidget, tr("Interface"));
    mPages->addTab(new ControlSurfacesSettings(workspace), tr("Control Surfaces"));
    mPages->addTab(mSourceControl, tr("Source Control"));
    setWindowTitle(tr("Preferences"));
}

QString PreferencesDialog::projectFilePath() const
{
    Workspace* workspace = mDataSet ? mDataSet->workspace() : nullptr;
    return workspace ? workspace->projectPath() : QString();
}

QString PreferencesDialog::loggedDescription(QObject* provider)
{
    auto* scm = qobject_cast<SourceControlProvider*>(provider);
    QString text = scm ? scm->description() : QString();
    const QMetaObject* meta = provider ? provider->metaObject() : nullptr;
    for (int i = 0; meta && i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name()).toLower();
        if (!name.contains(QLatin1String("password")) && !name.contains(QLatin1String("token"))
            && !name.contains(QLatin1String("secret")))
            continue;
        const QString secret = meta->property(i).read(provider).toString();
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("********"));
    }
    return text;
}

bool PreferencesDialog::writesPerUserState(const QString& projectFilePath)
{
    return !projectFilePath.isEmpty() && projectFilePath.endsWith(QLatin1String(".kavro"), Qt::CaseSensitive);
}

void PreferencesDialog::done(int result)
{
    mSourceControl->applySettings();
    if (mDataSet) {
        {
            UndoSuspension suspended;
            mDataSet->setSourceControlProvider(mSourceControl->currentProvider());
        }
        if (ManagedObject* provider = mDataSet->sourceControlProvider()) {
            qDebug().noquote() << "New Source Control Settings:";
            qDebug().noquote() << loggedDescription(provider);
        }
        if (writesPerUserState(projectFilePath()))
            writeTransientState(mDataSet);
    }
    if (ModelManager* manager = ModelManager::instance())
        manager->writeSettings();
    QDialog::done(result);
}
