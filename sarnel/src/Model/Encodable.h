#pragma once

#include <functional>

class EncodingSetting;
class ManagedObject;
class Platform;

// Lookups of the encoding settings of any encodable object (platforms, asset folders,
// audio files, audio tables).
namespace Encodable {
// The encodable's own setting for the platform (the lowest id of several), or null.
EncodingSetting* encodingSettingForPlatform(const ManagedObject* encodable, const Platform* platform);
// Its own setting for the project's active platform, or null.
EncodingSetting* activeEncodingSetting(const ManagedObject* encodable);
// The enclosing folder asset of an asset, or null; the asset classes install it.
using ParentFolderFunction = std::function<ManagedObject*(const ManagedObject* asset)>;
void setParentFolderFunction(ParentFolderFunction function);
// The setting that applies: the encodable's own, else the nearest enclosing folder's (for
// assets), else the platform's default.
EncodingSetting* resolvedEncodingSetting(const ManagedObject* encodable, const Platform* platform);
} // namespace Encodable
