/*
 * Defaults the constructor and destructor out of line, adding no behaviour.
 */
#include "EncodableAsset.h"

EncodableAsset::EncodableAsset() = default;

EncodableAsset::~EncodableAsset() = default;
