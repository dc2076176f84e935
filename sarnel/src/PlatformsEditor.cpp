/*
 * Lets the user list, add, rename, remove and configure a workspace's platforms. Adding and
 * removing act on the workspace's objects; the model follows through the workspace's platformAdded
 * and platformRemoved signals, and the view follows the model. A change of the list's current row
 * makes the details pane rebuild its widgets for that platform. Adding, removing and the edits in
 * the details pane each run inside an UndoMacroScope.
 */
#include "PlatformsEditor.h"

#include "AppStyleProperties.h"
#include "Browser/FileNameValidator.h"
#include "Browser/ManagedObjectItemDelegate.h"
#include "EncodingSettingWidget.h"
#include "ExtendedMessageBox.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>

// Without a workspace the model stays empty. Platforms already there are added through the same
// slot that later signals use, so both get the same ordering and duplicate check.
PlatformsModel::PlatformsModel(Workspace* workspace, QObject* parent)
    : QAbstractListModel(parent)
{
    if (!workspace)
        return;
    connect(workspace, &Workspace::platformAdded, this, &PlatformsModel::addPlatform);
    connect(workspace, &Workspace::platformRemoved, this, &PlatformsModel::removePlatform);
    for (ManagedObject* platform : workspace->platforms())
        addPlatform(platform);
}

// Searches by pointer rather than by key, since a key holds the name from the time of adding and
// no longer matches after a rename. The row is the entry's place in the map's order.
int PlatformsModel::rowOf(const ManagedObject* platform) const
{
    int row = 0;
    for (auto it = mPlatforms.cbegin(); it != mPlatforms.cend(); ++it, ++row) {
        if (it.value() == platform)
            return row;
    }
    return -1;
}

void PlatformsModel::addPlatform(ManagedObject* object)
{
    auto* platform = qobject_cast<Platform*>(object);
    if (!platform || rowOf(platform) >= 0)
        return;
    // Keyed by name, then id: two platforms of one name both show.
    const QPair<QString, QString> key(platform->name(), platform->id().toString());
    // Qt wants the row announced before the model changes, yet the row is known only once the key
    // is in place. So the insertion is made in a copy, which replaces the map between the begin
    // and end calls. With "A" and "C" present, adding "B" gives row 1.
    QMap<QPair<QString, QString>, Platform*> after = mPlatforms;
    after.insert(key, platform);
    const int row = int(std::distance(after.begin(), after.find(key)));
    beginInsertRows(QModelIndex(), row, row);
    mPlatforms = after;
    endInsertRows();
}

// The object is compared by address and its name isn't read, so a rename since it was added
// doesn't matter. An unknown platform is ignored without any row signal.
void PlatformsModel::removePlatform(ManagedObject* platform)
{
    const int row = rowOf(platform);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // addPlatform() refuses a platform that is already listed, so this erases one entry, matching
    // the single row announced.
    for (auto it = mPlatforms.begin(); it != mPlatforms.end();)
        it = it.value() == platform ? mPlatforms.erase(it) : std::next(it);
    endRemoveRows();
}

int PlatformsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : mPlatforms.size();
}

// Null for an invalid index, one of another model or a row out of range; data() and setData() rely
// on this as their check. The map has no access by position, so the look-up walks to the row.
Platform* PlatformsModel::platformAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= mPlatforms.size())
        return nullptr;
    return std::next(mPlatforms.cbegin(), index.row()).value();
}

// A null or unlisted platform gives an invalid index, which addNewPlatform() tests before it
// selects.
QModelIndex PlatformsModel::indexForPlatform(Platform* platform) const
{
    const int row = rowOf(platform);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QVariant PlatformsModel::data(const QModelIndex& index, int role) const
{
    Platform* platform = platformAt(index);
    if (!platform)
        return QVariant();
    // Editing starts from the bare name; with the display text, the type in brackets would end up
    // in the name.
    if (role == Qt::EditRole)
        return platform->name();
    if (role != Qt::DisplayRole)
        return QVariant();
    const QString typeName = Platform::hardwareTypeNames().value(platform->hardwareType());
    // A platform "Deck" of a type named "Desktop" shows as "Deck (Desktop)", while one named
    // "Desktop" shows the name once.
    return platform->name() == typeName ? platform->name() : QStringLiteral("%1 (%2)").arg(platform->name(), typeName);
}

Qt::ItemFlags PlatformsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    return index.isValid() ? result | Qt::ItemIsEditable : result;
}

bool PlatformsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Platform* platform = platformAt(index);
    if (role != Qt::EditRole || !platform)
        return false;
    // The entry keeps its old key, so the row stays where it is while the name changes and
    // dataChanged for this one index is enough.
    platform->setName(value.toString());
    emit dataChanged(index, index);
    return true;
}

PlatformDetailsEditor::PlatformDetailsEditor(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout must exist by now, because setPlatform() adds its content to it. Null shows the
    // hint.
    setPlatform(nullptr);
}

Platform* PlatformDetailsEditor::platform() const
{
    return mPlatform.data();
}

// Builds the pane anew for the platform, or shows a hint for null. Nothing is updated in place, so
// widgets of the former platform can't write to the new one.
void PlatformDetailsEditor::setPlatform(Platform* platform)
{
    // Deleting the old content takes its child widgets along, and mSubDirectory, a QPointer, turns
    // null with its line edit. On the first call there is nothing to delete.
    delete mContent.data();
    mPlatform = platform;
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (platform) {
        layout->addWidget(new QLabel(tr("Output sub-directory:"), content));
        auto* edit = new QLineEdit(platform->subDirectory(), content);
        connect(edit, &QLineEdit::editingFinished, this, &PlatformDetailsEditor::setSubDirectory);
        mSubDirectory = edit;
        layout->addWidget(edit);
        layout->addSpacing(12);
        layout->addWidget(new QLabel(tr("Speaker mode:"), content));
        layout->addWidget(new PlatformSpeakerFormatEditor(platform, content));
        layout->addSpacing(12);
        layout->addWidget(new QLabel(tr("Default encoding setting:"), content));
        layout->addWidget(new EncodingSettingWidget(platform, content));
        layout->addStretch();
    } else {
        layout->addStretch();
        auto* hint = new QLabel(tr("Select a platform to view its settings"), content);
        hint->setStyleSheet(appStyleString(QStringLiteral("HintLabel.StyleSheet")));
        hint->setAlignment(Qt::AlignCenter);
        layout->addWidget(hint);
        layout->addStretch();
    }
    mContent = content;
    this->layout()->addWidget(content);
}

// Stores the typed directory if the validator finds it acceptable; otherwise, an intermediate
// state included, the field goes back to the platform's present value.
void PlatformDetailsEditor::setSubDirectory()
{
    // Both are QPointers, so a platform or field deleted in the meantime ends the call here.
    if (!mPlatform || !mSubDirectory)
        return;
    UndoMacroScope scope(tr("Set Platform Subdirectory"));
    // A copy, since validate() takes the text by reference and may change it; what it leaves is
    // what gets stored.
    QString text = mSubDirectory->text();
    FileNameValidator validator;
    validator.setAllowWhitespace(true);
    validator.setAllowPathSeparators(true);
    int position = 0;
    const QValidator::State state = validator.validate(text, position);
    if (state == QValidator::Acceptable) {
        mPlatform->setPropertyValue("subDirectory", text);
        return;
    }
    mSubDirectory->setText(mPlatform->subDirectory());
}

PlatformSpeakerFormatEditor::PlatformSpeakerFormatEditor(Platform* platform, QWidget* parent)
    : QWidget(parent)
    , mPlatform(platform)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const struct
    {
        // The mode serves as the button's id in the group, so the press signal delivers the value
        // to store without a further table.
        const char* text;
        int mode;
    } buttons[] = { { "Stereo", 3 }, { "5.1 Surround", 6 }, { "7.1 Surround", 7 } };
    for (const auto& b : buttons) {
        auto* button = new QRadioButton(tr(b.text), this);
        // The object name stays untranslated, so the button can be found in any language.
        button->setObjectName(QString::fromLatin1(b.text));
        group->addButton(button, b.mode);
        layout->addWidget(button);
        // With no platform, or a mode outside the table, no button is checked.
        button->setChecked(platform && platform->speakerFormat() == b.mode);
    }
    // idPressed comes from a press and not from setChecked(), so showing the present mode doesn't
    // write it back.
    connect(group, &QButtonGroup::idPressed, this, &PlatformSpeakerFormatEditor::updateForButtonChecked);
}

void PlatformSpeakerFormatEditor::updateForButtonChecked(int button)
{
    if (!mPlatform)
        return;
    UndoMacroScope scope(tr("Set Speaker Mode"));
    mPlatform->setPropertyValue("speakerFormat", button);
}

PlatformsEditor::PlatformsEditor(Workspace* workspace, QWidget* parent)
    : QFrame(parent)
    , mWorkspace(workspace)
    , mModel(new PlatformsModel(workspace, this))
    , mList(new QListView(this))
    , mDetails(new PlatformDetailsEditor(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    mList->setModel(mModel);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setDragEnabled(false);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is built on the data set, so without one the list keeps its default delegate.
    if (workspace && workspace->dataSet())
        mList->setItemDelegate(new ManagedObjectItemDelegate(workspace->dataSet(), mList));
    // Both are watched, as a context menu event can reach the list itself, from the keyboard for
    // example, or its viewport.
    mList->installEventFilter(this);
    mList->viewport()->installEventFilter(this);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(mList->selectionModel(), &QItemSelectionModel::currentChanged, this, &PlatformsEditor::updateCurrentPlatform);
    layout->addWidget(mList, 1);
    layout->addWidget(mDetails, 2);
    setStyleSheet(appStyleString(QStringLiteral("PlatformsEditor.StyleSheet")));
}

// Shows the context menu for the list and consumes the event by returning true; other events take
// the normal way. The menu lives on the stack, and exec() returns only after it closes, so its
// actions still exist while the slots run.
bool PlatformsEditor::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched != mList && watched != mList->viewport()) || event->type() != QEvent::ContextMenu)
        return QFrame::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    QMenu menu;
    QMenu* add = menu.addMenu(tr("Add Platform"));
    const QMap<int, QString>& names = Platform::hardwareTypeNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        connect(add->addAction(it.value()), &QAction::triggered, this, &PlatformsEditor::addNewPlatform);
    // indexAt() expects viewport coordinates, while an event sent to the list counts from the
    // list's corner, frame included. With a frame of 1 pixel, (10, 10) becomes (9, 9).
    const QPoint position = watched == mList ? mList->viewport()->mapFrom(mList, menuEvent->pos()) : menuEvent->pos();
    if (mList->indexAt(position).isValid())
        connect(menu.addAction(tr("Remove Platform")), &QAction::triggered, this, &PlatformsEditor::removeSelectedPlatform);
    menu.exec(menuEvent->globalPos());
    return true;
}

void PlatformsEditor::addNewPlatform()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!mWorkspace)
        return;
    // The type is found again by comparing the action's text with the type names, so the menu must
    // show those names unchanged. When the slot is called without a matching action, type 0 is
    // used.
    int hardwareType = 0;
    const QMap<int, QString>& names = Platform::hardwareTypeNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (action && it.value() == action->text()) {
            hardwareType = it.key();
            break;
        }
    }
    Platform* platform = nullptr;
    {
        // The inner block ends the undo macro before the selection changes, so creation and
        // initialisation share one macro and selecting stays out of it.
        UndoMacroScope scope(tr("Add Platform"));
        ManagedObjectPtr made = createNewObject(mWorkspace, QStringLiteral("Platform"));
        platform = qobject_cast<Platform*>(made.data());
        if (platform)
            platform->initializeForHardwareType(hardwareType);
    }
    // The new row exists once the model has handled the workspace's signal. If creation gave no
    // platform, the index is invalid and the selection stays.
    const QModelIndex index = mModel->indexForPlatform(platform);
    if (index.isValid())
        mList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void PlatformsEditor::removeSelectedPlatform()
{
    Platform* platform = mModel->platformAt(mList->currentIndex());
    if (!platform)
        return;
    // Asked before the undo macro opens, so a refusal leaves no trace in the undo history.
    if (ExtendedMessageBox::warning(this, tr("Remove Platform"),
            tr("Are you sure you want to remove the selected platform? This will remove all associated encoding "
               "settings."),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    UndoMacroScope scope(tr("Remove Platform"));
    platform->deleteObject();
}

void PlatformsEditor::updateCurrentPlatform()
{
    // With no current row platformAt() gives null, and the pane falls back to its hint.
    mDetails->setPlatform(mModel->platformAt(mList->currentIndex()));
}
