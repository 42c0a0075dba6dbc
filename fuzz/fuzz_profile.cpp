// Feeds arbitrary settings text to the ini reader and writer. The first byte
// is the length of a value, the next bytes the value, the rest the file.
// Whatever value is written must read back exactly, or be refused when it
// holds a line end; no other key may change, and writing it again changes
// nothing.
#include "settings/profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data);
    const size_t length = std::min<size_t>(data[0], size - 1);
    const std::string_view value(bytes + 1, length);
    const std::string_view text(bytes + 1 + length, size - 1 - length);

    const std::optional<std::string> other = Profile::valueIn(text, "Vokarel", "Jine");
    const std::optional<std::string> elsewhere = Profile::valueIn(text, "Jine", "LastFile");
    const std::optional<std::string> written = Profile::withValue(text, "Vokarel", "LastFile", value);
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        if (written)
            std::abort();
        return 0;
    }
    if (!written || Profile::valueIn(*written, "Vokarel", "LastFile") != std::string(value))
        std::abort();
    if (Profile::valueIn(*written, "Vokarel", "Jine") != other
        || Profile::valueIn(*written, "Jine", "LastFile") != elsewhere)
        std::abort();
    if (Profile::withValue(*written, "Vokarel", "LastFile", value) != written)
        std::abort();
    return 0;
}
