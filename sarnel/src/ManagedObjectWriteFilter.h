#pragma once

class ManagedProperty;
class ManagedRelationship;

// Decides which properties and relationships of an object go into a file, and which
// related objects are written into the same file (embedded) or only walked through.
class ManagedObjectWriteFilter
{
public:
    virtual ~ManagedObjectWriteFilter() = default;
    virtual bool includeProperty(const ManagedProperty& property) const = 0;
    virtual bool includeRelationship(const ManagedRelationship& relationship) const = 0;
    virtual bool embedDestinations(const ManagedRelationship& relationship) const = 0;
    // Asked only when embedDestinations is false.
    virtual bool visitDestinations(const ManagedRelationship& relationship) const = 0;

    // Helpers shared by the filters.
    static bool isNonDefault(const ManagedProperty& property);
    static bool carriesTransientData(const ManagedRelationship& relationship);
    static bool hasGlobalDestination(const ManagedRelationship& relationship);
};

// Project object files: stored values and references.
class ProjectFileFilter : public ManagedObjectWriteFilter
{
public:
    bool includeProperty(const ManagedProperty& property) const override;
    bool includeRelationship(const ManagedRelationship& relationship) const override;
    bool embedDestinations(const ManagedRelationship& relationship) const override;
    bool visitDestinations(const ManagedRelationship& relationship) const override;
};

// Per-user companion files: the transient values of a file's objects.
class UserFileFilter : public ManagedObjectWriteFilter
{
public:
    bool includeProperty(const ManagedProperty& property) const override;
    bool includeRelationship(const ManagedRelationship& relationship) const override;
    bool embedDestinations(const ManagedRelationship& relationship) const override;
    bool visitDestinations(const ManagedRelationship& relationship) const override;
};

// Global settings files: transient values reached through global objects.
class GlobalSettingsFilter : public UserFileFilter
{
public:
    bool includeRelationship(const ManagedRelationship& relationship) const override;
    bool embedDestinations(const ManagedRelationship& relationship) const override;
};

// Patch files: every non-default value, whatever its storage.
class PatchFileFilter : public ProjectFileFilter
{
public:
    bool includeProperty(const ManagedProperty& property) const override;
};
