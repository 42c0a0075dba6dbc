// Feeds arbitrary bytes to the import as our own TSV. What is taken must
// export to text that imports to the same entries; what is refused must name
// the line and the reason, and leave nothing behind.
#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImportOptions options;
    options.from = ImportFormat::Tsv;
    importAndRoundTrip(data, size, options);
    return 0;
}
