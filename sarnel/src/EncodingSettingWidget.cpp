/*
 * Shows one encoding setting in a strip of three panels and edits it through property accessors.
 * setEncodable() picks the object and listens for changes; updateVisibleEncodingSetting() finds
 * its setting for the active platform and passes it to setEncodingSetting(), which chooses the
 * panels and binds the controls. updateControlsForFormat() then rebinds the number box whenever
 * the format changes. Creating and removing settings are grouped in undo macros, cover the bulk
 * edit's equivalent objects and end by refreshing the strip. The controls must be built before any
 * of these methods runs, as they use the panels unchecked.
 */
#include "EncodingSettingWidget.h"

#include "AudioBin/Asset.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/ModelHelpers.h"
#include "BulkEditModel.h"
#include "Command.h"
#include "EditCommand.h"
#include "EditorView.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectLifecycleCommand.h"
#include "Model.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Deck/DeckControls.h"
#include "Editor/EncodingSettingPanels.h"
#include "Framework/SelectionTint.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "PaintedIcon.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"

#include <QContextMenuEvent>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>

namespace {

// Assets take no part in undo; a folder made a project folder for its first setting leaves the project
// again when that step is undone, and comes back on redo.
class ProjectFolderStep : public EditCommand
{
public:
    ProjectFolderStep(const ManagedObjectPtr& folder, ManagedObject* master)
        : mFolder(folder)
        , mMaster(master)
    {
    }
    EditCommand* clone() const override { return new ProjectFolderStep(mFolder, mMaster); }
    // Does nothing if the folder has already left the graph by another way.
    void undo() override
    {
        if (mFolder && mFolder->isConnectedToGraph())
            mFolder->deleteObject();
    }
    void redo() override
    {
        // The first run finds the folder already made.
        if (!mFolder || mFolder->isConnectedToGraph() || !mMaster)
            return;
        ManagedObjectLifecycleCommand::insertUnrecorded(mFolder.data());
        // Inserting the folder again does not rely on its old link: the relationship to the master
        // folder is made anew, after the folder is back in the graph.
        mFolder->addRelationshipDestination("masterAssetFolder", mMaster);
    }

private:
    ManagedObjectPtr mFolder;
    // Becomes null if the master folder is destroyed, in which case redo() leaves the folder out.
    QPointer<ManagedObject> mMaster;
};

// Gives null if the object, its model, the entity or the singleton is missing, so callers can pass
// a null object and need to test only the result.
ProjectSettings* projectSettingsOf(const ManagedObject* object)
{
    Model* model = object ? object->model() : nullptr;
    Entity* entity = model ? model->entity(QStringLiteral("ProjectSettings")) : nullptr;
    return entity ? qobject_cast<ProjectSettings*>(entity->singletonInstance()) : nullptr;
}

Platform* activePlatformOf(const ManagedObject* object)
{
    ProjectSettings* settings = projectSettingsOf(object);
    return settings ? settings->activePlatform() : nullptr;
}

// A panel of the strip: the panel colour, no outline, corners of 4 pixels.
RoundedRectGraphicsWidget* newPanel(QGraphicsItem* parent)
{
    auto* panel = new RoundedRectGraphicsWidget(parent);
    panel->setBrush(QColor(65, 65, 65));
    panel->setPen(Qt::NoPen);
    panel->setRadius(4.0);
    return panel;
}

} // namespace

EncodingSettingWidget::EncodingSettingWidget(QWidget* parent)
    : QWidget(parent)
{
    buildControls(QStringLiteral(".QGraphicsView { background: transparent; border-radius: 4px; }"));
    // Runs the full update once with no object, which hides the strip until an encodable is set.
    setEncodable(nullptr);
}

// Shows the owner's first setting, or the placeholder panel if it has none. mEncodable stays null
// in this form, so the loading mode and streaming controls stay hidden, no context menu of its own
// appears and a click on the placeholder creates nothing.
EncodingSettingWidget::EncodingSettingWidget(ManagedObject* owner, QWidget* parent)
    : QWidget(parent)
{
    buildControls(QStringLiteral(
        ".QGraphicsView { background: transparent; border: 1px solid #2e2e2e; border-radius: 4px; }"));
    setEncodingSetting(owner ? qobject_cast<EncodingSetting*>(owner->relationshipDestinations("encodingSettings").value(0))
                             : nullptr);
}

// Left to itself, the scene, a child of this widget, would be deleted by QWidget's destructor,
// which runs after the members and the ControlContext base are gone.
EncodingSettingWidget::~EncodingSettingWidget()
{
    // The controls and their accessors go first, while the objects they read are still held.
    delete mView->scene();
    delete mView;
    mView = nullptr;
    mSetting = nullptr;
    mEncodable = nullptr;
}

// Called once, by each constructor. The root item lays the three panels out in a row;
// setEncodingSetting() later decides which of them are visible.
void EncodingSettingWidget::buildControls(const QString& styleSheet)
{
    const QColor captionGrey(160, 160, 160);
    QFont small = font();
    small.setPixelSize(10);
    const auto styleLabel = [&](SimpleLabelGraphicsItem* label) {
        label->setLabelFont(small);
        label->setColor(captionGrey);
        label->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    setStyleSheet(styleSheet);
    setFixedHeight(44);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mView = new QGraphicsView(new QGraphicsScene(this), this);
    mView->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(mView);

    // Has no parent item, so the scene owns it from addItem() on, and deleting the scene deletes
    // the panels and controls with it.
    mRoot = new QGraphicsWidget;
    mView->scene()->addItem(mRoot);
    auto* rootLayout = new QGraphicsLinearLayout(Qt::Horizontal, mRoot);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(2);
    mPlaceholderPanel = newPanel(mRoot);
    mSettingsPanel = newPanel(mRoot);
    mStreamingPanel = newPanel(mRoot);
    rootLayout->addItem(mPlaceholderPanel);
    rootLayout->addItem(mSettingsPanel);
    rootLayout->addItem(mStreamingPanel);

    auto* placeholderLayout = new QGraphicsLinearLayout(Qt::Horizontal, mPlaceholderPanel);
    placeholderLayout->setContentsMargins(6, 6, 6, 6);
    placeholderLayout->setSpacing(6);
    mPlaceholder = new PlaceholderEncodingSettingWidget(mPlaceholderPanel);
    placeholderLayout->addItem(mPlaceholder);
    connect(mPlaceholder, &PlaceholderEncodingSettingWidget::placeholderClicked, this,
            &EncodingSettingWidget::createEncodingSetting);

    auto* grid = new QGraphicsGridLayout(mSettingsPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(6);
    auto* formatCaption = new SimpleLabelGraphicsItem(tr("Encoding Format"));
    styleLabel(formatCaption);
    grid->addItem(formatCaption, 0, 0);
    mFormatControl = new DropdownControl(false);
    mFormatControl->setPreferredWidth(90);
    grid->addItem(mFormatControl, 1, 0);
    // Starts empty because the text depends on the format: updateControlsForFormat() takes it from
    // the bound property's display name.
    mValueCaption = new SimpleLabelGraphicsItem(QString());
    styleLabel(mValueCaption);
    grid->addItem(mValueCaption, 0, 1);
    mValueControl = new NumberBoxControl(false);
    mValueControl->numberBox()->setColor(styleColor(QStringLiteral("Assets.Encoding.Color")));
    mValueControl->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    grid->addItem(mValueControl, 1, 1);
    mLoadingModeControl = new DropdownControl(true);
    mLoadingModeControl->setPreferredWidth(120);
    styleLabel(mLoadingModeControl->captionLabel());
    // Spans both rows, as this control brings its own caption while the other two have theirs as
    // separate items in row 0.
    grid->addItem(mLoadingModeControl, 0, 2, 2, 1);

    auto* streamingLayout = new QGraphicsLinearLayout(Qt::Horizontal, mStreamingPanel);
    streamingLayout->setContentsMargins(4, 4, 4, 4);
    streamingLayout->setSpacing(6);
    mStreamButton =
        new ButtonControl(styleIcon(QStringLiteral("EventEditor.MultiTrack.TrackHead.StreamButton")), true);
    mStreamButton->captionLabel()->setLabelFont(small);
    mStreamButton->captionLabel()->setColor(captionGrey);
    mStreamButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    streamingLayout->addItem(mStreamButton);
    streamingLayout->setAlignment(mStreamButton, Qt::AlignVCenter);

    for (ControlContext* control : std::initializer_list<ControlContext*> {
             mFormatControl, mValueControl, mLoadingModeControl, mStreamButton })
        addChild(control);
}

void EncodingSettingWidget::resizeEvent(QResizeEvent* event)
{
    // The root item is in no widget layout, so it has to follow the strip's size by hand. The
    // scene rectangle gets the same size, starting at the origin, to keep the view from fitting
    // itself to the items' bounds.
    mRoot->resize(event->size());
    mView->scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(event->size())));
    QWidget::resizeEvent(event);
}

EncodingSetting* EncodingSettingWidget::encodingSetting() const
{
    return qobject_cast<EncodingSetting*>(mSetting.data());
}

void EncodingSettingWidget::setEditorView(EditorView* view)
{
    setContext(view, ControlContext::NoSnapshot);
}

// Null or an object that is not accepted clears the strip and hides it. May be called repeatedly:
// the old object's connections are cut before the new ones are made.
void EncodingSettingWidget::setEncodable(ManagedObject* object)
{
    if (ManagedObject* old = mEncodable.data()) {
        disconnect(old, nullptr, this, nullptr);
        // The settings object is usually shared by successive encodables. Left connected, it would
        // run the update once more per platform change for each object shown before.
        if (ProjectSettings* settings = projectSettingsOf(old))
            disconnect(settings, nullptr, this, nullptr);
    }
    const auto* asset = qobject_cast<const Asset*>(object);
    // A folder on disk that is not yet in the project is accepted although it is outside the
    // graph, so that createEncodingSetting() can turn it into a project folder.
    const bool folderAsset = asset && asset->inherits("EncodableAsset") && isDirectoryPath(asset->assetPath());
    const bool accepted = object && object->entity() && object->entity()->isOfType(QStringLiteral("Encodable"), true)
                          && (object->isConnectedToGraph() || folderAsset);
    mEncodable = accepted ? object : nullptr;
    updateVisibleEncodingSetting();
    ManagedObject* encodable = mEncodable.data();
    if (!encodable)
        return;
    const QMetaObject* meta = encodable->metaObject();
    // The signals are looked up by name at run time, in both parameter types, because the
    // encodable is known here only as a ManagedObject. A signature its class lacks gives -1 and is
    // skipped. The slot takes no arguments, so it fits them all.
    for (const char* signature : { "encodingSettingAdded(ManagedObject*)", "encodingSettingRemoved(ManagedObject*)",
                                   "encodingSettingAdded(EncodingSetting*)", "encodingSettingRemoved(EncodingSetting*)" }) {
        const int index = meta->indexOfSignal(signature);
        if (index >= 0)
            connect(encodable, meta->method(index), this,
                    metaObject()->method(metaObject()->indexOfSlot("updateVisibleEncodingSetting()")));
    }
    if (ProjectSettings* settings = projectSettingsOf(encodable))
        connect(settings, &ProjectSettings::activePlatformChanged, this,
                &EncodingSettingWidget::updateVisibleEncodingSetting);
}

// Slot for added or removed settings and for a change of the active platform. Without an object or
// an active platform the strip is hidden, and the null setting passed on releases the old
// bindings.
void EncodingSettingWidget::updateVisibleEncodingSetting()
{
    ManagedObject* encodable = mEncodable.data();
    Platform* platform = encodable ? activePlatformOf(encodable) : nullptr;
    setVisible(encodable && platform);
    setEncodingSetting(platform ? Encodable::encodingSettingForPlatform(encodable, platform) : nullptr);
}

void EncodingSettingWidget::bind(SinglePropertyControlGraphicsWidget* control, ManagedObject* object,
                                 const QByteArray& property)
{
    // The cast gives null for a null object and for one that offers no accessors. The control then
    // receives a null accessor, which replaces the one it had before.
    auto* source = qobject_cast<PropertyAccessorInterface*>(object);
    PropertyAccessor* accessor = source && !property.isEmpty() ? source->createPropertyAccessor(property, nullptr) : nullptr;
    // Set before the control gets the accessor, so an edit made through the control already knows
    // the bulk edit.
    if (accessor)
        accessor->setBulkEditModel(bulkEditModel());
    control->setPropertyAccessor(accessor);
}

// Three cases: with a setting, only the settings panel shows; without one, the placeholder shows,
// joined by the streaming panel if the encodable offers property accessors. A null setting is
// therefore valid input.
void EncodingSettingWidget::setEncodingSetting(EncodingSetting* setting)
{
    if (EncodingSetting* old = encodingSetting())
        disconnect(old, &EncodingSetting::encodingFormatChanged, this, &EncodingSettingWidget::updateControlsForFormat);
    // Must be replaced before updateControlsForFormat() is called below, since that method reads
    // the setting from here and not from the argument.
    mSetting = setting;
    ManagedObject* source = qobject_cast<PropertyAccessorInterface*>(mEncodable.data()) ? mEncodable.data() : nullptr;
    mPlaceholderPanel->setVisible(!setting);
    mSettingsPanel->setVisible(setting);
    mStreamingPanel->setVisible(!setting && source);

    // Falls back to 0 when there is no setting or it has no platform; the format list is still
    // filled then, with what supportedFormats() gives for 0.
    const int hardwareType = setting && setting->platform() ? setting->platform()->hardwareType() : 0;
    mFormatControl->setValues(EncodingSetting::supportedFormats(hardwareType));
    bind(mFormatControl, setting, "encodingFormat");
    // Needs both a setting and an encodable with accessors. The property lives on the setting, but
    // the encodable decides whether it is offered; the control hides when no accessor results.
    bind(mLoadingModeControl, setting && source ? setting : nullptr, "loadingMode");
    mLoadingModeControl->setVisible(mLoadingModeControl->propertyAccessor());
    // Bound to the encodable itself, unlike the other controls, which edit the setting.
    bind(mStreamButton, source, "isStreaming");
    updateControlsForFormat();
    if (setting)
        connect(setting, &EncodingSetting::encodingFormatChanged, this, &EncodingSettingWidget::updateControlsForFormat);
}

// One number box serves two properties: formats with an entry in the quality descriptors edit
// "quality", the others "sampleRate". With no setting shown, the box is unbound and its caption
// emptied.
void EncodingSettingWidget::updateControlsForFormat()
{
    EncodingSetting* setting = encodingSetting();
    const bool byQuality = setting && EncodingSetting::qualityDescriptors().contains(setting->encodingFormat());
    bind(mValueControl, setting, byQuality ? "quality" : "sampleRate");
    PropertyAccessor* accessor = mValueControl->propertyAccessor();
    mValueCaption->setText(accessor ? accessor->displayName() : QString());
}


// Adds a setting for the active platform to the shown object and its bulk edit equivalents, as one
// undo step. A folder known only on disk is first replaced by a newly made project folder, and the
// strip moves on to that object.
void EncodingSettingWidget::createEncodingSetting()
{
    ManagedObject* encodable = mEncodable.data();
    Platform* platform = encodable ? activePlatformOf(encodable) : nullptr;
    if (!encodable || !platform)
        return;
    UndoMacroScope macro(tr("Add Encoding Setting"));
    // A folder on disk becomes a project folder first.
    auto* asset = qobject_cast<Asset*>(encodable);
    // The Removed state marks an asset outside the project; both this and the directory test must
    // hold, so an asset file is never turned into a folder here.
    if (asset && asset->state() == ManagedObject::Removed && isDirectoryPath(asset->assetPath())) {
        ManagedObjectPtr folder =
            createEncodableAsset(ManagedObjectFactory(encodable->model()), asset->assetPath(), QUuid::createUuid());
        const QList<ManagedObject*> master = folder ? folder->relationshipDestinations("masterAssetFolder") : QList<ManagedObject*>();
        // The master folder is read now and kept in the step, because redo() needs it to link the
        // folder again. Without a master link no step is recorded.
        if (!master.isEmpty())
            UndoManager::instance()->push(folder->model(), new ProjectFolderStep(folder, master.first()));
        setEncodable(folder.data());
        // Read again because setEncodable() may have refused the new folder, or received null if
        // none was made; the old pointer must not be used from here on.
        encodable = mEncodable.data();
        if (!encodable)
            return;
    }
    Entity* type = encodable->model()->entity(QStringLiteral("EncodingSetting"));
    for (ManagedObject* object : withBulkEditEquivalentsIn(bulkEditModel(), encodable, ManagedObject::staticMetaObject)) {
        // Equivalents that already have an active setting keep it, so with three objects of which
        // one has a setting, two are created. A model without the entity creates none.
        if (Encodable::activeEncodingSetting(object) || !type)
            continue;
        ManagedObjectPtr made(ManagedObjectFactory(object->model()).create(*type, QUuid::createUuid()));
        // attach() gives the new setting both its owner and its platform; the platform is the one
        // found for the shown object, also for the equivalents.
        if (auto* setting = qobject_cast<EncodingSetting*>(made.data()))
            setting->attach(object, platform);
    }
    macro.end();
    // Refreshes after the macro is closed, so the strip swaps the placeholder for the new
    // setting's controls once the edit is complete.
    updateVisibleEncodingSetting();
}

void EncodingSettingWidget::removeEncodingSetting()
{
    EncodingSetting* shown = encodingSetting();
    if (!shown)
        return;
    UndoMacroScope macro(tr("Remove Encoding Setting"));
    // Gathered in full before the first deletion, so that nothing is deleted while the equivalents
    // are still being gone through.
    QList<ManagedObject*> settings;
    for (ManagedObject* object : withBulkEditEquivalentsIn(bulkEditModel(), shown, ManagedObject::staticMetaObject)) {
        if (qobject_cast<EncodingSetting*>(object))
            settings.append(object);
    }
    for (ManagedObject* setting : settings)
        setting->deleteObject();
    macro.end();
    // Looks the setting up again, which normally brings the placeholder back and drops the
    // reference to the deleted one.
    updateVisibleEncodingSetting();
}

void EncodingSettingWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Both are needed: the owner form has a setting but no encodable, and an object showing the
    // placeholder has nothing to remove. The event then goes to the base class.
    if (!mEncodable || !mSetting) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    connect(menu.addAction(tr("Remove Encoding Setting")), &QAction::triggered, this,
            &EncodingSettingWidget::removeEncodingSetting);
    // Blocks until the menu closes, which is why the menu can live on the stack; the removal runs
    // from within this call.
    menu.exec(event->globalPos());
}
