/*
 * Builds the form for a Perforce connection, writes finished edits into one provider object and
 * redraws its lists from that provider's signals. The constructor asks for the users; their
 * arrival runs populateAvailableUsersCombo, which asks for the workspaces, whose arrival runs
 * populateAvailableClientsCombo. Once the provider reports that it is initialized, its workspace
 * is checked against the project folder and dropped if files are unmapped. settingsChanged also
 * comes back to the panel itself, which recomputes the hint. The hint label doubles as the
 * validation state, and apply copies the edited settings back to the live provider.
 */
#include "PerforceSettingsPanel.h"

#include "ExtendedMessageBox.h"
#include "Framework/PathUtilities.h"
#include "ManagedObjectFactory.h"
#include "SourceControl/Perforce/PerforceProvider.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// The caption is translated for display, while the second string is what setP4Charset receives and
// what the constructor looks for when it preselects an entry. The values must stay untranslated
// and unchanged, or a stored charset no longer finds its caption.
QList<QPair<QString, QString>> PerforceSettingsPanel::characterEncodings()
{
    const auto tr = [](const char* text) { return PerforceSettingsPanel::tr(text); };
    return {
        { tr("None"), QString() },
        { tr("Unicode (UTF-8)"), QStringLiteral("utf8-bom") },
        { tr("Unicode (UTF-8, no BOM)"), QStringLiteral("utf8") },
        { tr("Unicode (UTF-16)"), QStringLiteral("utf16") },
        { tr("Unicode (UTF-16, no BOM)"), QStringLiteral("utf16-nobom") },
        { tr("Unicode (UTF-16, Big-Endian)"), QStringLiteral("utf16be") },
        { tr("Unicode (UTF-16, Big-Endian, no BOM)"), QStringLiteral("utf16be-nobom") },
        { tr("Unicode (UTF-32)"), QStringLiteral("utf32") },
        { tr("Unicode (UTF-32, no BOM)"), QStringLiteral("utf32-nobom") },
        { tr("Unicode (UTF-32, Big-Endian)"), QStringLiteral("utf32be") },
        { tr("Unicode (UTF-32, Big-Endian, no BOM)"), QStringLiteral("utf32be-nobom") },
        { tr("Western European (ISO 8895-1)"), QStringLiteral("iso8859-1") },
        { tr("Western European (WinAnsi 1252)"), QStringLiteral("winansi") },
        { tr("Western European (Mac OS Roman)"), QStringLiteral("macosroman") },
        { tr("Western European (ISO 8895-15)"), QStringLiteral("iso8859-15") },
        { tr("Japanese (Shift-JIS)"), QStringLiteral("shiftjis") },
        { tr("Japanese (EUC-JP)"), QStringLiteral("eucjp") },
        { tr("Cyrillic (ISO 8895-5)"), QStringLiteral("iso8859-5") },
        { tr("Cyrillic (KOI8-R)"), QStringLiteral("koi8-r") },
        { tr("Cyrillic (WinAnsi 1251)"), QStringLiteral("cp1251") },
        { tr("Korean (CP949)"), QStringLiteral("cp949") },
        { tr("Chinese (CP936 GBK)"), QStringLiteral("cp936") },
        { tr("Chinese (CP950 Big5)"), QStringLiteral("cp950") },
    };
}

PerforceSettingsPanel::PerforceSettingsPanel(
    PerforceProvider* provider, const QString& projectPath, bool editCopy, bool browseMode, QWidget* parent)
    : SourceControlSettingsWidget(editCopy, browseMode, parent)
    , mProjectPath(projectPath)
    , mLiveProvider(provider)
{
    if (editCopy) {
        mEditedProvider = PerforceProvider::createCopy(ManagedObjectFactory(provider->model()), provider,
                                                       QUuid::createUuid());
        // Never part of the project: it is kept alive by the reference alone.
        if (mEditedProvider)
            mEditedProvider->deleteObject();
    }
    // Without a copy, whether or not one was asked for, the panel works on the live provider:
    // edits then reach it immediately and apply has nothing left to copy.
    if (!mEditedProvider)
        mEditedProvider = mLiveProvider;
    PerforceProvider* edited = editedProvider();

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(0, 12);
    grid->setColumnMinimumWidth(3, 12);
    grid->setRowMinimumHeight(0, 14);
    grid->addWidget(new QLabel(tr("Connection Settings"), this), 0, 0, 1, 4);

    mServerEdit = new QLineEdit(edited->p4Port(), this);
    mServerEdit->setObjectName(QStringLiteral("m_serverText"));
    mHostEdit = new QLineEdit(edited->p4Host(), this);
    mCharsetCombo = new QComboBox(this);
    for (const auto& encoding : characterEncodings())
        mCharsetCombo->addItem(encoding.first, encoding.second);
    // Adding the first item to an empty combo box selects it, so the selection is reset; a charset
    // that is not in the list then shows as blank instead of as the first entry.
    mCharsetCombo->setCurrentIndex(-1);
    for (int i = 0; i < mCharsetCombo->count(); ++i) {
        if (mCharsetCombo->itemData(i).toString() == edited->p4Charset()) {
            mCharsetCombo->setCurrentIndex(i);
            break;
        }
    }
    mUserCombo = new QComboBox(this);
    mUserCombo->setObjectName(QStringLiteral("m_userCombo"));
    mUserCombo->setEditable(true);
    mPasswordEdit = new QLineEdit(edited->p4Password(), this);
    mPasswordEdit->setEchoMode(QLineEdit::Password);

    const QList<QPair<QString, QWidget*>> rows = {
        { tr("Server:"), mServerEdit },
        { tr("Host:"), mHostEdit },
        { tr("Character Encoding:"), mCharsetCombo },
        { tr("User:"), mUserCombo },
        { tr("Password:"), mPasswordEdit },
    };
    // Row 0 is the heading, so entry i goes to grid row i + 1: the password, i = 4, lands in row
    // 5. The workspace group and the hint box have the fixed rows 6 and 7, which must move down if
    // an entry is added.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(caption(rows[i].first, this), i + 1, 1);
        grid->addWidget(rows[i].second, i + 1, 2);
    }

    mWorkspaceGroup = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(mWorkspaceGroup);
    mGenerateButton = new QRadioButton(
        browseMode ? tr("All Projects") : tr("Automatically generate and manage client workspace"), mWorkspaceGroup);
    mExistingButton = new QRadioButton(
        browseMode ? tr("Projects within Client Workspace") : tr("Use an existing client workspace"), mWorkspaceGroup);
    mWorkspaceRow = new QWidget(mWorkspaceGroup);
    auto* rowLayout = new QHBoxLayout(mWorkspaceRow);
    rowLayout->setContentsMargins(12, 0, 12, 0);
    rowLayout->addWidget(new QLabel(tr("Client Workspace:"), mWorkspaceRow));
    mWorkspaceCombo = new QComboBox(mWorkspaceRow);
    mWorkspaceCombo->setObjectName(QStringLiteral("m_workspaceCombo"));
    mWorkspaceCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mWorkspaceCombo->setEnabled(false);
    rowLayout->addWidget(mWorkspaceCombo);
    groupLayout->addWidget(mGenerateButton);
    groupLayout->addWidget(mExistingButton);
    groupLayout->addWidget(mWorkspaceRow);
    grid->addWidget(mWorkspaceGroup, 6, 1, 1, 2);

    mHintBox = new QGroupBox(this);
    auto* hintLayout = new QVBoxLayout(mHintBox);
    mHintLabel = new QLabel(mHintBox);
    mHintLabel->setWordWrap(true);
    hintLayout->addWidget(mHintLabel);
    mHintBox->setVisible(false);
    grid->addWidget(mHintBox, 7, 0, 1, 4);

    connect(edited, &PerforceProvider::availableUsersUpdated, this, &PerforceSettingsPanel::populateAvailableUsersCombo);
    connect(edited, &PerforceProvider::availableClientsUpdated, this,
            &PerforceSettingsPanel::populateAvailableClientsCombo);
    connect(edited, &SourceControlProvider::initialized, this, &PerforceSettingsPanel::checkIfWorkspaceIsMapped);
    connect(edited, &WorkspaceBasedSourceControlProvider::filesMapping, this,
            &PerforceSettingsPanel::isWorkspaceValidForProject);
    connect(edited, &SourceControlProvider::errorOccurred, this, &PerforceSettingsPanel::updateAssistantHint);
    // editingFinished also fires when a field loses focus without a change, which is why the slots
    // compare with the provider first and return early. Otherwise tabbing through the form would
    // clear the lists.
    connect(mServerEdit, &QLineEdit::editingFinished, this, &PerforceSettingsPanel::p4PortSet);
    connect(mHostEdit, &QLineEdit::editingFinished, this, &PerforceSettingsPanel::p4HostSet);
    connect(mPasswordEdit, &QLineEdit::editingFinished, this, &PerforceSettingsPanel::p4PasswordSet);
    connect(mCharsetCombo, qOverload<int>(&QComboBox::activated), this, &PerforceSettingsPanel::p4CharsetSet);
    connect(mUserCombo, qOverload<int>(&QComboBox::activated), this, &PerforceSettingsPanel::p4UserSet);
    connect(mUserCombo->lineEdit(), &QLineEdit::editingFinished, this, &PerforceSettingsPanel::p4UserSet);
    // clicked is not emitted by setChecked, so presetting the buttons below does not run
    // updateGroupEnabledState and overwrite the provider's workspace.
    connect(mGenerateButton, &QRadioButton::clicked, this, &PerforceSettingsPanel::updateGroupEnabledState);
    connect(mExistingButton, &QRadioButton::clicked, this, &PerforceSettingsPanel::updateGroupEnabledState);
    connect(mWorkspaceCombo, qOverload<const QString&>(&QComboBox::textActivated), this,
            &PerforceSettingsPanel::p4WorkspaceSet);

    if (edited->isWorkspaceGenerated())
        mGenerateButton->setChecked(true);
    else
        mExistingButton->setChecked(true);
    mWorkspaceRow->setEnabled(mExistingButton->isChecked());

    // The lambda calls the slot without an error, so a later change of settings replaces a shown
    // error with the result of the panel's own checks.
    connect(this, &SourceControlSettingsWidget::settingsChanged, this, [this] { updateAssistantHint(); });
    edited->updateAvailableUsers();
    updateAssistantHint();
}

PerforceSettingsPanel::~PerforceSettingsPanel()
{
    // The edits lose their focus while the widget goes away, after the providers are released.
    for (QObject* sender : std::initializer_list<QObject*>{ mServerEdit, mHostEdit, mPasswordEdit, mUserCombo,
                                                           mUserCombo->lineEdit(), mCharsetCombo, mWorkspaceCombo,
                                                           mGenerateButton, mExistingButton, editedProvider() })
        disconnect(sender, nullptr, this, nullptr);
}

PerforceProvider* PerforceSettingsPanel::editedProvider() const
{
    return static_cast<PerforceProvider*>(mEditedProvider.data());
}

PerforceProvider* PerforceSettingsPanel::live() const
{
    return static_cast<PerforceProvider*>(mLiveProvider.data());
}

// Tells whether names known to the live provider can be reused for the edited one. The user list
// needs the same server (includeUser false), the workspace the same server and user (true). Host,
// charset and password are not compared.
bool PerforceSettingsPanel::sameConnection(bool includeUser) const
{
    return live()->p4Port() == editedProvider()->p4Port()
           && (!includeUser || live()->p4User() == editedProvider()->p4User());
}

// There is no separate check: whatever text was last left in the label decides, and an empty label
// is valid. An error reported by the provider therefore fails validation until the hint is
// replaced.
bool PerforceSettingsPanel::validateSettings(QString& hint)
{
    hint = mHintLabel->text();
    return hint.isEmpty();
}

bool PerforceSettingsPanel::apply()
{
    PerforceProvider* edited = editedProvider();
    qDebug().noquote() << "PerforceSettingsPanel::apply()";
    qDebug().noquote() << "P4Port: " + edited->p4Port();
    qDebug().noquote() << "P4Host: " + edited->p4Host();
    qDebug().noquote() << "P4Charset: " + edited->p4Charset();
    qDebug().noquote() << "P4User: " + edited->p4User();
    qDebug().noquote() << "P4Workspace: " + edited->workspaceName();
    if (edited != live())
        live()->copySettingsFrom(*edited);
    return true;
}

// Empties the list only. The provider keeps its workspace name, so populateAvailableClientsCombo
// can select it again if the next list contains it.
void PerforceSettingsPanel::clearWorkspaceBox()
{
    mWorkspaceCombo->clear();
}

// Users and workspaces belong to one server, so both lists are dropped before the new address is
// set. In this order, lists that arrive during setP4Port are not wiped afterwards.
void PerforceSettingsPanel::p4PortSet()
{
    if (mServerEdit->text() == editedProvider()->p4Port())
        return;
    mUserCombo->clear();
    clearWorkspaceBox();
    mWorkspaceCombo->setEnabled(false);
    updateAssistantHint();
    editedProvider()->setP4Port(mServerEdit->text());
    emit settingsChanged();
}

void PerforceSettingsPanel::p4HostSet()
{
    if (mHostEdit->text() == editedProvider()->p4Host())
        return;
    mUserCombo->clear();
    clearWorkspaceBox();
    editedProvider()->setP4Host(mHostEdit->text());
    emit settingsChanged();
}

void PerforceSettingsPanel::p4CharsetSet()
{
    const QString value = mCharsetCombo->currentData().toString();
    if (value == editedProvider()->p4Charset())
        return;
    mUserCombo->clear();
    clearWorkspaceBox();
    editedProvider()->setP4Charset(value);
    emit settingsChanged();
}

// The user list stays, since it belongs to the server; only the workspace list is dropped. The
// name may be typed freely and need not be in the list.
void PerforceSettingsPanel::p4UserSet()
{
    const QString value = mUserCombo->currentText();
    if (value == editedProvider()->p4User())
        return;
    clearWorkspaceBox();
    editedProvider()->setP4User(value);
    emit settingsChanged();
}

void PerforceSettingsPanel::p4PasswordSet()
{
    const QString value = mPasswordEdit->text();
    if (value == editedProvider()->p4Password())
        return;
    // A hint that mentions a password, in upper or lower case, refers to the old one and is
    // removed before the new one is set.
    if (mHintLabel->text().contains(QLatin1String("password"), Qt::CaseInsensitive))
        mHintLabel->clear();
    clearWorkspaceBox();
    editedProvider()->setP4Password(value);
    emit settingsChanged();
}

// settingsChanged is not emitted here; that is left to checkIfWorkspaceIsMapped and
// isWorkspaceValidForProject.
void PerforceSettingsPanel::p4WorkspaceSet(const QString& name)
{
    editedProvider()->setWorkspaceName(name);
}

void PerforceSettingsPanel::populateAvailableUsersCombo(const QStringList& users)
{
    PerforceProvider* edited = editedProvider();
    const QString user = edited->p4User();
    // Read before the box is cleared, to tell whether the visible user changes. If the box showed
    // the provider's user and the new list has it too, it is only reselected and settingsChanged
    // is not emitted.
    const QString previous = mUserCombo->currentText();
    mUserCombo->clear();
    mUserCombo->addItems(users);
    if (users.contains(user)) {
        mUserCombo->setCurrentIndex(users.indexOf(user));
        if (previous != user)
            emit settingsChanged();
    } else {
        // The edited user is not in the new list. If the server is still that of the live
        // provider, the live user is taken over when listed; otherwise the old name stays as typed
        // text and the provider is not touched.
        if (sameConnection(false) && users.contains(live()->p4User())) {
            edited->setP4User(live()->p4User());
            mUserCombo->setCurrentIndex(users.indexOf(live()->p4User()));
        } else {
            mUserCombo->setEditText(user);
        }
        emit settingsChanged();
    }
    // Requested last, because the branch above may just have changed the provider's user.
    edited->updateAvailableClients(true);
    updateAssistantHint();
}

void PerforceSettingsPanel::populateAvailableClientsCombo(const QStringList& clients)
{
    PerforceProvider* edited = editedProvider();
    const QString name = edited->workspaceName();
    const QString previous = mWorkspaceCombo->currentText();
    mWorkspaceCombo->clear();
    mWorkspaceCombo->addItems(clients);
    mWorkspaceCombo->setEnabled(!clients.isEmpty());
    if (clients.contains(name)) {
        mWorkspaceCombo->setCurrentIndex(clients.indexOf(name));
        if (previous != name)
            emit settingsChanged();
    } else {
        if (sameConnection(true) && clients.contains(live()->workspaceName())) {
            edited->setWorkspaceName(live()->workspaceName());
            mWorkspaceCombo->setCurrentIndex(clients.indexOf(live()->workspaceName()));
        } else {
            // Nothing fits, so the name is removed from the provider and the automatic selection
            // of the first item is undone. With the name ws3 and the list ws1, ws2 the box ends up
            // blank, and in existing-workspace mode updateAssistantHint asks for a choice.
            edited->setWorkspaceName(QString());
            mWorkspaceCombo->setCurrentIndex(-1);
        }
        if (mExistingButton->isChecked())
            emit settingsChanged();
    }
    mWorkspaceGroup->setEnabled(true);
    updateAssistantHint();
}

// Either emits settingsChanged itself, because there is no project or no workspace to compare, or
// starts a mapping query and leaves the signal to isWorkspaceValidForProject.
void PerforceSettingsPanel::checkIfWorkspaceIsMapped()
{
    PerforceProvider* edited = editedProvider();
    mWorkspaceCombo->setCurrentIndex(mWorkspaceCombo->findText(edited->workspaceName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (mProjectPath.isEmpty() || edited->workspaceName().isEmpty()) {
        emit settingsChanged();
        return;
    }
    // "/..." is the Perforce wildcard for everything below a folder: /work/game is asked about as
    // /work/game/...
    edited->determineFileMapping({ correctPathCase(mProjectPath) + QStringLiteral("/...") });
}

// One unmapped path is enough to refuse the workspace. The name then falls back to the live
// provider's if server and user match, and to none otherwise; the box is blanked in both cases.
void PerforceSettingsPanel::isWorkspaceValidForProject(const QStringList& mapped, const QStringList& unmapped)
{
    Q_UNUSED(mapped);
    PerforceProvider* edited = editedProvider();
    if (unmapped.isEmpty()) {
        mWorkspaceCombo->setCurrentIndex(
            mWorkspaceCombo->findText(edited->workspaceName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        QString text = tr("The Perforce workspace you have chosen does not contain some or all of the project's files "
                          "and folders. Items not mapped in the workspace include:\n");
        for (const QString& path : unmapped)
            text += QStringLiteral("%1\n").arg(path);
        ExtendedMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        box.setWindowTitle(tr("Error Finding Project in Workspace"));
        box.setText(text);
        box.setInformativeText(tr("Sarnel will not use the selected workspace for this project."));
        box.exec();
        mWorkspaceCombo->setCurrentIndex(-1);
        edited->setWorkspaceName(sameConnection(true) ? live()->workspaceName() : QString());
    }
    emit settingsChanged();
}

void PerforceSettingsPanel::updateGroupEnabledState()
{
    PerforceProvider* edited = editedProvider();
    const bool existing = mExistingButton->isChecked();
    mWorkspaceRow->setEnabled(existing);
    if (existing) {
        edited->setP4WorkspaceForm(QString());
    } else if (live()->isWorkspaceGenerated() && sameConnection(true)) {
        edited->setWorkspaceName(live()->workspaceName());
        edited->setP4WorkspaceForm(live()->p4WorkspaceForm());
    } else {
        edited->setWorkspaceName(QString());
        edited->setP4WorkspaceForm(QString());
    }
    emit settingsChanged();
}

void PerforceSettingsPanel::updateAssistantHint(const QString& error)
{
    QString hint;
    if (error.isEmpty()) {
        // The checks run in the order server, user, workspace, and the first unmet one gives the
        // hint. An empty list asks for nothing: with a server entered and no lists received yet
        // the hint is empty, and validateSettings accepts it.
        if (mServerEdit->text().isEmpty())
            hint = tr("Please provide a suitable address for the Perforce server.");
        else if (mUserCombo->count() > 0 && (mUserCombo->currentIndex() < 0 || mUserCombo->currentText().isEmpty()))
            hint = tr("Please select an appropriate P4 User.");
        else if (mExistingButton->isChecked() && mWorkspaceCombo->count() > 0 && mWorkspaceCombo->currentIndex() < 0)
            hint = tr("Please select an appropriate existing workspace from the drop down.");
    } else if (error.contains(QLatin1String("Unicode clients require a unicode enabled server."))) {
        // The error is recognised by its English wording, so the literal in the condition must not
        // be translated or reworded; only the hint is translated.
        hint = tr("A unicode enabled server is required for the selected character encoding.");
    } else if (error.contains(QLatin1String("Unicode server permits only unicode enabled clients."))) {
        hint = tr("Please select the character encoding to use with the current connection.");
    } else {
        hint = error;
    }
    mWorkspaceGroup->setEnabled(!mUserCombo->currentText().isEmpty());
    // With the user box disabled, an empty hint changes nothing and an earlier text stays.
    // Otherwise an empty hint clears the label and hides the box, which lets validateSettings
    // succeed.
    if (mUserCombo->isEnabled() || !hint.isEmpty()) {
        mHintLabel->setText(hint);
        mHintBox->setVisible(!hint.isEmpty());
    }
}
