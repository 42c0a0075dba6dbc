// Feeds arbitrary bytes to the KVTML import, lessons included. See
// roundtrip.h for what is checked.
#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImportOptions options;
    options.from = ImportFormat::Kvtml;
    TopicList lessons;
    importAndRoundTrip(data, size, options, &lessons);
    return 0;
}
