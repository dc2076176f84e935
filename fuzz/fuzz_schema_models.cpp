// The tool's schema readers: whatever bytes come are read as a model file (".model"/".pmodel") and as the
// header of a migration model (".mmodel"). The first byte chooses the reader.
#include "MigrationModel.h"
#include "Model.h"
#include "ModelReader.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>
#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x100000)
        return 0;
    QByteArray content((const char*)data + 1, (int)size - 1);
    QBuffer buffer(&content);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    if (data[0] & 1) {
        std::unique_ptr<MigrationModel> migration(MigrationModel::read(&buffer));
    } else {
        std::unique_ptr<Model> model(ModelReader::read(&buffer));
    }
    return 0;
}
