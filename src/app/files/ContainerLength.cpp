#include "ContainerLength.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::array<unsigned char, 16>;

class Reader
{
public:
    explicit Reader(const std::string& path) : in_(path, std::ios::binary)
    {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
    }

    std::uint64_t size() const { return size_; }

    // count bytes at offset, all inside the file.
    bool read(std::uint64_t offset, std::size_t count, Bytes& bytes)
    {
        if (count > bytes.size() || offset > size_ || size_ - offset < count)
            return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

bool tagIs(const Bytes& bytes, std::size_t at, const char* tag)
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

std::uint64_t bigEndian(const Bytes& bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::uint32_t littleEndian32(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// AVI: one RIFF chunk of form "AVI ", followed in large files by RIFF chunks
// of form "AVIX". A writer that did not finish leaves a size of 0.
bool riffLength(Reader& file, std::uint64_t& length)
{
    Bytes b{};
    std::uint64_t at = 0;
    while (file.read(at, 12, b) && tagIs(b, 0, "RIFF")) {
        const std::uint32_t size = littleEndian32(b, 4);
        if ((at == 0 && !tagIs(b, 8, "AVI ")) || size == 0)
            return false;
        length = at + 8 + size;
        at = length + (size & 1u);
    }
    return at > 0;
}

// An EBML variable-length size at offset: its value, its length in bytes and
// whether all its value bits are set (the size is unknown).
bool ebmlSize(Reader& file, std::uint64_t at, std::uint64_t& value, int& length, bool& unknown)
{
    Bytes b{};
    if (!file.read(at, 1, b) || b[0] == 0)
        return false;
    length = 1;
    while ((b[0] & (0x80 >> (length - 1))) == 0)
        ++length;
    if (!file.read(at, static_cast<std::size_t>(length), b))
        return false;
    value = b[0] & (0xFF >> length);
    bool allOnes = value == (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        value = (value << 8) | b[static_cast<std::size_t>(i)];
        allOnes = allOnes && b[static_cast<std::size_t>(i)] == 0xFF;
    }
    unknown = allOnes;
    return true;
}

// Matroska and WebM: the EBML header, then the segment, whose size a
// recording that is still open (or was never closed) leaves unknown.
bool matroskaLength(Reader& file, std::uint64_t& length)
{
    Bytes b{};
    if (!file.read(0, 4, b) || bigEndian(b, 0, 4) != 0x1A45DFA3u)
        return false;
    std::uint64_t size = 0;
    int sizeLength = 0;
    bool unknown = false;
    if (!ebmlSize(file, 4, size, sizeLength, unknown) || unknown)
        return false;
    const std::uint64_t segment = 4 + static_cast<std::uint64_t>(sizeLength) + size;
    if (!file.read(segment, 4, b) || bigEndian(b, 0, 4) != 0x18538067u)
        return false;
    if (!ebmlSize(file, segment + 4, size, sizeLength, unknown) || unknown)
        return false;
    length = segment + 4 + static_cast<std::uint64_t>(sizeLength) + size;
    return true;
}

// MP4 and QuickTime: a sequence of top-level boxes, each stating its size; a
// size of 0 runs to the end of the file.
bool boxesLength(Reader& file, std::uint64_t& length)
{
    static const char* const kFirstBoxes[] = {"ftyp", "moov", "mdat", "wide",
                                              "free", "skip", "pnot"};
    Bytes b{};
    std::uint64_t at = 0;
    while (file.read(at, 8, b)) {
        for (std::size_t i = 4; i < 8; ++i)
            if (b[i] < 0x20 || b[i] > 0x7E)
                return false;
        if (at == 0 && std::none_of(std::begin(kFirstBoxes), std::end(kFirstBoxes),
                                    [&b](const char* tag) { return tagIs(b, 4, tag); }))
            return false;
        std::uint64_t size = bigEndian(b, 0, 4);
        std::uint64_t header = 8;
        if (size == 1) {
            if (!file.read(at, 16, b))
                return false;
            size = bigEndian(b, 8, 8);
            header = 16;
        }
        if (size == 0) {
            length = file.size();
            return true;
        }
        if (size < header)
            return false;
        length = at + size;
        at = length;
    }
    return at > 0;
}

} // namespace

ContainerLength containerLength(const std::string& path)
{
    ContainerLength result;
    Reader file(path);
    result.fileBytes = file.size();
    std::uint64_t length = 0;
    if (riffLength(file, length) || matroskaLength(file, length) || boxesLength(file, length)) {
        result.declared = true;
        result.declaredBytes = length;
    }
    return result;
}
