/*
 * Loads plug-in libraries into the engine, or registers single descriptions with it, and wraps
 * each result in a reference-counted PluginInfo. The ways in end in make(), which splits the name
 * and scans the parameters once, so later questions read stored fields. The engine is reached
 * through the owning WorkspacePlugins; without an owner nothing is loaded, registered or unloaded.
 * An empty PluginInfo stands for "no plug-in", and its getters return fallbacks.
 */
#include "PluginInfo.h"

#include "Framework/Log.h"
#include "Model/WorkspacePlugins.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo.h"

#include <QLibrary>
#include <QSharedData>

namespace {

constexpr int DspType = ZEVO_PLUGINTYPE_DSP;
// The type an empty info reports, so that it is not taken for a DSP.
constexpr int NoDataType = 3;

// Name prefixes that splitName recognises as a vendor when a space follows.
const QStringList& vendors()
{
    static const QStringList table = { QStringLiteral("Zevo"), QStringLiteral("AudioGaming"), QStringLiteral("iZotope"),
        QStringLiteral("McDSP"), QStringLiteral("Two Big Ears"), QStringLiteral("Google"),
        QStringLiteral("dear reality") };
    return table;
}

void logFailure(const QString& text)
{
    writeLog(LogCategoryGeneral, LogLevelError, text);
}

QString resultText(ZEVO_RESULT result)
{
    return QString::fromUtf8(ZEVO_ErrorString(result));
}

Zevo::System* engineOf(const WorkspacePlugins* owner)
{
    SoundSystem* sound = owner ? owner->soundSystem() : nullptr;
    // The runtime is checked before system() is asked for, so callers need only test the result
    // for null.
    return sound && sound->runtime() ? sound->system() : nullptr;
}

} // namespace

// The shared record behind PluginInfo. When the last reference goes, a handle that is still set is
// unloaded. The DSP description is only pointed to and never freed here.
class PluginInfo::Data : public QSharedData
{
public:
    ~Data()
    {
        if (handle)
            unload();
    }

    void unload()
    {
        if (Zevo::System* engine = engineOf(owner))
            logZevoErrorResult(engine->unloadPlugin(handle), "soundSystem()->system()->unloadPlugin(mHandle)",
                "Model/PluginInfo", 126);
        // Zeroed even when no engine could be reached, so the destructor does not try to unload
        // again.
        handle = 0;
    }

    WorkspacePlugins* owner = nullptr;
    unsigned int handle = 0;
    const ZEVO_DSP_DESCRIPTION* dspDescription = nullptr;
    QString filePath;
    int type = DspType;
    QString name;
    QString vendor;
    QString product;
    bool hasSidechainParameter = false;
    bool has3DAttributesParameter = false;
};

// Defaulted here and not in the header, because copying and destroying the shared pointer need the
// complete Data type.
PluginInfo::PluginInfo() = default;
PluginInfo::~PluginInfo() = default;
PluginInfo::PluginInfo(const PluginInfo& other) = default;
PluginInfo& PluginInfo::operator=(const PluginInfo& other) = default;

PluginInfo::PluginInfo(Data* data)
    : d(data)
{
}

QPair<QString, QString> PluginInfo::splitName(const QString& name)
{
    for (const QString& vendor : vendors()) {
        // The space is part of the match: "Zevo Gain" splits into "Zevo" and "Gain", while
        // "ZevoGain" stays whole with no vendor.
        if (name.startsWith(vendor + QLatin1Char(' ')))
            return { vendor, name.mid(vendor.size() + 1) };
        if (name.startsWith(QLatin1String("3Dception")))
            return { QStringLiteral("Two Big Ears"), QStringLiteral("3Dception") };
    }
    return { QString(), name };
}

// Builds the record but leaves the file path empty, which load() fills in afterwards. Types other
// than DSP keep no description, vendor or product.
PluginInfo PluginInfo::make(WorkspacePlugins* owner, int type, const QString& name,
    const ZEVO_DSP_DESCRIPTION* description, unsigned int handle)
{
    auto* data = new Data;
    data->owner = owner;
    data->type = type;
    data->name = name.left(255);
    data->dspDescription = type == DspType ? description : nullptr;
    data->handle = handle;
    if (type == DspType) {
        const QPair<QString, QString> parts = splitName(data->name);
        data->vendor = parts.first;
        data->product = parts.second;
        // Null entries and parameters that are not data are skipped. Both flags can end up set, by
        // different parameters.
        for (int i = 0; description && i < description->numparameters; ++i) {
            const ZEVO_DSP_PARAMETER_DESC* parameter = description->paramdesc[i];
            if (!parameter || parameter->type != ZEVO_DSP_PARAMETER_TYPE_DATA)
                continue;
            const int kind = parameter->datadesc.datatype;
            if (kind == ZEVO_DSP_DATA_SIDECHAIN)
                data->hasSidechainParameter = true;
            else if (kind == ZEVO_DSP_DATA_3DATTRIBUTES || kind == ZEVO_DSP_DATA_3DATTRIBUTES_MULTI)
                data->has3DAttributesParameter = true;
        }
    }
    return PluginInfo(data);
}

PluginInfo PluginInfo::fromDescription(const ZEVO_DSP_DESCRIPTION* description, unsigned int handle)
{
    if (!description)
        return PluginInfo();
    // The name is read up to 32 bytes, so a field filled to its end without a terminator is not
    // overrun. Having no owner, this info never unloads its handle and takes no scripted texts.
    return make(nullptr, DspType, QString::fromUtf8(description->name, int(qstrnlen(description->name, 32))),
        description, handle);
}

// Returns one info per nested plug-in. The first failure ends the loop but keeps what was
// gathered: if the third of four fails, the caller gets two infos and the failure text. Without an
// engine the list is empty and the failure text is left untouched.
QList<PluginInfo> PluginInfo::load(const QFileInfo& file, WorkspacePlugins* owner, QString* failure)
{
    QList<PluginInfo> infos;
    // Hides the function of the same name to also fill in the caller's text. The leading :: is
    // needed, as the plain name would mean this lambda itself.
    const auto logFailure = [failure](const QString& text) {
        ::logFailure(text);
        if (failure)
            *failure = text;
    };
    Zevo::System* engine = engineOf(owner);
    if (!engine)
        return infos;
    const QString path = file.absoluteFilePath();
    if (!QLibrary::isLibrary(path)) {
        logFailure(QStringLiteral("Failed to load library: %1 is not a valid library file").arg(path));
        return infos;
    }
    const auto failed = [&](ZEVO_RESULT result) {
        logFailure(QStringLiteral("Error loading plugin %1: %2").arg(path, resultText(result)));
        return infos;
    };
    unsigned int library = 0;
    ZEVO_RESULT result = engine->loadPlugin(path.toUtf8().constData(), &library, 0);
    if (result != ZEVO_OK)
        return failed(result);
    int count = 0;
    if ((result = engine->getNumNestedPlugins(library, &count)) != ZEVO_OK)
        return failed(result);
    for (int i = 0; i < count; ++i) {
        unsigned int handle = 0;
        if ((result = engine->getNestedPlugin(library, i, &handle)) != ZEVO_OK)
            return failed(result);
        int type = -1;
        char name[256] = {};
        if ((result = engine->getPluginInfo(handle, &type, name, int(sizeof(name)), nullptr)) != ZEVO_OK)
            return failed(result);
        const ZEVO_DSP_DESCRIPTION* description = nullptr;
        if (type == ZEVO_PLUGINTYPE_DSP) {
            if ((result = engine->getDSPInfoByPlugin(handle, &description)) != ZEVO_OK)
                return failed(result);
            // No input or one input is accepted, but there must be exactly one output.
            if (description->numinputbuffers > 1 || description->numoutputbuffers != 1) {
                logFailure(QStringLiteral("Error loading plugin %1: Unsupported buffer inputs/outputs").arg(path));
                return infos;
            }
            // Compares the first three characters, case-sensitively, and only for DSP plug-ins.
            if (qstrncmp(name, "VST", 3) == 0) {
                logFailure(QStringLiteral("Error loading plugin %1: VST not supported").arg(path));
                return infos;
            }
        }
        PluginInfo info = make(owner, int(type), QString::fromUtf8(name), description, handle);
        info.d->filePath = path;
        infos.append(info);
        writeLog(LogCategoryGeneral, LogLevelVerbose,
            QStringLiteral("Loaded plugin library \"%1\" (type %2) from %3").arg(info.name()).arg(int(type)).arg(path));
        // For other types the description is still null, so no parameters are logged.
        for (int j = 0; description && j < description->numparameters; ++j) {
            const ZEVO_DSP_PARAMETER_DESC* parameter = description->paramdesc[j];
            writeLog(LogCategoryGeneral, LogLevelVerbose,
                QStringLiteral("%1 #%2: \"%3\" (type %4)")
                    .arg(info.name())
                    .arg(j)
                    .arg(QString::fromUtf8(parameter->name, int(qstrnlen(parameter->name, 16))))
                    .arg(int(parameter->type)));
        }
    }
    return infos;
}

PluginInfo PluginInfo::registerDescription(
    const ZEVO_DSP_DESCRIPTION* description, bool registerWithEngine, WorkspacePlugins* owner)
{
    Zevo::System* engine = engineOf(owner);
    if (!engine || !description)
        return PluginInfo();
    // Stays 0 when the engine is not asked to register, and a record with handle 0 is never
    // unloaded.
    unsigned int handle = 0;
    if (registerWithEngine) {
        const ZEVO_RESULT result = WorkspacePlugins::registerDSP(engine, description, &handle);
        if (result != ZEVO_OK) {
            logFailure(QStringLiteral("Error registering plugin: %1").arg(resultText(result)));
            return PluginInfo();
        }
    }
    return make(owner, DspType, QString::fromUtf8(description->name, int(qstrnlen(description->name, 32))),
        description, handle);
}

WorkspacePlugins* PluginInfo::owner() const
{
    return d ? d->owner : nullptr;
}

unsigned int PluginInfo::handle() const
{
    return d ? d->handle : 0;
}

const ZEVO_DSP_DESCRIPTION* PluginInfo::dspDescription() const
{
    return d ? d->dspDescription : nullptr;
}

QString PluginInfo::filePath() const
{
    return d ? d->filePath : QString();
}

int PluginInfo::type() const
{
    return d ? d->type : NoDataType;
}

QString PluginInfo::name() const
{
    return d ? d->name : QString();
}

bool PluginInfo::hasSidechainParameter() const
{
    return d && d->hasSidechainParameter;
}

bool PluginInfo::has3DAttributesParameter() const
{
    return d && d->has3DAttributesParameter;
}

int PluginInfo::inputBufferCount() const
{
    // -1 covers both an empty info and a plug-in without a DSP description, so 0 still means a DSP
    // that takes no input.
    return d && d->dspDescription ? d->dspDescription->numinputbuffers : -1;
}

QString PluginInfo::companyName() const
{
    if (!d)
        return QString();
    const QString scripted = d->owner ? d->owner->scriptedText(d->name, QStringLiteral("companyName")) : QString();
    // Tests for null, not for empty: a script that gives an empty text replaces the vendor with
    // it, and only a missing one falls back. productName() and parameterDisplayName() follow the
    // same rule.
    return scripted.isNull() ? d->vendor : scripted;
}

QString PluginInfo::productName() const
{
    if (!d)
        return QString();
    const QString scripted = d->owner ? d->owner->scriptedText(d->name, QStringLiteral("productName")) : QString();
    return scripted.isNull() ? d->product : scripted;
}

QString PluginInfo::parameterDisplayName(const QString& parameterName) const
{
    if (!d || !d->owner)
        return parameterName;
    const QString scripted = d->owner->scriptedParameterName(d->name, parameterName);
    return scripted.isNull() ? parameterName : scripted;
}

void PluginInfo::unload()
{
    // Does nothing for an empty info or a handle that is already 0, so it can be called
    // repeatedly.
    if (d && d->handle)
        d->unload();
}
