#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstring>

// Whether a schema name (of a property or relationship, as its description stores it) is the
// given literal. The lengths are compared first: model classes test each property and
// relationship event against chains of names, once for every member of every object read,
// and most names of a chain differ in length.
template <std::size_t N> inline bool sameName(const QByteArray& name, const char (&literal)[N])
{
    return name.size() == int(N - 1) && std::memcmp(name.constData(), literal, N - 1) == 0;
}

// Only stored names: a plain character pointer would be copied into a QByteArray first.
template <typename Text, std::size_t N> bool sameName(const Text&, const char (&)[N]) = delete;
