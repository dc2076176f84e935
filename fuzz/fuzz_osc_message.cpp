// The OSC reader of the control surfaces over any datagram: whatever it accepts starts with "/" and
// holds only ints, floats and texts, and writing it out and reading it back gives the same bytes.
#include "ControlSurfaces/OscMessage.h"

#include <QVariantList>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

void stop(const char* why)
{
    fprintf(stderr, "fuzz_osc_message: %s\n", why);
    abort();
}

void checkValue(const QVariant& value, bool inList)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::UnknownType:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::QString:
        return;
    case QMetaType::QVariantList:
        if (inList)
            stop("a list inside a list");
        for (const QVariant& element : value.toList())
            checkValue(element, true);
        return;
    default:
        stop("a value of another kind");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    QString path;
    QVariant value;
    if (!parseOscMessage(reinterpret_cast<const char*>(data), int(size), &path, &value))
        return 0;
    if (size == 0 || data[0] != '/')
        stop("accepted without a leading slash");
    checkValue(value, false);
    // An invalid value inside a list (an unknown first tag) is written without a tag, so only the
    // written form is compared, once it has been through the reader.
    const QByteArray written = encodeOscMessage(path, value);
    QString againPath;
    QVariant againValue;
    if (!parseOscMessage(written.constData(), written.size(), &againPath, &againValue))
        stop("its own message refused");
    if (againPath != path)
        stop("the path changed on the way back");
    const QByteArray twice = encodeOscMessage(againPath, againValue);
    QString thirdPath;
    QVariant thirdValue;
    if (!parseOscMessage(twice.constData(), twice.size(), &thirdPath, &thirdValue)
        || encodeOscMessage(thirdPath, thirdValue) != twice)
        stop("written and read again, the message changed");
    return 0;
}
