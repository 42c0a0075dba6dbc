// Feeds arbitrary bytes to the import of delimited text: CSV, Anki's text and
// whatever the detection makes of them, with the first byte choosing the
// format and the options. See roundtrip.h for what is checked.
#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const ImportFormat formats[] = {ImportFormat::Auto, ImportFormat::Csv, ImportFormat::Anki,
                                           ImportFormat::Tsv};
    ImportOptions options;
    options.from = formats[data[0] & 3];
    options.skipHeader = data[0] & 4;
    if (data[0] & 8)
        options.split = data[0] & 16 ? QStringLiteral(";") : QStringLiteral(", ");
    importAndRoundTrip(data + 1, size - 1, options);
    return 0;
}
