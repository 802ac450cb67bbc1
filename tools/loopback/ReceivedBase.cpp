/*
 * Walks a stream of sized items behind a fixed-length name and loads the tables into a copy of the
 * store, which takes the store's place only once the whole stream has been accepted.
 */
#include "tools/loopback/ReceivedBase.h"

#include "runtime/Octets.h"

namespace loopback {

bool keepReceivedBase(const std::vector<std::uint8_t>& stream, Store& store, std::string& error)
{
    using Bytes = std::vector<std::uint8_t>;
    constexpr std::size_t kName = 256;
    std::size_t at = kName;
    // One item: its int32 size, then that many bytes.
    const auto item = [&](Bytes* out) {
        if (stream.size() < at + 4)
            return false;
        const std::int32_t size = LireI32(stream.data() + at);
        at += 4;
        // `at` is at most the stream's size here, so the unsigned subtraction cannot wrap; the
        // sign test comes before the cast, which would turn -1 into a huge size.
        if (size < 0 || static_cast<std::size_t>(size) > stream.size() - at)
            return false;
        if (out)
            out->assign(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at) + size);
        at += static_cast<std::size_t>(size);
        return true;
    };
    if (stream.size() < kName || !item(nullptr)) {
        error = "no name or preferences block";
        return false;
    }
    // A refusal at a later table leaves the caller's store as it was, because tables are replaced
    // in this copy.
    Store kept = store;
    for (int slot = 0; slot < Store::kTables; ++slot) {
        Bytes image;
        if (!item(&image)) {
            error = std::string("table ") + Store::tableName(slot) + ": item cut short";
            return false;
        }
        if (!kept.replaceImage(slot, image)) {
            error = std::string("table ") + Store::tableName(slot) + ": image of " + std::to_string(image.size()) +
                    " bytes does not fit records of " + std::to_string(Store::recordSize(slot));
            return false;
        }
    }
    if (at != stream.size()) {
        error = std::to_string(stream.size() - at) + " bytes after the last table";
        return false;
    }
    store = std::move(kept);
    return true;
}

} // namespace loopback
