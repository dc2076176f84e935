#pragma once

#include <QMetaEnum>
#include <QObject>

class QString;

// The schema's enumerations. Model files give a value as the lower-case form of
// its key; the value -1 means "not given" (or, for DataType, "no type").

class DataType
{
    Q_GADGET
public:
    enum Type
    {
        Invalid = -1,
        Variant = 0,
        String = 1,
        Float = 2,
        Double = 3,
        Bool = 4,
        Int = 5,
        UInt = 6,
        Enum = 7,
        Flags = 8,
        Color = 9,
        Guid = 10,
        StringList = 11,
        ByteArray = 12
    };
    Q_ENUM(Type)
};

class StorageType
{
    Q_GADGET
public:
    enum Type
    {
        Invalid = -1,
        Persistent = 0,
        Transient = 1
    };
    Q_ENUM(Type)
};

class PropertyType
{
    Q_GADGET
public:
    enum Type
    {
        Invalid = -1,
        Value = 0,
        FileReference = 1
    };
    Q_ENUM(Type)
};

class Cardinality
{
    Q_GADGET
public:
    enum Type
    {
        Invalid = -1,
        ToOne = 0,
        ToMany = 1
    };
    Q_ENUM(Type)
};

class Ordering
{
    Q_GADGET
public:
    enum Type
    {
        Invalid = -1,
        None = 0,
        Ordered = 1
    };
    Q_ENUM(Type)
};

class EncodingMethod
{
    Q_GADGET
public:
    enum Method
    {
        Invalid = -1,
        None = 0,
        Reference = 1,
        Embed = 2
    };
    Q_ENUM(Method)
};

class LoadingMethod
{
    Q_GADGET
public:
    enum Method
    {
        Invalid = -1,
        OnLoad = 0,
        PreCached = 1
    };
    Q_ENUM(Method)
};

class NullifyBehavior
{
    Q_GADGET
public:
    enum Behavior
    {
        Invalid = -1,
        Sever = 0,
        Cascade = 1
    };
    Q_ENUM(Behavior)
};

class CopyBehavior
{
    Q_GADGET
public:
    enum Behavior
    {
        Invalid = -1,
        None = 0,
        Deep = 1,
        Shallow = 2
    };
    Q_ENUM(Behavior)
};

// The value whose lower-cased key equals `text` exactly, or `fallback` when none does
// (so "toone" is recognised and "ToOne" or "" is not).
int schemaEnumValue(const QMetaEnum& metaEnum, const QString& text, int fallback);

template <typename Enum> Enum schemaEnumFromText(const QString& text, Enum fallback)
{
    return static_cast<Enum>(schemaEnumValue(QMetaEnum::fromType<Enum>(), text, static_cast<int>(fallback)));
}

// Truth rule of the model file's boolean attributes: false for an empty text, "0"
// and "false" in any letter case, true for every other text.
bool schemaTruth(const QString& text);
