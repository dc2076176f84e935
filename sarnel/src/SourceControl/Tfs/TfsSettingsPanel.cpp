/*
 * Builds the form for the team-server connection and turns each user edit into a setter call on
 * the edited provider, which is a detached copy in edit-copy mode and the live provider otherwise.
 * A changed server, path, port or protocol also makes that provider ask for its list of workspaces
 * again. Answers come back as signals: the list fills the combo box, initialisation sets the
 * workspace type, a file mapping accepts or rejects the chosen workspace, and an error goes to the
 * hint box. Edits made to a copy reach the live provider in apply().
 */
#include "TfsSettingsPanel.h"

#include "Controls/FieldRefusal.h"
#include "TypedNumber.h"

#include "ExtendedMessageBox.h"
#include "ManagedObjectFactory.h"
#include "SourceControl/Tfs/TfsCom.h"
#include "SourceControl/Tfs/TfsProvider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// updateWorkspaceType compares the label's text with this constant to tell whether the waiting
// hint is still showing.
const QString RetrievingDescription = QStringLiteral("Retrieving workspace information from the server...");

// The failure to create the server's client component on a computer without it, as an operation
// reports it (logged as it is); the panel says what the designer can do about it.
QString hintForError(const QString& error)
{
    // The code is put in as a signed 32-bit decimal: 0x80040154 gives "Error code: -2147221164".
    // Both the start and the end of the text must match, so another creation failure, or the same
    // code from another call, is shown unchanged. An empty text comes back empty, which
    // updateAssistantHint takes as no error.
    const QString missing = QStringLiteral("Error code: %1").arg(qint32(TfsCom::REGDB_E_CLASSNOTREG));
    if (error.startsWith(QLatin1String("Failed to initialize TFS COM interface")) && error.endsWith(missing))
        return QStringLiteral("The Team Foundation Server client is not installed on this computer, so the server "
                              "cannot be reached. Install the client, or choose another integration type.");
    return error;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Used in both directions: live to copy when the panel opens, copy to live in apply(). Whether the
// workspace is generated is not carried over, since the provider has no setter for it and learns
// it from the workspace's description.
void copyConnection(const TfsProvider& from, TfsProvider& to)
{
    to.setServerURL(from.serverURL());
    to.setConnectionPath(from.connectionPath());
    to.setConnectionPort(from.connectionPort());
    to.setConnectionProtocol(from.connectionProtocol());
    to.setWorkspaceName(from.workspaceName());
}
} // namespace

TfsSettingsPanel::TfsSettingsPanel(
    TfsProvider* provider, const QString& projectPath, bool editCopy, bool browseMode, QWidget* parent)
    : SourceControlSettingsWidget(editCopy, browseMode, parent)
    , mBrowseMode(browseMode)
    , mProjectPath(projectPath)
    , mLiveProvider(provider)
{
    if (editCopy) {
        mEditedProvider = TfsProvider::create(ManagedObjectFactory(provider->model()), QUuid::createUuid());
        if (auto* copy = qobject_cast<TfsProvider*>(mEditedProvider.data())) {
            copy->didCreate();
            // Never part of the project: the reference alone keeps it alive.
            copy->deleteObject();
        }
    }
    // Without edit-copy mode, or when no copy could be created, the panel works on the live
    // provider itself; editsCopyOfLive() is then false and apply() has nothing to copy.
    if (!mEditedProvider)
        mEditedProvider = mLiveProvider;
    TfsProvider* edited = editedProvider();

    // The slots are connected before the copy gets its settings and before the first request, so
    // that no answer to either is missed.
    connect(edited, &TfsProvider::availableWorkspacesUpdated, this, &TfsSettingsPanel::populateAvailableWorkspacesCombo);
    connect(edited, &WorkspaceBasedSourceControlProvider::filesMapping, this,
        &TfsSettingsPanel::isWorkspaceValidForProject);
    connect(edited, &SourceControlProvider::errorOccurred, this, &TfsSettingsPanel::updateAssistantHint);
    connect(edited, &SourceControlProvider::initialized, this, &TfsSettingsPanel::updateWorkspaceType);
    if (editsCopyOfLive())
        copyConnection(*provider, *edited);
    edited->requestAvailableWorkspaces();

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(0, 12);
    grid->setColumnMinimumWidth(3, 12);
    grid->setRowMinimumHeight(0, 14);
    grid->addWidget(new QLabel(QStringLiteral("Connection Settings"), this), 0, 0, 1, 4);

    mServerEdit = new QLineEdit(edited->serverURL(), this);
    mPathEdit = new QLineEdit(edited->connectionPath(), this);
    mPortEdit = new QLineEdit(QString::number(edited->connectionPort()), this);
    mServerEdit->setObjectName(QStringLiteral("serverEdit"));
    mPathEdit->setObjectName(QStringLiteral("pathEdit"));
    mPortEdit->setObjectName(QStringLiteral("portEdit"));
    auto* protocolRow = new QHBoxLayout;
    // Radio buttons exclude each other among the children of one parent. These two belong to the
    // panel and the workspace pair below belongs to its group box, so choosing a protocol leaves
    // the workspace type alone.
    mHttpButton = new QRadioButton(QStringLiteral("HTTP"), this);
    mHttpsButton = new QRadioButton(QStringLiteral("HTTPS"), this);
    protocolRow->addWidget(mHttpButton);
    protocolRow->addWidget(mHttpsButton);
    protocolRow->addStretch();
    (edited->connectionProtocol() == QLatin1String("https") ? mHttpsButton : mHttpButton)->setChecked(true);

    const QList<QPair<QString, QWidget*>> rows = {
        { QStringLiteral("Server:"), mServerEdit },
        { QStringLiteral("Path:"), mPathEdit },
        { QStringLiteral("Port number:"), mPortEdit },
    };
    // Fills grid rows 1 to 3; the heading has row 0 and the protocol row 4.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(caption(rows[i].first, this), i + 1, 1);
        grid->addWidget(rows[i].second, i + 1, 2);
    }
    grid->addWidget(caption(QStringLiteral("Protocol:"), this), 4, 1);
    grid->addLayout(protocolRow, 4, 2);

    mWorkspaceGroup = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(mWorkspaceGroup);
    mGenerateButton = new QRadioButton(mBrowseMode ? QStringLiteral("All Projects")
                                                   : QStringLiteral("Automatically generate and manage workspace"),
        mWorkspaceGroup);
    mExistingButton = new QRadioButton(
        mBrowseMode ? QStringLiteral("Projects within Workspace") : QStringLiteral("Use an existing workspace"),
        mWorkspaceGroup);
    mWorkspaceRow = new QWidget(mWorkspaceGroup);
    auto* rowLayout = new QHBoxLayout(mWorkspaceRow);
    rowLayout->setContentsMargins(12, 0, 12, 0);
    rowLayout->addWidget(new QLabel(QStringLiteral("Workspace:"), mWorkspaceRow));
    mWorkspaceCombo = new QComboBox(mWorkspaceRow);
    mWorkspaceCombo->setObjectName(QStringLiteral("workspaceCombo"));
    mWorkspaceCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowLayout->addWidget(mWorkspaceCombo);
    groupLayout->addWidget(mGenerateButton);
    groupLayout->addWidget(mExistingButton);
    groupLayout->addWidget(mWorkspaceRow);
    grid->addWidget(mWorkspaceGroup, 5, 1, 1, 2);
    (edited->isWorkspaceGenerated() ? mGenerateButton : mExistingButton)->setChecked(true);
    // setChecked() emits no clicked signal, so the row's state has to be set here as well as in
    // updateGroupEnabledState.
    mWorkspaceRow->setEnabled(mExistingButton->isChecked());

    mHintBox = new QGroupBox(this);
    auto* hintLayout = new QVBoxLayout(mHintBox);
    mHintLabel = new QLabel(mHintBox);
    mHintLabel->setObjectName(QStringLiteral("hintLabel"));
    mHintLabel->setWordWrap(true);
    hintLayout->addWidget(mHintLabel);
    mHintBox->setVisible(false);
    grid->addWidget(mHintBox, 6, 0, 1, 4);

    // The clicked and activated signals report the user's action, not a change made by code, so
    // the slots can set buttons and combo entries without setting one another off. editingFinished
    // can come again with the text unchanged, for example on a second Return, which is why the
    // field slots compare with the provider first.
    connect(mServerEdit, &QLineEdit::editingFinished, this, &TfsSettingsPanel::serverURLSet);
    connect(mPathEdit, &QLineEdit::editingFinished, this, &TfsSettingsPanel::connectionPathSet);
    connect(mPortEdit, &QLineEdit::editingFinished, this, &TfsSettingsPanel::connectionPortSet);
    connect(mHttpButton, &QRadioButton::clicked, this, &TfsSettingsPanel::updateConnectionProtocol);
    connect(mHttpsButton, &QRadioButton::clicked, this, &TfsSettingsPanel::updateConnectionProtocol);
    connect(mGenerateButton, &QRadioButton::clicked, this, &TfsSettingsPanel::updateGroupEnabledState);
    connect(mExistingButton, &QRadioButton::clicked, this, &TfsSettingsPanel::updateGroupEnabledState);
    connect(mWorkspaceCombo, qOverload<int>(&QComboBox::activated), this, &TfsSettingsPanel::workspaceSet);
    // The lambda is needed because the signal carries no argument and a slot's default argument
    // does not count in a direct connection. The call without an error text also replaces an
    // earlier error hint.
    connect(this, &SourceControlSettingsWidget::settingsChanged, this, [this] { updateAssistantHint(); });

    // A provider that is already initialised may not emit the signal again, so its workspace type
    // is taken over directly. This needs the hint label and the combo box to exist.
    if (edited->isInitialized())
        updateWorkspaceType();
    updateAssistantHint();
}

// QObject drops connections in its own destructor, which runs after this class's part is gone and
// after QWidget has deleted the child fields. A signal sent in between would call a slot on a
// half-destroyed panel.
TfsSettingsPanel::~TfsSettingsPanel()
{
    // The edits lose their focus while the widget goes away; nothing may reach the providers then.
    for (QObject* sender : std::initializer_list<QObject*> { mServerEdit, mPathEdit, mPortEdit, mHttpButton,
             mHttpsButton, mGenerateButton, mExistingButton, mWorkspaceCombo, editedProvider() })
        disconnect(sender, nullptr, this, nullptr);
}

TfsProvider* TfsSettingsPanel::editedProvider() const
{
    return static_cast<TfsProvider*>(mEditedProvider.data());
}

TfsProvider* TfsSettingsPanel::live() const
{
    return static_cast<TfsProvider*>(mLiveProvider.data());
}

// Compares identity, not settings, so it is also false when edit-copy mode fell back to the live
// provider.
bool TfsSettingsPanel::editsCopyOfLive() const
{
    return mEditedProvider.data() != mLiveProvider.data();
}

// Compares the composed URLs, so a different port, protocol or path counts as another server. The
// live provider's workspace name is reused for the edited one on this condition, as the name
// belongs to one server.
bool TfsSettingsPanel::sameServer() const
{
    return live()->composedServerUrl() == editedProvider()->composedServerUrl();
}

// Adds no check of its own: the result tells whether the message came in empty.
bool TfsSettingsPanel::validateSettings(QString& message)
{
    return message.isEmpty();
}

bool TfsSettingsPanel::apply()
{
    if (editsCopyOfLive())
        copyConnection(*editedProvider(), *live());
    return true;
}

// For edits that change which server is asked. Choosing a workspace does not come through here, as
// the list of workspaces stays the same.
void TfsSettingsPanel::connectionChanged()
{
    editedProvider()->requestAvailableWorkspaces();
    emit settingsChanged();
}

void TfsSettingsPanel::serverURLSet()
{
    if (mServerEdit->text() == editedProvider()->serverURL())
        return;
    editedProvider()->setServerURL(mServerEdit->text());
    connectionChanged();
}

void TfsSettingsPanel::connectionPathSet()
{
    if (mPathEdit->text() == editedProvider()->connectionPath())
        return;
    editedProvider()->setConnectionPath(mPathEdit->text());
    connectionChanged();
}

void TfsSettingsPanel::connectionPortSet()
{
    // What is no port is refused with its reason, never stored as 0: the field shows the port kept.
    const QString typed = mPortEdit->text().trimmed();
    // 70000 or an empty field gives no value: the field returns to the provider's port, and the
    // provider is neither changed nor asked again.
    const std::optional<long long> read = readTypedWholeNumber(typed, 1, 65535);
    if (!read) {
        mPortEdit->setText(QString::number(editedProvider()->connectionPort()));
        showFieldRefusal(mPortEdit, tr("\"%1\" is no port: a port is a whole number from 1 to 65535.").arg(typed));
        return;
    }
    showFieldRefusal(mPortEdit, QString());
    const int port = int(*read);
    mPortEdit->setText(QString::number(port));
    if (port == editedProvider()->connectionPort())
        return;
    editedProvider()->setConnectionPort(port);
    connectionChanged();
}

void TfsSettingsPanel::updateConnectionProtocol()
{
    TfsProvider* edited = editedProvider();
    const bool https = mHttpsButton->isChecked();
    if ((edited->connectionProtocol() == QLatin1String("https")) == https)
        return;
    // The port follows the protocol when it is 8080 or 443, the two paired here with HTTP and
    // HTTPS: 8080 becomes 443 on a change to HTTPS and 443 becomes 8080 on the way back, while a
    // typed 9000 stays. Port and protocol are both stored before connectionChanged(), so the
    // request goes out with the matching pair.
    const int port = edited->connectionPort();
    if (port == 8080 || port == 443) {
        const int newPort = https ? 443 : 8080;
        mPortEdit->setText(QString::number(newPort));
        edited->setConnectionPort(newPort);
    }
    edited->setConnectionProtocol(https ? QStringLiteral("https") : QStringLiteral("http"));
    connectionChanged();
}

void TfsSettingsPanel::workspaceSet()
{
    if (mWorkspaceCombo->currentText() == editedProvider()->workspaceName())
        return;
    editedProvider()->setWorkspaceName(mWorkspaceCombo->currentText());
    emit settingsChanged();
}

// A name that is not in the list gives index -1, which clears the selection. The match is
// case-sensitive, like the contains() test in populateAvailableWorkspacesCombo.
void TfsSettingsPanel::selectWorkspaceEntry(const QString& name)
{
    mWorkspaceCombo->setCurrentIndex(mWorkspaceCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfsSettingsPanel::populateAvailableWorkspacesCombo(const QStringList& workspaces)
{
    TfsProvider* edited = editedProvider();
    QString name = edited->workspaceName();
    // A copy that has no workspace name yet starts from the live provider's, provided the user
    // wants an existing workspace and the server is the same.
    if (name.isEmpty() && mExistingButton->isChecked() && sameServer()) {
        name = live()->workspaceName();
        edited->setWorkspaceName(name);
    }
    mWorkspaceCombo->clear();
    mWorkspaceCombo->addItems(workspaces);
    if (workspaces.contains(name, Qt::CaseSensitive)) {
        selectWorkspaceEntry(name);
    } else {
        // The placeholder leaves the combo box with one entry at index 0, so updateAssistantHint
        // neither asks for a choice nor says the list is being retrieved. With real entries the
        // index becomes -1, which does bring up the request to choose one.
        if (workspaces.isEmpty()) {
            mWorkspaceCombo->addItem(QStringLiteral("No workspace available"));
            edited->setWorkspaceName(QString());
            mWorkspaceCombo->setCurrentIndex(0);
        } else {
            mWorkspaceCombo->setCurrentIndex(-1);
        }
        if (mExistingButton->isChecked())
            emit settingsChanged();
    }
    updateAssistantHint();
}

void TfsSettingsPanel::updateGroupEnabledState()
{
    if (mUpdatingWorkspaceType)
        return;
    TfsProvider* edited = editedProvider();
    mWorkspaceRow->setEnabled(mExistingButton->isChecked());
    if (mGenerateButton->isChecked()) {
        // Going back to a generated workspace restores the name of the live one while the server
        // is unchanged; otherwise the name is emptied, which updateWorkspaceType also treats as
        // generated.
        if (editsCopyOfLive() && live()->isWorkspaceGenerated() && sameServer()) {
            edited->setWorkspaceName(live()->workspaceName());
            selectWorkspaceEntry(live()->workspaceName());
        } else {
            edited->setWorkspaceName(QString());
            mWorkspaceCombo->setCurrentIndex(-1);
        }
    } else {
        // The combo box is emptied before the hint is updated, because a count of 0 is what
        // selects the text about retrieving the list. The new list then arrives in
        // populateAvailableWorkspacesCombo.
        mWorkspaceCombo->clear();
        updateAssistantHint();
        edited->requestAvailableWorkspaces();
    }
    emit settingsChanged();
}

void TfsSettingsPanel::updateWorkspaceType()
{
    // Replaces just the waiting hint, so that an error already on display stays readable.
    if (mHintLabel->text() == RetrievingDescription)
        updateAssistantHint();
    if (!editsCopyOfLive())
        return;
    // While the flag is set, updateGroupEnabledState does nothing, so it cannot overwrite the name
    // being shown. The former value is put back at the end, so a nested call does not clear the
    // flag for the outer one.
    const bool wasUpdating = mUpdatingWorkspaceType;
    mUpdatingWorkspaceType = true;
    TfsProvider* edited = editedProvider();
    const bool generated = edited->isWorkspaceGenerated() || edited->workspaceName().isEmpty();
    (generated ? mGenerateButton : mExistingButton)->setChecked(true);
    mWorkspaceRow->setEnabled(mExistingButton->isChecked());
    selectWorkspaceEntry(edited->workspaceName());
    // The answer arrives through filesMapping in isWorkspaceValidForProject. Without a project
    // path or a workspace name there is nothing to check.
    if (!mProjectPath.isEmpty() && !edited->workspaceName().isEmpty())
        edited->determineFileMapping({ mProjectPath });
    mUpdatingWorkspaceType = wasUpdating;
}

void TfsSettingsPanel::isWorkspaceValidForProject(const QStringList& mapped, const QStringList& unmapped)
{
    Q_UNUSED(mapped);
    if (unmapped.isEmpty()) {
        selectWorkspaceEntry(editedProvider()->workspaceName());
    } else {
        QString text = QStringLiteral("TFS Workspace chosen is not suitable for the project. The following file(s) "
                                      "or folder(s) is outside of mapping.");
        for (const QString& path : unmapped)
            text += QStringLiteral("\n%1").arg(path);
        ExtendedMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        box.setText(text);
        box.exec();
        // The rejected choice is undone: the provider returns to the live workspace name on the
        // same server, or to none on another, and the combo box shows no selection.
        mWorkspaceCombo->setCurrentIndex(-1);
        editedProvider()->setWorkspaceName(sameServer() ? live()->workspaceName() : QString());
    }
    emit settingsChanged();
}

void TfsSettingsPanel::updateAssistantHint(const QString& error)
{
    QString hint = hintForError(error);
    if (hint.isEmpty()) {
        if (!editedProvider()->isInitialized())
            hint = RetrievingDescription;
        // Not an else branch: a missing server address, or a missing choice of workspace, replaces
        // the waiting text set just above. The waiting text stays when none of these cases
        // applies.
        if (mServerEdit->text().isEmpty())
            hint = QStringLiteral("Please provide a suitable URL for the TFS server.");
        else if (mExistingButton->isChecked() && mWorkspaceCombo->currentIndex() < 0 && mWorkspaceCombo->count() > 0)
            hint = QStringLiteral("Please select an appropriate existing workspace from the drop down");
        else if (mExistingButton->isChecked() && mWorkspaceCombo->count() == 0)
            hint = QStringLiteral("Retrieving the list available workspaces from the server...");
    }
    mHintLabel->setText(hint);
    mHintBox->setVisible(!hint.isEmpty());
}
