#pragma once

#include <QtGlobal>

class RuntimeObject;

// Defined with RuntimeObject: the target as the link's declared class.
template <typename T, typename From> T* twinCast(From* twin);

// A named link member of a runtime twin, pointing at another twin or at none. Its owner
// registers it at construction; while the link has a target it stands in the target's
// inbound links, so that the target's validity changes reach the owner.
class RuntimeLink
{
public:
    RuntimeLink() = default;
    virtual ~RuntimeLink();
    RuntimeLink(const RuntimeLink&) = delete;
    RuntimeLink& operator=(const RuntimeLink&) = delete;

    // None for plain links; the name of the partner link a mirrored link follows.
    const char* mirrorName() const { return mMirrorName; }
    // -1 for plain links and for ordered links that are detached. Kept here rather than in
    // the subclasses, so that walks over many links read them without a virtual call.
    qint32 index() const { return mIndex; }

    RuntimeObject* owner() const { return mOwner; }
    const char* name() const { return mName; }
    RuntimeObject* target() const { return mTarget; }

    // Points the link at another twin (or none). The owner passes through invalid while the
    // link changes, and a target's link that mirrors this one's name follows.
    void setTarget(RuntimeObject* target);
    // Points the link at another twin without holding the owner invalid, for an owner whose runtime objects
    // follow the change in place; the owner is re-evaluated against the new target.
    void retarget(RuntimeObject* target);
    // False without a target; true for a mirrored link with one; else the target's validity.
    bool isValid() const;

protected:
    // The change itself, without holding the owner invalid.
    void attach(RuntimeObject* target);
    void detach();

    qint32 mIndex = -1;
    const char* mMirrorName = nullptr;
    // Set by ordered links, whose indices shift together.
    bool mOrdered = false;

private:
    friend class RuntimeObject;
    friend class RuntimeOrderedLink;
    RuntimeObject* mOwner = nullptr;
    const char* mName = "";
    RuntimeObject* mTarget = nullptr;
};

// A link that counts as valid as soon as it has a target, and that is kept set by the plain
// link of its target named by its mirror name.
class RuntimeMirroredLink : public RuntimeLink
{
public:
    RuntimeMirroredLink() { mMirrorName = ""; }

private:
    friend class RuntimeObject;
};

// A link with an index among the links of its name at one target; the target's runtime list
// (effects of a chain, entries of a playlist) follows that order.
class RuntimeOrderedLink : public RuntimeLink
{
public:
    static constexpr qint32 Last = 2147483647;

    RuntimeOrderedLink() { mOrdered = true; }
    using RuntimeLink::setTarget;
    // Places the link at the index among the target's links of its name; the others at and
    // after the index move up by one. None clears.
    void setTarget(RuntimeObject* target, qint32 index);
    // Detaches the link and closes its gap among the target's links.
    void clear();
    // Moves the unbroken run of indices of the target's links of this name that starts at
    // `from` by `step` (+1 or -1).
    void shiftIndices(RuntimeObject* target, qint32 from, int step);
    // This link's place among the target's links of its name whose owners are valid (the
    // link itself always counts); -1 without a target.
    qint32 positionAmongValid() const;
};

// Link members as their twin class declares them: the target read as that class.
template <typename T, typename Base = RuntimeLink> class RuntimeLinkTo : public Base
{
public:
    T* get() const { return twinCast<T>(this->target()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return this->target() != nullptr; }
};

template <typename T> using RuntimeMirroredLinkTo = RuntimeLinkTo<T, RuntimeMirroredLink>;
template <typename T> using RuntimeOrderedLinkTo = RuntimeLinkTo<T, RuntimeOrderedLink>;
