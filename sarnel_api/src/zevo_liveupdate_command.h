// The command classes' shared frame: a command of type D holds its properties as members in wire order
// and finds its own slot in the type table once per class.
#pragma once

#include "zevo_liveupdate_factory.h"
#include "zevo_liveupdate_values.h"

#include <tuple>
#include <utility>

namespace Zevo {

template <typename D, typename... P> class CommandOf : public LiveUpdateCommand
{
public:
    static_assert(sizeof...(P) >= 1 && sizeof...(P) <= MAX_PROPERTIES, "one to six properties");

    CommandOf()
        : LiveUpdateCommand(ownTypeIndex())
    {
        listProperties(std::index_sequence_for<P...>());
    }

    template <size_t I> auto& field() { return std::get<I>(mFields); }
    template <size_t I> const auto& field() const { return std::get<I>(mFields); }

private:
    /// The table is fixed when the program is built, so one search per class finds every instance's slot.
    static int32_t ownTypeIndex()
    {
        static const int32_t sIndex = findLiveUpdateCommandType(LiveUpdateCommandTypeOf<D>::instance());
        return sIndex;
    }

    template <size_t... I> void listProperties(std::index_sequence<I...>)
    {
        CommandProperty* const list[] = { &std::get<I>(mFields)... };
        setProperties(list, (int)sizeof...(P));
    }

    std::tuple<P...> mFields;
};

} // namespace Zevo
