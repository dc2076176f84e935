#include "EncodingSettingWidget.h"

#include "AudioBin/Asset.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/ModelHelpers.h"
#include "BulkEditModel.h"
#include "Command.h"
#include "EditorView.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "PaintedIcon.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "UndoMacroScope.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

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

// The display name of an enum property's value.
QString valueName(EncodingSetting* setting, const QByteArray& property, int value)
{
    auto* descriptor = setting ? dynamic_cast<EnumPropertyDescriptor*>(setting->descriptor(property)) : nullptr;
    return descriptor ? descriptor->valueNames().value(value, QString::number(value)) : QString::number(value);
}

} // namespace

EncodingSettingWidget::EncodingSettingWidget(QWidget* parent)
    : QWidget(parent)
{
    buildControls();
    setEncodable(nullptr);
}

EncodingSettingWidget::EncodingSettingWidget(ManagedObject* owner, QWidget* parent)
    : QWidget(parent)
{
    buildControls();
    setEncodingSetting(owner ? qobject_cast<EncodingSetting*>(owner->relationshipDestinations("encodingSettings").value(0))
                             : nullptr);
}

EncodingSettingWidget::~EncodingSettingWidget() = default;

void EncodingSettingWidget::buildControls()
{
    setFixedHeight(44);
    QFont small = font();
    small.setPixelSize(10);
    const QString captionStyle = QStringLiteral("color: rgb(160, 160, 160);");
    const auto caption = [&](const QString& text, QWidget* parent) {
        auto* label = new QLabel(text, parent);
        label->setFont(small);
        label->setStyleSheet(captionStyle);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    mPlaceholderPanel = new QWidget(this);
    auto* placeholderLayout = new QHBoxLayout(mPlaceholderPanel);
    placeholderLayout->setContentsMargins(6, 6, 6, 6);
    auto* placeholder = new QPushButton(tr("Click to add a custom platform encoding setting"), mPlaceholderPanel);
    placeholder->setFlat(true);
    placeholder->setFont(small);
    connect(placeholder, &QPushButton::clicked, this, &EncodingSettingWidget::createEncodingSetting);
    placeholderLayout->addWidget(placeholder);
    layout->addWidget(mPlaceholderPanel);

    mSettingsPanel = new QWidget(this);
    auto* grid = new QGridLayout(mSettingsPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(6);
    grid->addWidget(caption(tr("Encoding Format"), mSettingsPanel), 0, 0);
    mFormatBox = new QComboBox(mSettingsPanel);
    mFormatBox->setMinimumWidth(90);
    grid->addWidget(mFormatBox, 1, 0);
    mValueCaption = caption(QString(), mSettingsPanel);
    grid->addWidget(mValueCaption, 0, 1);
    mValueBox = new QSpinBox(mSettingsPanel);
    mValueBox->setKeyboardTracking(false);
    mValueBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    grid->addWidget(mValueBox, 1, 1);
    mLoadingModeCaption = caption(tr("Loading Mode"), mSettingsPanel);
    grid->addWidget(mLoadingModeCaption, 0, 2);
    mLoadingModeBox = new QComboBox(mSettingsPanel);
    mLoadingModeBox->setMinimumWidth(120);
    grid->addWidget(mLoadingModeBox, 1, 2);
    layout->addWidget(mSettingsPanel);

    mStreamingPanel = new QWidget(this);
    auto* streamingLayout = new QHBoxLayout(mStreamingPanel);
    streamingLayout->setContentsMargins(4, 4, 4, 4);
    mStreamButton = new QPushButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TrackHead.StreamButton")),
                                    tr("Stream"), mStreamingPanel);
    mStreamButton->setCheckable(true);
    mStreamButton->setFont(small);
    mStreamButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    streamingLayout->addWidget(mStreamButton, 0, Qt::AlignVCenter);
    layout->addWidget(mStreamingPanel);

    connect(mFormatBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { writeValue(mFormatAccessor, mFormatBox->itemData(row)); });
    connect(mLoadingModeBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { writeValue(mLoadingModeAccessor, mLoadingModeBox->itemData(row)); });
    connect(mValueBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (!mRefreshing)
            writeValue(mValueAccessor, value);
    });
    connect(mStreamButton, &QPushButton::clicked, this, [this](bool checked) { writeValue(mStreamAccessor, checked); });
}

EncodingSetting* EncodingSettingWidget::encodingSetting() const
{
    return qobject_cast<EncodingSetting*>(mSetting.data());
}

void EncodingSettingWidget::setEditorView(EditorView* view)
{
    mView = view;
    BulkEditModel* model = view ? view->bulkEditModel() : nullptr;
    for (PropertyAccessor* accessor : { mFormatAccessor, mValueAccessor, mLoadingModeAccessor, mStreamAccessor }) {
        if (accessor)
            accessor->setBulkEditModel(model);
    }
}

void EncodingSettingWidget::setEncodable(ManagedObject* object)
{
    if (ManagedObject* old = mEncodable.data()) {
        disconnect(old, nullptr, this, nullptr);
        if (ProjectSettings* settings = projectSettingsOf(old))
            disconnect(settings, nullptr, this, nullptr);
    }
    const auto* asset = qobject_cast<const Asset*>(object);
    const bool folderAsset = asset && asset->inherits("EncodableAsset") && isDirectoryPath(asset->assetPath());
    const bool accepted = object && object->entity() && object->entity()->isOfType(QStringLiteral("Encodable"), true)
                          && (object->isConnectedToGraph() || folderAsset);
    mEncodable = accepted ? object : nullptr;
    updateVisibleEncodingSetting();
    ManagedObject* encodable = mEncodable.data();
    if (!encodable)
        return;
    const QMetaObject* meta = encodable->metaObject();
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

void EncodingSettingWidget::updateVisibleEncodingSetting()
{
    ManagedObject* encodable = mEncodable.data();
    Platform* platform = encodable ? activePlatformOf(encodable) : nullptr;
    setVisible(encodable && platform);
    setEncodingSetting(platform ? Encodable::encodingSettingForPlatform(encodable, platform) : nullptr);
}

void EncodingSettingWidget::bind(PropertyAccessor*& slot, ManagedObject* object, const QByteArray& property)
{
    delete slot;
    slot = nullptr;
    auto* source = qobject_cast<PropertyAccessorInterface*>(object);
    if (!source)
        return;
    slot = source->createPropertyAccessor(property, this);
    if (!slot)
        return;
    if (mView)
        slot->setBulkEditModel(mView->bulkEditModel());
    connect(slot, &PropertyAccessor::valueChanged, this, &EncodingSettingWidget::refreshValues);
}

void EncodingSettingWidget::setEncodingSetting(EncodingSetting* setting)
{
    if (EncodingSetting* old = encodingSetting())
        disconnect(old, &EncodingSetting::encodingFormatChanged, this, &EncodingSettingWidget::updateControlsForFormat);
    mSetting = setting;
    ManagedObject* source = qobject_cast<PropertyAccessorInterface*>(mEncodable.data()) ? mEncodable.data() : nullptr;
    mPlaceholderPanel->setVisible(!setting);
    mSettingsPanel->setVisible(setting);
    mStreamingPanel->setVisible(!setting && source);

    mRefreshing = true;
    mFormatBox->clear();
    const int hardwareType = setting && setting->platform() ? setting->platform()->hardwareType() : 0;
    for (int format : EncodingSetting::supportedFormats(hardwareType))
        mFormatBox->addItem(valueName(setting, "encodingFormat", format), format);
    mLoadingModeBox->clear();
    for (int mode : { EncodingSetting::LoadInMemory, EncodingSetting::DecompressInMemory, EncodingSetting::StreamFromDisk })
        mLoadingModeBox->addItem(valueName(setting, "loadingMode", mode), mode);
    mRefreshing = false;

    bind(mFormatAccessor, setting, "encodingFormat");
    bind(mLoadingModeAccessor, setting && source ? setting : nullptr, "loadingMode");
    mLoadingModeBox->setVisible(mLoadingModeAccessor);
    mLoadingModeCaption->setVisible(mLoadingModeAccessor);
    mLoadingModeCaption->setText(mLoadingModeAccessor ? mLoadingModeAccessor->displayName() : QString());
    bind(mStreamAccessor, source, "isStreaming");
    updateControlsForFormat();
    if (setting)
        connect(setting, &EncodingSetting::encodingFormatChanged, this, &EncodingSettingWidget::updateControlsForFormat);
}

void EncodingSettingWidget::updateControlsForFormat()
{
    EncodingSetting* setting = encodingSetting();
    const bool byQuality = setting && EncodingSetting::qualityDescriptors().contains(setting->encodingFormat());
    bind(mValueAccessor, setting, byQuality ? "quality" : "sampleRate");
    mValueCaption->setText(mValueAccessor ? mValueAccessor->displayName() : QString());
    mRefreshing = true;
    auto* range = mValueAccessor ? dynamic_cast<FloatPropertyDescriptor*>(mValueAccessor->descriptor()) : nullptr;
    mValueBox->setRange(range ? int(std::lround(range->minimum())) : 0, range ? int(std::lround(range->maximum())) : 0);
    mValueBox->setEnabled(mValueAccessor);
    mRefreshing = false;
    refreshValues();
}

void EncodingSettingWidget::refreshValues()
{
    mRefreshing = true;
    if (mFormatAccessor)
        mFormatBox->setCurrentIndex(mFormatBox->findData(mFormatAccessor->value().toInt()));
    if (mLoadingModeAccessor)
        mLoadingModeBox->setCurrentIndex(mLoadingModeBox->findData(mLoadingModeAccessor->value().toInt()));
    if (mValueAccessor)
        mValueBox->setValue(int(std::lround(mValueAccessor->value().toDouble())));
    if (mStreamAccessor)
        mStreamButton->setChecked(mStreamAccessor->value().toBool());
    mRefreshing = false;
}

void EncodingSettingWidget::writeValue(PropertyAccessor* accessor, const QVariant& value)
{
    if (!accessor || mRefreshing)
        return;
    UndoMacroScope macro(tr("Set %1").arg(accessor->displayName()));
    accessor->beginEdit();
    accessor->setValue(value);
}

QList<ManagedObject*> EncodingSettingWidget::withEquivalents(ManagedObject* object) const
{
    return withBulkEditEquivalentsIn(
        mView ? mView->bulkEditModel() : nullptr, object, ManagedObject::staticMetaObject);
}

void EncodingSettingWidget::createEncodingSetting()
{
    ManagedObject* encodable = mEncodable.data();
    Platform* platform = encodable ? activePlatformOf(encodable) : nullptr;
    if (!encodable || !platform)
        return;
    UndoMacroScope macro(tr("Add Encoding Setting"));
    // A folder on disk becomes a project folder first.
    auto* asset = qobject_cast<Asset*>(encodable);
    if (asset && asset->state() == ManagedObject::Removed && isDirectoryPath(asset->assetPath())) {
        ManagedObjectPtr folder =
            createEncodableAsset(ManagedObjectFactory(encodable->model()), asset->assetPath(), QUuid::createUuid());
        setEncodable(folder.data());
        encodable = mEncodable.data();
        if (!encodable)
            return;
    }
    Entity* type = encodable->model()->entity(QStringLiteral("EncodingSetting"));
    for (ManagedObject* object : withEquivalents(encodable)) {
        if (Encodable::activeEncodingSetting(object) || !type)
            continue;
        ManagedObjectPtr made(ManagedObjectFactory(object->model()).create(*type, QUuid::createUuid()));
        if (auto* setting = qobject_cast<EncodingSetting*>(made.data()))
            setting->attach(object, platform);
    }
    macro.end();
    updateVisibleEncodingSetting();
}

void EncodingSettingWidget::removeEncodingSetting()
{
    EncodingSetting* shown = encodingSetting();
    if (!shown)
        return;
    UndoMacroScope macro(tr("Remove Encoding Setting"));
    QList<ManagedObject*> settings;
    for (ManagedObject* object : withEquivalents(shown)) {
        if (qobject_cast<EncodingSetting*>(object))
            settings.append(object);
    }
    for (ManagedObject* setting : settings)
        setting->deleteObject();
    macro.end();
    updateVisibleEncodingSetting();
}

void EncodingSettingWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!mEncodable || !mSetting) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    connect(menu.addAction(tr("Remove Encoding Setting")), &QAction::triggered, this,
            &EncodingSettingWidget::removeEncodingSetting);
    menu.exec(event->globalPos());
}
