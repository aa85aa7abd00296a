// The ELF checks made on a plug-in file before dlopen.
#include "plugin_file.hpp"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "unique_fd.hpp"

// The ELF header of the host's own library, placed by the linker: the class, byte
// order and machine a plug-in must share with it.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace tessel::detail {

namespace {

// Reads exactly bytes at offset; false on a short read or an error.
bool read_at(int fd, void *to, size_t bytes, uint64_t offset)
{
    auto *p = static_cast<char *>(to);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, p, bytes, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// [offset, offset + length) within a file of size bytes, without overflow.
bool within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

} // namespace

std::string shared_object_problem(const std::string &path)
{
    const UniqueFd f(path);
    struct stat st {};
    if (!f || ::fstat(f.get(), &st) != 0) return "it cannot be opened";
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    ElfW(Ehdr) eh{};
    if (size < sizeof eh || !read_at(f.get(), &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
        return "it is not an ELF file";
    }
    const ElfW(Ehdr) &own = __ehdr_start;
    if (eh.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || eh.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
        eh.e_machine != own.e_machine) {
        return "it is built for another kind of machine";
    }
    if (eh.e_type != ET_DYN) return "it is not a shared object";
    if (eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phnum == PN_XNUM ||
        !within(eh.e_phoff, uint64_t{eh.e_phnum} * sizeof(ElfW(Phdr)), size)) {
        return "its program header table is damaged or lies outside the file";
    }
    std::vector<ElfW(Phdr)> ph(eh.e_phnum);
    if (!read_at(f.get(), ph.data(), ph.size() * sizeof(ElfW(Phdr)), eh.e_phoff)) {
        return "its program header table cannot be read";
    }
    bool any_load = false;
    for (const ElfW(Phdr) &p : ph) {
        if (!within(p.p_offset, p.p_filesz, size)) return "a segment lies outside the file";
        if (p.p_type == PT_LOAD) {
            any_load = true;
            if (p.p_filesz > p.p_memsz) return "a segment is larger in the file than in memory";
        }
    }
    if (!any_load) return "it has no loadable segment";
    // The loader reads the dynamic section from the mapped segments.
    for (const ElfW(Phdr) &d : ph) {
        if (d.p_type != PT_DYNAMIC) continue;
        bool mapped = false;
        for (const ElfW(Phdr) &p : ph) {
            mapped = mapped || (p.p_type == PT_LOAD && d.p_vaddr >= p.p_vaddr &&
                                d.p_vaddr - p.p_vaddr <= p.p_filesz && d.p_memsz <= p.p_filesz - (d.p_vaddr - p.p_vaddr));
        }
        if (!mapped) return "its dynamic section lies outside its loaded segments";
    }
    return {};
}

} // namespace tessel::detail
