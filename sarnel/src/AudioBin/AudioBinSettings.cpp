/*
 * Fills a settings page from the project and from the shared editor and plug-in settings, then
 * writes edits back through one slot per kind of setting. The constructor sets the content of the
 * widgets before it connects their signals, so building the page stores nothing. Folder and
 * threshold edits go to the workspace's master asset folder, the other two to singleton settings
 * objects. Each of these may be null: its fields then start from defaults and edits to them are
 * dropped.
 */
#include "AudioBinSettings.h"

#include "Controls/FieldRefusal.h"
#include "TypedNumber.h"

#include "AudioBin/MasterAssetFolder.h"
#include "Controls/PathLineEdit.h"
#include "EditorSettings.h"
#include "ExtendedMessageBox.h"
#include "ManagedRelationship.h"
#include "Model/PluginSettings.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Threshold shown when automatic streaming is off.
const int kDefaultThresholdSeconds = 10;

} // namespace

AudioBinSettings::AudioBinSettings(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
{
    const QString projectPath = workspace ? workspace->projectPath() : QString();
    // With no workspace or an empty project path the base is QDir(), the process's current
    // directory.
    const QDir projectFolder = projectPath.isEmpty() ? QDir() : QFileInfo(projectPath).absoluteDir();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(18);

    MasterAssetFolder* master = masterAssetFolder();
    mAssetsFolder = new PathLineEdit(tr("Assets folder (optional):"), tr("Select the root folder for assets"),
        PathLineEdit::Folder, QBoxLayout::TopToBottom, this);
    mAssetsFolder->setBaseDirectory(projectFolder);
    mAssetsFolder->setRelative(true);
    mAssetsFolder->lineEdit()->setText(master ? master->assetDirectory() : QString());
    mAssetsFolder->lineEdit()->setCursorPosition(0);
    connect(mAssetsFolder, &PathLineEdit::editingFinished, this, &AudioBinSettings::setAudioBaseDirectory);
    layout->addWidget(mAssetsFolder);

    EditorSettings* editor = EditorSettings::instance();
    mSampleEditor = new PathLineEdit(tr("External sample editor (optional):"),
        tr("Select the program to launch audio asset with"), PathLineEdit::ExistingFile, QBoxLayout::TopToBottom, this);
    mSampleEditor->setBaseDirectory(projectFolder);
    mSampleEditor->lineEdit()->setText(editor ? editor->sampleEditor() : QString());
    mSampleEditor->lineEdit()->setCursorPosition(0);
    connect(mSampleEditor, &PathLineEdit::editingFinished, this, &AudioBinSettings::setSampleEditor);
    layout->addWidget(mSampleEditor);

    PluginSettings* plugins = PluginSettings::instance();
    mPluginFolder = new PathLineEdit(tr("Plug-ins folder (optional):"), tr("Select the root folder for plug-ins"),
        PathLineEdit::Folder, QBoxLayout::TopToBottom, this);
    mPluginFolder->setBaseDirectory(projectFolder);
    // value(0) gives an empty string when the list is empty, so a missing plug-ins folder needs no
    // case of its own.
    mPluginFolder->lineEdit()->setText(plugins ? plugins->pluginFolders().value(0) : QString());
    mPluginFolder->lineEdit()->setCursorPosition(0);
    connect(mPluginFolder, &PathLineEdit::editingFinished, this, &AudioBinSettings::setPluginFolder);
    layout->addWidget(mPluginFolder);

    auto* streamingRow = new QHBoxLayout;
    streamingRow->setContentsMargins(0, 0, 0, 0);
    streamingRow->setSpacing(6);
    // A negative threshold means automatic streaming is off, which is also how the page starts
    // without a master folder. Zero still counts as on.
    const double threshold = master ? master->streamingAssetThresholdLength() : -1.0;
    mStreaming = new QCheckBox(tr("Automatically stream imported assets that exceed"), this);
    mStreaming->setChecked(threshold >= 0.0);
    mThreshold = new QLineEdit(this);
    mThreshold->setAlignment(Qt::AlignCenter);
    mThreshold->setFixedWidth(50);
    // Adding 0.5 before the cut to int rounds to the nearest whole second: 12.5 shows as 13, and
    // an off value of -1 shows as 10.
    mThreshold->setText(QString::number(int((threshold < 0.0 ? kDefaultThresholdSeconds : threshold) + 0.5)));
    mThreshold->setEnabled(mStreaming->isChecked());
    streamingRow->addWidget(mStreaming);
    streamingRow->addWidget(mThreshold);
    streamingRow->addWidget(new QLabel(tr("seconds"), this));
    streamingRow->addStretch();
    // Both signals lead to one slot that reads the check box and the field together, so it does
    // not matter which of them changed.
    connect(mStreaming, &QCheckBox::stateChanged, this, &AudioBinSettings::updateStreamingAssetThreshold);
    connect(mThreshold, &QLineEdit::editingFinished, this, &AudioBinSettings::updateStreamingAssetThreshold);
    layout->addLayout(streamingRow);
    layout->addStretch();
}

// Null without a workspace or when its folder object is of another type, so callers test the
// result before use.
MasterAssetFolder* AudioBinSettings::masterAssetFolder() const
{
    return mWorkspace ? qobject_cast<MasterAssetFolder*>(mWorkspace->masterAssetFolder()) : nullptr;
}

void AudioBinSettings::setAudioBaseDirectory(const QString& newAudioBaseDirectory)
{
    // Editing can finish with the text unchanged; the comparison keeps that from asking the
    // question or writing the property.
    MasterAssetFolder* master = masterAssetFolder();
    if (!master || newAudioBaseDirectory == master->assetDirectory())
        return;
    // The question is asked only when the project has assets whose paths the new folder could
    // leave without files.
    ManagedRelationship* assets = master->relationship("assets");
    if (assets && assets->hasDestinations()) {
        ExtendedMessageBox box(this);
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tr("Change Asset Folder"));
        box.setText(tr("There are existing asset metadata which may become invalid as a result of this change if no "
                       "asset with matching path is found. Would you like to proceed with the change?"));
        box.setInformativeText(tr("You can refresh, consolidate or remove any invalid metadata at a later stage."));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        // Closing the box counts as No. The field then goes back to the stored folder, so it does
        // not show one that was not taken.
        if (box.exec() != QMessageBox::Yes) {
            mAssetsFolder->lineEdit()->setText(master->assetDirectory());
            mAssetsFolder->lineEdit()->setCursorPosition(0);
            return;
        }
    }
    // The master folder reacts to this property by moving its file system to the new folder and
    // filling its asset tree again.
    master->setPropertyValue("assetDirectory", newAudioBaseDirectory);
}

void AudioBinSettings::setSampleEditor(const QString& sampleEditorPath)
{
    if (EditorSettings* editor = EditorSettings::instance())
        editor->setSampleEditor(sampleEditorPath);
}

void AudioBinSettings::setPluginFolder(const QString& folderPath)
{
    // The property is a list, so a cleared field has to store an empty list and not a list holding
    // one empty path.
    if (PluginSettings* plugins = PluginSettings::instance())
        plugins->setPropertyValue("pluginFolders", folderPath.isEmpty() ? QStringList() : QStringList { folderPath });
}

void AudioBinSettings::updateStreamingAssetThreshold()
{
    mThreshold->setEnabled(mStreaming->isChecked());
    // Seconds in the user's notation, from 0 to 60; anything else is refused with its reason and
    // the field shows the threshold kept.
    MasterAssetFolder* kept = masterAssetFolder();
    const QString typed = mThreshold->text().trimmed();
    const std::optional<double> seconds = readTypedNumber(typed);
    // The text matters only while the box is checked; with streaming off, unreadable text is no
    // reason to refuse. Testing the optional first keeps the comparisons from reading a missing
    // value. Both ends are allowed: 0 and 60 pass, 60.5 does not.
    if (mStreaming->isChecked() && (!seconds || *seconds < 0.0 || *seconds > 60.0)) {
        const double shown = kept ? kept->streamingAssetThresholdLength() : -1.0;
        mThreshold->setText(QString::number(int((shown < 0.0 ? kDefaultThresholdSeconds : shown) + 0.5)));
        const QString ambiguity = typedNumberAmbiguity(typed);
        showFieldRefusal(mThreshold,
            ambiguity.isEmpty() ? tr("\"%1\" is no threshold: it is a number of seconds from 0 to 60.").arg(typed)
                                : tr("\"%1\" is no threshold: %2").arg(typed, ambiguity));
        return;
    }
    showFieldRefusal(mThreshold, QString());
    // The check above has returned for a checked box without a number, so the optional holds a
    // value whenever it is read here. An unchecked box stores -1, the value the constructor reads
    // back as off.
    const double threshold = mStreaming->isChecked() ? *seconds : -1.0;
    if (MasterAssetFolder* master = masterAssetFolder())
        master->setPropertyValue("streamingAssetThresholdLength", threshold);
}
