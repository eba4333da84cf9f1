// Any bytes as a decoded security file. The scan of the file on disk meets the records the sort
// walks; the sort never makes the file longer and a second sort only drops its deleted copies;
// and where an append is allowed, the record added is read as itself and nothing else changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/testing/temp_tree.h"
#include "security/file/record_walk.h"
#include "security/file/security_file.h"
#include "security/sort_order.h"
#include "security/file/torn_tail.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace security;

std::vector<std::size_t> walked(std::span<const std::uint8_t> img) {
    std::vector<std::size_t> at;
    walk_records(img, [&](std::size_t offset) { at.push_back(offset); });
    return at;
}

// The file the scan reads, on a drive of its own for the whole run.
struct disk {
    platform::testing::temp_tree tree;
    std::unique_ptr<platform::dos_services> dos = std::make_unique<platform::dos_services>(tree.config());
    console::dos_files files{*dos};
};

std::vector<std::size_t> scanned(disk& d, std::span<const std::uint8_t> img) {
    std::string stored(img.begin(), img.end());
    for (auto& c : stored) c = static_cast<char>(static_cast<std::uint8_t>(c) - console::code_offset);
    d.tree.write_file("drive_C/SEC.DAT", stored);
    int h = d.files.dos_open("C:\\SEC.DAT", 0);
    FUZZ_CHECK(h > 0);
    std::vector<std::size_t> at;
    record_scan scan(d.files, h);
    scanned_record r;
    while (scan.next(r)) {
        FUZZ_CHECK(r.bytes.size() == record_length(r.kind_byte));
        at.push_back(static_cast<std::size_t>(r.offset));
    }
    d.files.dos_close(h);
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static disk d;
    const std::span<const std::uint8_t> img(data, size);
    const std::vector<std::size_t> records = walked(img);
    if (size >= header_size) FUZZ_CHECK(scanned(d, img) == records);

    const std::vector<std::uint8_t> once = sorted_image(img);
    if (size < header_size) {
        FUZZ_CHECK(once.size() == size);
        return 0;
    }
    FUZZ_CHECK(once.size() <= size);
    const std::vector<std::uint8_t> twice = sorted_image(once);
    FUZZ_CHECK(sorted_image(twice) == twice);
    FUZZ_CHECK(walked(once).size() >= walked(twice).size());

    if (appends_are_read(img)) {
        std::vector<std::uint8_t> grown(img.begin(), img.end());
        password_record r;
        r.kind = kind::password;
        auto b = encode(r);
        grown.insert(grown.end(), b.begin(), b.end());
        std::vector<std::size_t> want = records;
        want.push_back(size);
        FUZZ_CHECK(walked(grown) == want);
    }
    return 0;
}
