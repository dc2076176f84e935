// The command classes' shared frame: a command of type D holds its properties as members in wire order and
// finds its own slot in the type table once per class. Its value constructor takes the values in field
// order: none for a factory or playback-system singleton, two for a byte array, a time signature or a
// record list (data or numerator, then length or denominator), one for every other field.
#pragma once

#include "zevo_liveupdate_factory.h"
#include "zevo_liveupdate_values.h"

#include <tuple>
#include <utility>

namespace Zevo {

/// How many value-constructor arguments fill a property of class P.
template <typename P> struct CommandArguments
{
    static constexpr size_t count = 1;
};
template <typename T> struct CommandArguments<SingletonProperty<T>>
{
    static constexpr size_t count = 0;
};
template <> struct CommandArguments<BytesProperty>
{
    static constexpr size_t count = 2;
};
template <> struct CommandArguments<TimeSignatureProperty>
{
    static constexpr size_t count = 2;
};
template <> struct CommandArguments<HashRecordListProperty>
{
    static constexpr size_t count = 2;
};

template <typename D, typename... P> class CommandOf : public LiveUpdateCommand
{
public:
    static_assert(sizeof...(P) >= 1 && sizeof...(P) <= MAX_PROPERTIES, "one to six properties");
    static constexpr size_t ARGUMENTS = (CommandArguments<P>::count + ...);
    static constexpr bool ALL_READ_IN_PLACE = (P::kReadInPlace && ...);

    CommandOf()
        : LiveUpdateCommand(ownTypeIndex())
    {
        listProperties(std::index_sequence_for<P...>());
    }

    /// The value constructor of the sending side: ids of handles, pointers to models, copies of the rest
    /// (texts are not copied and must live until the command is written).
    template <typename... A, typename = std::enable_if_t<sizeof...(A) == ARGUMENTS && ARGUMENTS != 0>>
    explicit CommandOf(const A&... arguments)
        : CommandOf()
    {
        fill(std::forward_as_tuple(arguments...), std::index_sequence_for<P...>());
    }

    // The passes over the fields call each field's own class directly: no virtual call per field.
    bool isValid() override { return validFields(std::index_sequence_for<P...>()); }
    ZEVO_RESULT measure(ChunkFileReader* reader, uint64_t* memoryNeeded) override
    {
        *memoryNeeded = 0;
        // Commands of in-place values are read in one pass: no sizes to record for a second one.
        if constexpr (ALL_READ_IN_PLACE)
            return readFieldsInPlace(reader, std::index_sequence_for<P...>());
        else
            return measureFields(reader, memoryNeeded, std::index_sequence_for<P...>());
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

    /// The first argument of field I: the arguments of the fields before it.
    template <size_t I> static constexpr size_t firstArgument()
    {
        constexpr size_t counts[] = { CommandArguments<P>::count... };
        size_t first = 0;
        for (size_t i = 0; i < I; i++)
            first += counts[i];
        return first;
    }

    template <size_t I, typename T> void fillField(const T& arguments)
    {
        auto& property = std::get<I>(mFields);
        constexpr size_t count = CommandArguments<std::decay_t<decltype(property)>>::count;
        constexpr size_t first = firstArgument<I>();
        if constexpr (count == 1)
            property.set(std::get<first>(arguments));
        else if constexpr (count == 2)
            property.set(std::get<first>(arguments), std::get<first + 1>(arguments));
    }

    template <size_t I> bool fieldValid()
    {
        using T [[maybe_unused]] = std::tuple_element_t<I, std::tuple<P...>>;
        return std::get<I>(mFields).T::isValid();
    }

    template <size_t... I> bool validFields(std::index_sequence<I...>) { return (fieldValid<I>() && ...); }

    template <size_t I> ZEVO_RESULT measureField(ChunkFileReader* reader, uint64_t* memoryNeeded)
    {
        using T = std::tuple_element_t<I, std::tuple<P...>>;
        T& property = std::get<I>(mFields);
        uint64_t need = 0;
        ZEVO_CHECK_RESULT(property.recordMeasure(
            reader, &need, [&property](ChunkFileReader* r, uint64_t* n) { return property.T::measure(r, n); }));
        *memoryNeeded += need;
        return ZEVO_OK;
    }

    template <size_t... I>
    ZEVO_RESULT measureFields(ChunkFileReader* reader, uint64_t* memoryNeeded, std::index_sequence<I...>)
    {
        ZEVO_RESULT result = ZEVO_OK;
        (void)(((result = measureField<I>(reader, memoryNeeded)) == ZEVO_OK) && ...);
        return result;
    }

    template <size_t I> ZEVO_RESULT readFieldInPlace(ChunkFileReader* reader)
    {
        using T [[maybe_unused]] = std::tuple_element_t<I, std::tuple<P...>>;
        uint64_t unused = 0;
        return std::get<I>(mFields).T::measure(reader, &unused);
    }

    template <size_t... I> ZEVO_RESULT readFieldsInPlace(ChunkFileReader* reader, std::index_sequence<I...>)
    {
        ZEVO_RESULT result = ZEVO_OK;
        (void)(((result = readFieldInPlace<I>(reader)) == ZEVO_OK) && ...);
        return result;
    }

    template <typename T, size_t... I> void fill(const T& arguments, std::index_sequence<I...>)
    {
        (fillField<I>(arguments), ...);
    }

    std::tuple<P...> mFields;
};

} // namespace Zevo
