#include "sheet/spreadsheet_modulefile.h"

#include <elf.h>
#include <link.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vt::xl {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kOwnData = ELFDATA2LSB;
#else
constexpr unsigned char kOwnData = ELFDATA2MSB;
#endif
constexpr unsigned char kOwnClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;

// Build ids are 16 or 20 bytes; a note segment far larger than any linker
// writes is not read whole.
constexpr uint64_t kMaxNotes = 1 << 16;

// Reads with pread only, never a mapping: a mapping of a short file would
// fault on exactly the pages this is here to find missing.
class File {
public:
    explicit File(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const { return size_; }
    // Whether [offset, offset + length) lies inside the file.
    bool holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    bool read(uint64_t offset, void *to, size_t length) const
    {
        if (!holds(offset, length))
            return false;
        auto *p = static_cast<char *>(to);
        while (length > 0) {
            const ssize_t n = ::pread(fd_, p, length, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            offset += uint64_t(n);
            length -= size_t(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

std::string hex(const unsigned char *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

uint64_t alignUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

// The GNU build-id among the notes of one note segment, or empty.
std::string buildIdIn(const std::vector<unsigned char> &notes, uint64_t align)
{
    uint64_t at = 0;
    while (notes.size() - at >= 12) {
        uint32_t word[3];
        std::memcpy(word, notes.data() + at, sizeof word);
        const uint64_t nameSize = word[0], descSize = word[1], type = word[2];
        const uint64_t name = at + 12, desc = name + alignUp(nameSize, align);
        if (desc > notes.size() || descSize > notes.size() - desc)
            break;
        if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(notes.data() + name, "GNU", 4) == 0)
            return hex(notes.data() + desc, size_t(descSize));
        at = desc + alignUp(descSize, align);
        if (at > notes.size())
            break;
    }
    return {};
}

ModuleFile::State inspect(const File &f, std::string *buildId)
{
    // Whatever is there of the identification must read as the start of an
    // ELF file, else it is some other file; a start that ends early is a
    // module cut short.
    unsigned char ident[EI_NIDENT] = {};
    const size_t identLength = f.size() < EI_NIDENT ? size_t(f.size()) : size_t(EI_NIDENT);
    if (!f.read(0, ident, identLength))
        return ModuleFile::CutShort;
    if (std::memcmp(ident, ELFMAG, identLength < SELFMAG ? identLength : SELFMAG) != 0)
        return ModuleFile::NotAModule;
    Ehdr eh;
    if (!f.read(0, &eh, sizeof eh))
        return ModuleFile::CutShort;
    if (eh.e_ident[EI_CLASS] != kOwnClass || eh.e_ident[EI_DATA] != kOwnData || eh.e_type != ET_DYN
        || eh.e_ehsize != sizeof(Ehdr) || eh.e_phentsize != sizeof(Phdr) || eh.e_phoff == 0)
        return ModuleFile::NotAModule;

    // The section header table, with the counts that may live in its first
    // entry when they do not fit the file header.
    uint64_t sections = eh.e_shnum;
    uint64_t segments = eh.e_phnum;
    Shdr first{};
    if (eh.e_shoff != 0) {
        if (eh.e_shentsize != sizeof(Shdr))
            return ModuleFile::NotAModule;
        if (!f.read(eh.e_shoff, &first, sizeof first))
            return ModuleFile::CutShort;
        if (sections == 0)
            sections = first.sh_size;
        if (segments == PN_XNUM)
            segments = first.sh_info;
        if (sections > f.size() / sizeof(Shdr) || !f.holds(eh.e_shoff, sections * sizeof(Shdr)))
            return ModuleFile::CutShort;
    } else if (segments == PN_XNUM) {
        return ModuleFile::NotAModule;
    }
    if (segments == 0)
        return ModuleFile::NotAModule;
    if (segments > f.size() / sizeof(Phdr) || !f.holds(eh.e_phoff, segments * sizeof(Phdr)))
        return ModuleFile::CutShort;

    // Every segment the loader would map, and every section with contents
    // in the file, lies inside it.
    std::string id;
    for (uint64_t i = 0; i < segments; ++i) {
        Phdr ph;
        if (!f.read(eh.e_phoff + i * sizeof(Phdr), &ph, sizeof ph))
            return ModuleFile::CutShort;
        if (!f.holds(ph.p_offset, ph.p_filesz))
            return ModuleFile::CutShort;
        if (ph.p_type == PT_NOTE && id.empty() && ph.p_filesz <= kMaxNotes) {
            std::vector<unsigned char> notes(size_t(ph.p_filesz));
            if (!f.read(ph.p_offset, notes.data(), notes.size()))
                return ModuleFile::CutShort;
            id = buildIdIn(notes, ph.p_align == 8 ? 8 : 4);
        }
    }
    for (uint64_t i = 1; i < sections; ++i) {
        Shdr sh;
        if (!f.read(eh.e_shoff + i * sizeof(Shdr), &sh, sizeof sh))
            return ModuleFile::CutShort;
        if (sh.sh_type != SHT_NOBITS && sh.sh_type != SHT_NULL && !f.holds(sh.sh_offset, sh.sh_size))
            return ModuleFile::CutShort;
    }
    *buildId = id;
    return ModuleFile::Whole;
}

} // namespace

ModuleFile inspectModuleFile(const std::string &path)
{
    ModuleFile m;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m.state = errno == ENOENT || errno == ENOTDIR ? ModuleFile::Missing : ModuleFile::Unreadable;
        m.reason = std::strerror(errno);
        return m;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m.state = ModuleFile::Unreadable;
        m.reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        m.state = ModuleFile::NotAModule;
    } else {
        m.state = inspect(File(fd, uint64_t(st.st_size)), &m.buildId);
    }
    ::close(fd);
    return m;
}

} // namespace vt::xl
