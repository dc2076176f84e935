#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

class ManagedObject;
class MigrationContext;
class Model;

// How a bank build setting of projects before 01.08.00 encoded its audio for one kind of target:
// the encoding format (PCM 0, ZADPCM 1, XMA 2, Vorbis 3, AT9 4) and a sample rate in Hz (PCM,
// ZADPCM) or a quality of 1 to 100 (the others).
struct BuildEncoding
{
    qint32 format = 0;
    qint32 value = 48000;

    bool operator==(const BuildEncoding& other) const { return format == other.format && value == other.value; }
};

// Hardware type to the encoding of the build setting for it. Ordered by hardware type, so that
// what a migration makes from a table is the same on every run.
using BuildEncodingTable = QMap<int, BuildEncoding>;

// The entry of a table for a hardware type; a missing entry reads as (Vorbis, -1).
BuildEncoding buildEncodingFor(const BuildEncodingTable& table, int hardwareType);
// The encoding a compression setting stands for, from its type text and rate or quality.
BuildEncoding compressionSettingEncoding(const ManagedObject* setting);
// The active compression setting of each build setting among the objects, by the hardware type
// of its build-setting entity (other entities are skipped).
BuildEncodingTable readBuildSettingEncodings(const QList<ManagedObject*>& objects);
// The same for the objects of one bank file, decoded with the given schema and released again.
BuildEncodingTable readBankFileBuildSettingEncodings(const QString& path, Model* sourceModel);
// Equal formats and values within 1000 Hz (rates) or 1 (qualities); a negative value never is.
bool sameBuildEncoding(const BuildEncoding& a, const BuildEncoding& b);
// Every hardware type of `a` encoded the same in `b`; types only `b` has are not looked at.
bool sameBuildEncodings(const BuildEncodingTable& a, const BuildEncodingTable& b);
// The encoding to keep for an audio file that two banks encode as `a` and `b` for the hardware
// type: the format the type prefers, and for the same format the larger value.
BuildEncoding preferredBuildEncoding(const BuildEncoding& a, const BuildEncoding& b, int hardwareType);
// The hardware type a build-setting entity stands for, or -1.
int buildSettingHardwareType(const QString& entityName);

// The platforms the upgrade to 01.08.00 made from the master bank's build settings, by hardware
// type, for the step running in the context: written when the workspace file is migrated, read by
// the audio-table and asset policies of the same step, forgotten at the step's end.
QMap<int, QUuid>& platformIdsByHardwareType(const MigrationContext* context);
void forgetPlatformIds(const MigrationContext* context);
// Gives the object an encoding setting for the platform, from the candidate the hardware type
// prefers; nothing without candidates.
// A loading mode of 0 or more is set on the setting as well.
void addEncodingSettingForPlatform(ManagedObject* object, const QUuid& platformId, int hardwareType,
    const QList<BuildEncoding>& candidates, MigrationContext& context, int loadingMode = -1);
