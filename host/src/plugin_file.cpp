// The ELF checks made on a plug-in file before dlopen.
#include "plugin_file.hpp"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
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

// Larger addresses or segment sizes than this mean a damaged file.
constexpr uint64_t kMaxSpan = uint64_t{1} << 40;

// The tables the loader reads through the dynamic section: the tag of the address
// and the tag of the size in bytes (DT_NULL: the size is not given).
struct Table {
    int64_t address;
    int64_t size;
};
constexpr Table kTables[] = {
    {DT_STRTAB, DT_STRSZ},         {DT_RELA, DT_RELASZ},   {DT_REL, DT_RELSZ},
    {DT_JMPREL, DT_PLTRELSZ},      {DT_RELR, DT_RELRSZ},   {DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ}, {DT_SYMTAB, DT_NULL}, {DT_HASH, DT_NULL},
    {DT_GNU_HASH, DT_NULL},        {DT_VERSYM, DT_NULL},   {DT_VERDEF, DT_NULL},
    {DT_VERNEED, DT_NULL},         {DT_INIT, DT_NULL},     {DT_FINI, DT_NULL},
};

using Phdr = ElfW(Phdr);

// The file offset of [vaddr, vaddr + length) when the file provides all of it through
// one of the loadable segments.
bool file_offset(const std::vector<Phdr> &loads, uint64_t vaddr, uint64_t length, uint64_t &offset)
{
    for (const Phdr &p : loads) {
        if (vaddr >= p.p_vaddr && within(vaddr - p.p_vaddr, length, p.p_filesz)) {
            offset = p.p_offset + (vaddr - p.p_vaddr);
            return true;
        }
    }
    return false;
}

// The header and the program header table; empty when they are sound.
std::string header_problem(int fd, uint64_t size, std::vector<Phdr> &ph)
{
    ElfW(Ehdr) eh{};
    if (size < sizeof eh || !read_at(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
        return "it is not an ELF file";
    }
    const ElfW(Ehdr) &own = __ehdr_start;
    if (eh.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || eh.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
        eh.e_machine != own.e_machine) {
        return "it is built for another kind of machine";
    }
    if (eh.e_type != ET_DYN) return "it is not a shared object";
    if (eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 || eh.e_phnum == PN_XNUM ||
        !within(eh.e_phoff, uint64_t{eh.e_phnum} * sizeof(Phdr), size)) {
        return "its program header table is damaged or lies outside the file";
    }
    ph.resize(eh.e_phnum);
    if (!read_at(fd, ph.data(), ph.size() * sizeof(Phdr), eh.e_phoff)) return "its program header table cannot be read";
    return {};
}

// The segments: every one within the file; the loadable ones readable, in ascending
// address order, apart and aligned as they say; every other one the loader uses in
// their memory, at the file offset it gives. Fills loads.
std::string segment_problem(const std::vector<Phdr> &ph, uint64_t size, std::vector<Phdr> &loads)
{
    for (const Phdr &p : ph) {
        if (!within(p.p_offset, p.p_filesz, size)) return "a segment lies outside the file";
        if (p.p_type != PT_LOAD) continue;
        if (p.p_filesz > p.p_memsz || p.p_memsz > kMaxSpan || p.p_vaddr > kMaxSpan || (p.p_flags & PF_R) == 0) {
            return "a loadable segment has impossible sizes or cannot be read";
        }
        if (p.p_align > 1 && ((p.p_align & (p.p_align - 1)) != 0 || (p.p_vaddr - p.p_offset) % p.p_align != 0)) {
            return "a loadable segment is misaligned";
        }
        if (!loads.empty() && p.p_vaddr < loads.back().p_vaddr + loads.back().p_memsz) {
            return "its loadable segments overlap or are out of order";
        }
        loads.push_back(p);
    }
    if (loads.empty()) return "it has no loadable segment";
    for (const Phdr &p : ph) {
        if (p.p_type == PT_LOAD || p.p_type == PT_GNU_STACK || p.p_memsz == 0) continue;
        bool inside = false;
        for (const Phdr &l : loads) inside = inside || (p.p_vaddr >= l.p_vaddr && within(p.p_vaddr - l.p_vaddr, p.p_memsz, l.p_memsz));
        if (!inside) return "a segment lies outside its loadable segments";
        uint64_t offset = 0;
        if (p.p_filesz > 0 && (!file_offset(loads, p.p_vaddr, p.p_filesz, offset) || offset != p.p_offset)) {
            return "a segment's address and file offset disagree";
        }
    }
    return {};
}

// The dynamic section and the tables it names (with their sizes where it gives them):
// the loader reads them from the mapped segments, so the file must provide them.
std::string dynamic_problem(int fd, const std::vector<Phdr> &ph, const std::vector<Phdr> &loads)
{
    for (const Phdr &d : ph) {
        if (d.p_type != PT_DYNAMIC) continue;
        uint64_t offset = 0;
        if (d.p_memsz > kMaxSpan || !file_offset(loads, d.p_vaddr, d.p_memsz, offset)) {
            return "its dynamic section lies outside its loaded segments";
        }
        std::vector<ElfW(Dyn)> dyn(d.p_memsz / sizeof(ElfW(Dyn)));
        if (!read_at(fd, dyn.data(), dyn.size() * sizeof(ElfW(Dyn)), offset)) return "its dynamic section cannot be read";
        std::map<int64_t, uint64_t> value;
        for (const ElfW(Dyn) &e : dyn) {
            if (e.d_tag == DT_NULL) break;
            value[e.d_tag] = e.d_un.d_val;
        }
        for (const Table &t : kTables) {
            const auto at = value.find(t.address);
            if (at == value.end()) continue;
            const auto length = t.size == DT_NULL ? value.end() : value.find(t.size);
            if (!file_offset(loads, at->second, length == value.end() ? 1 : length->second, offset)) {
                return "its dynamic section names a table outside its loaded segments";
            }
        }
    }
    return {};
}

} // namespace

std::string shared_object_problem(const std::string &path)
{
    const UniqueFd f(path);
    struct stat st {};
    if (!f || ::fstat(f.get(), &st) != 0) return "it cannot be opened";
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::vector<Phdr> ph, loads;
    std::string problem = header_problem(f.get(), size, ph);
    if (problem.empty()) problem = segment_problem(ph, size, loads);
    if (problem.empty()) problem = dynamic_problem(f.get(), ph, loads);
    return problem;
}

} // namespace tessel::detail
