#pragma once

#include "ManagedObject.h"

#include <QDir>
#include <QMap>

#include <optional>

class EncodingSetting;

// The speaker modes of the tool's output and of a platform.
namespace SpeakerFormat {
Q_NAMESPACE
enum Mode
{
    None = 0,
    Raw = 1,
    Mono = 2,
    Stereo = 3,
    Quad = 4,
    Surround5_0 = 5,
    Surround5_1 = 6,
    Surround7_1 = 7
};
Q_ENUM_NS(Mode)
} // namespace SpeakerFormat

// One build target: a kind of device with a speaker format and the sub-folder of the
// built-banks folder its banks go to. It owns its default encoding setting.
class Platform : public ManagedObject
{
    Q_OBJECT
public:
    enum HardwareType
    {
        Desktop = 0,
        Mobile = 1,
        Xbox360 = 2,
        XboxOne = 3,
        PS3 = 4,
        PS4 = 5,
        PSVita = 6,
        WiiU = 7,
        Switch = 8
    };
    Q_ENUM(HardwareType)
    // The values the stored properties take, for the file reader and the script's set.
    Q_PROPERTY(HardwareType hardwareType READ platformHardwareType)
    Q_PROPERTY(SpeakerFormat::Mode speakerFormat READ platformSpeakerFormat)

    Q_INVOKABLE Platform() = default;

    static const QList<int>& hardwareTypes();
    static const QMap<int, QString>& hardwareTypeKeys();
    static const QMap<int, QString>& hardwareTypeNames();
    static SpeakerFormat::Mode defaultSpeakerFormat(int hardwareType);

    // Completes a platform just made with a fresh id: speaker format, unique name and
    // sub-folder from the hardware type, its own encoding setting, and its place in the
    // workspace (the workspace of the platform's model).
    void initializeForHardwareType(int hardwareType);

    QString name() const { return stringPropertyValue("name"); }
    // One undo command.
    void setName(const QString& name) { setPropertyValue("name", name); }
    QString subDirectory() const { return stringPropertyValue("subDirectory"); }
    int hardwareType() const { return intPropertyValue("hardwareType"); }
    int speakerFormat() const { return intPropertyValue("speakerFormat"); }
    HardwareType platformHardwareType() const { return HardwareType(hardwareType()); }
    SpeakerFormat::Mode platformSpeakerFormat() const { return SpeakerFormat::Mode(speakerFormat()); }
    EncodingSetting* defaultEncodingSetting() const;
    // The platform's output folder below the workspace's built-banks folder, created. A
    // "subDirectory" that would lie outside that folder (see `outputFolderIn`) is refused: no
    // folder is made, the result is empty and `error` holds the reason.
    std::optional<QDir> builtBanksDirectory(QString* error = nullptr) const;
    // The absolute folder of "subDirectory" below `builtBanks`, not created; empty, with the
    // reason in `error`, when the sub-folder is absolute, names a drive or leads out of
    // `builtBanks` (through ".." or a link), as a hand-edited project file may ask.
    QString outputFolderIn(const QDir& builtBanks, QString* error = nullptr) const;
    // Platforms whose banks would go to one folder below `builtBanks` (a platform copied and not given a
    // sub-folder of its own): one text for each such folder, naming its platforms and the folder.
    static QStringList sharedOutputFolders(const QList<const Platform*>& platforms, const QDir& builtBanks);
    // "vqzcache/<name>" in the project's ".cache" folder, created; the sample-bank library
    // keeps the platform's encoded data there.
    QDir bankCacheDirectory() const;

    // Makes the project's audio files and sound system follow this platform, on the main
    // thread (a caller on another thread waits until that has run).
    void applyAsActivePlatform();
    // Told of each platform applied, after its audio files and sound system followed it.
    using ActivationHandler = void (*)(Platform* platform);
    static void setActivationHandler(ActivationHandler handler);

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);
    void speakerFormatChanged(int mode);
};
