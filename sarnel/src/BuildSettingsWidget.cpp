/*
 * Fills the page from the project and writes edits back through two slots, each of which wraps its
 * change in an undo macro. The controls get their values before the signals that report edits are
 * connected. Without a workspace the page still builds, with an empty folder and a cleared check
 * box, and the slots do nothing.
 */
#include "BuildSettingsWidget.h"

#include "Controls/PathLineEdit.h"
#include "PlatformsEditor.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

BuildSettingsWidget::BuildSettingsWidget(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(18);
    mOutputDirectory = new PathLineEdit(tr("Built banks output directory (optional):"),
        tr("Select the output directory for built banks"), PathLineEdit::Folder, QBoxLayout::TopToBottom, this);
    const QString projectPath = workspace ? workspace->projectPath() : QString();
    // Without a project path the base is a default QDir, which is the current working directory.
    mOutputDirectory->setBaseDirectory(projectPath.isEmpty() ? QDir() : QFileInfo(projectPath).absoluteDir());
    mOutputDirectory->setRelative(true);
    mOutputDirectory->lineEdit()->setText(workspace ? workspace->builtBanksOutputDirectory() : QString());
    // Shows a long path from its beginning instead of its end.
    mOutputDirectory->lineEdit()->setCursorPosition(0);
    connect(mOutputDirectory, &PathLineEdit::editingFinished, this, &BuildSettingsWidget::setBuildOutputDirectory);
    layout->addWidget(mOutputDirectory);

    auto* platformsBlock = new QVBoxLayout;
    platformsBlock->setContentsMargins(0, 0, 0, 0);
    // Tighter than the 18 between blocks, so that the label reads as part of the platform list.
    platformsBlock->setSpacing(6);
    platformsBlock->addWidget(new QLabel(tr("Project platforms:"), this));
    mPlatforms = new PlatformsEditor(workspace, this);
    platformsBlock->addWidget(mPlatforms);
    layout->addLayout(platformsBlock);

    mIncludeFileNames = new QCheckBox(tr("Include audio file names in banks (recommended)"), this);
    // Has to come before the connect: checking the box emits toggled, and merely opening the page
    // would then record an undo step.
    mIncludeFileNames->setChecked(workspace && workspace->builtBanksIncludeFileNames());
    connect(mIncludeFileNames, &QCheckBox::toggled, this, &BuildSettingsWidget::setBuiltBanksIncludeFileNames);
    layout->addWidget(mIncludeFileNames);
    // Takes up the spare height, which keeps the controls together at the top.
    layout->addStretch();
}

void BuildSettingsWidget::setBuildOutputDirectory(const QString& newBuildOutputDirectory)
{
    // The box reports each Return and each focus change, also when its text is what the project holds:
    // only a new folder is an edit (a null setting and an empty box are the same).
    if (!mWorkspace || newBuildOutputDirectory == mWorkspace->builtBanksOutputDirectory())
        return;
    // Opened only after the check above, so an unchanged folder leaves no macro in the undo
    // history.
    UndoMacroScope scope(tr("Set Build Output Directory"));
    mWorkspace->setBuiltBanksOutputDirectory(newBuildOutputDirectory);
}

void BuildSettingsWidget::setBuiltBanksIncludeFileNames(bool enabled)
{
    // There is no test for an unchanged value as in the folder slot, because the box emits toggled
    // only when its state changes. A direct call with the current value does open a macro.
    if (!mWorkspace)
        return;
    UndoMacroScope scope(tr("Set Include Audio File Names in Banks"));
    mWorkspace->setBuiltBanksIncludeFileNames(enabled);
}
