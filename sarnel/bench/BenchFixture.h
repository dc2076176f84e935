#pragma once

// The fixture of the benchmarks now running. A fixture that holds a project holds its sound
// system, and the engine allows eight of those in a process: kept to the end of the run, the
// fixtures of the first benchmarks left the later ones to open their projects without one. The
// benchmarks of one fixture run one after another, so the fixture is made when the first of them
// asks for it and goes when a benchmark asks for another; the last one goes before the
// application object does. Each benchmark so measures with a project of its own making, whatever
// ran before it.

#include <QCoreApplication>

#include <utility>

namespace ZevoBench {

namespace detail {

struct HeldFixture
{
    virtual ~HeldFixture() = default;
};

template <typename T> struct HeldFixtureOf : HeldFixture
{
    template <typename... Args>
    explicit HeldFixtureOf(Args&&... args)
        : value(std::forward<Args>(args)...)
    {
    }
    T value;
};

inline HeldFixture*& heldFixture()
{
    static HeldFixture* held = nullptr;
    return held;
}

inline void releaseHeldFixture()
{
    HeldFixture*& held = heldFixture();
    delete held;
    held = nullptr;
}

inline void releaseHeldFixtureAtExit()
{
    static const bool registered = [] {
        qAddPostRoutine(&releaseHeldFixture);
        return true;
    }();
    (void)registered;
}

} // namespace detail

// The running benchmark's fixture of type T, made from the arguments when the fixture held is of
// another type (which goes first) or none is held.
template <typename T, typename... Args> T& fixture(Args&&... args)
{
    detail::HeldFixture*& held = detail::heldFixture();
    if (auto* same = dynamic_cast<detail::HeldFixtureOf<T>*>(held))
        return same->value;
    detail::releaseHeldFixtureAtExit();
    detail::releaseHeldFixture();
    auto* made = new detail::HeldFixtureOf<T>(std::forward<Args>(args)...);
    held = made;
    return made->value;
}

} // namespace ZevoBench
