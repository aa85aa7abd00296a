// The ELF checks made on a plug-in file before dlopen.
#include "plugin_file.hpp"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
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

// Tags the loader knows: the generic ones and the GNU and Sun extensions. The loader
// skips any other tag, so a table that a damaged tag was meant to name goes missing
// while the tables that rely on it stay (a version need without its symbol versions
// is read through a null table).
bool known_tag(int64_t tag)
{
    constexpr std::pair<int64_t, int64_t> kKnown[] = {
        {DT_NULL, DT_FLAGS},         {DT_ENCODING, DT_RELRENT},   {DT_GNU_PRELINKED, DT_SYMINENT},
        {DT_GNU_HASH, DT_SYMINFO},   {DT_VERSYM, DT_VERSYM},      {DT_RELACOUNT, DT_VERNEEDNUM},
        {DT_AUXILIARY, DT_AUXILIARY}, {DT_FILTER, DT_FILTER},
    };
    for (const auto &[lo, hi] : kKnown) {
        if (tag >= lo && tag <= hi) return true;
    }
    return false;
}

// The tags whose value is an offset into the string table.
constexpr int64_t kStringTags[] = {DT_NEEDED, DT_SONAME,  DT_RPATH, DT_RUNPATH, DT_AUXILIARY,
                                   DT_FILTER, DT_CONFIG, DT_DEPAUDIT, DT_AUDIT};

// The relocation form this machine's loader takes for the PLT.
#if defined(__i386__) || defined(__arm__)
constexpr uint64_t kPltRel = DT_REL;
#else
constexpr uint64_t kPltRel = DT_RELA;
#endif

// The dynamic section as the loader reads it: the entries up to DT_NULL, the last
// value of each tag, and the string table.
struct Dynamic {
    std::vector<ElfW(Dyn)> entries;
    std::map<int64_t, uint64_t> value;
    std::string strings;
    bool has(int64_t tag) const { return value.count(tag) != 0; }
    uint64_t get(int64_t tag) const { return value.at(tag); }
};

// The bytes at [vaddr, vaddr + length) when the file provides all of them.
bool read_mapped(int fd, const std::vector<Phdr> &loads, uint64_t vaddr, uint64_t length, std::string &bytes)
{
    uint64_t offset = 0;
    if (!file_offset(loads, vaddr, length, offset)) return false;
    bytes.resize(length);
    return read_at(fd, bytes.data(), length, offset);
}

// The file's bytes from vaddr to the end of the loadable segment holding it.
bool read_to_segment_end(int fd, const std::vector<Phdr> &loads, uint64_t vaddr, std::string &bytes)
{
    for (const Phdr &p : loads) {
        if (vaddr >= p.p_vaddr && vaddr - p.p_vaddr < p.p_filesz) {
            return read_mapped(fd, loads, vaddr, p.p_filesz - (vaddr - p.p_vaddr), bytes);
        }
    }
    return false;
}

template <typename T>
T load_as(const std::string &bytes, uint64_t at)
{
    T t;
    std::memcpy(&t, bytes.data() + at, sizeof t);
    return t;
}

// [vaddr, vaddr + width) lies in the memory of a writable loadable segment. The
// read-only-after-relocation part lies in one such segment: the loader protects it
// only after relocating.
bool writable(const std::vector<Phdr> &loads, uint64_t vaddr, uint64_t width)
{
    for (const Phdr &p : loads) {
        if ((p.p_flags & PF_W) != 0 && vaddr >= p.p_vaddr && within(vaddr - p.p_vaddr, width, p.p_memsz)) return true;
    }
    return false;
}

// The string table within the file and ending in NUL, and every tag that names a
// string inside it. Fills d.strings.
std::string string_problem(int fd, const std::vector<Phdr> &loads, Dynamic &d)
{
    if (d.has(DT_STRTAB) != d.has(DT_STRSZ)) return "its string table has no address or no size";
    if (d.has(DT_STRTAB)) {
        if (d.get(DT_STRSZ) == 0 || !read_mapped(fd, loads, d.get(DT_STRTAB), d.get(DT_STRSZ), d.strings) ||
            d.strings.back() != '\0') {
            return "its string table lies outside its loaded segments or is not terminated";
        }
    }
    for (const ElfW(Dyn) &e : d.entries) {
        for (int64_t t : kStringTags) {
            if (e.d_tag == t && e.d_un.d_val >= d.strings.size()) return "its dynamic section names a string outside its string table";
        }
    }
    return {};
}

// The version tables: DT_VERSYM exactly when there is a version need or definition,
// each with its count; the chains of needs and definitions within the file, their
// names in the string table, every needed version from a library the file needs, and
// at least one version index. Sets ndx_high to the largest index the chains define.
std::string version_problem(int fd, const std::vector<Phdr> &loads, const Dynamic &d, uint64_t &ndx_high)
{
    ndx_high = 0;
    const bool need = d.has(DT_VERNEED), def = d.has(DT_VERDEF);
    if (d.has(DT_VERSYM) != (need || def) || need != d.has(DT_VERNEEDNUM) || def != d.has(DT_VERDEFNUM)) {
        return "its version tables are incomplete";
    }
    const char *broken = "its version tables lie outside its loaded segments or are damaged";
    std::vector<std::string> needed;
    for (const ElfW(Dyn) &e : d.entries) {
        if (e.d_tag == DT_NEEDED) needed.emplace_back(d.strings.c_str() + e.d_un.d_val);
    }
    const auto name_ok = [&d](uint64_t at) { return at < d.strings.size(); };
    std::string bytes;
    if (need) {
        if (!read_to_segment_end(fd, loads, d.get(DT_VERNEED), bytes)) return broken;
        for (uint64_t at = 0;;) {
            if (!within(at, sizeof(ElfW(Verneed)), bytes.size())) return broken;
            const auto vn = load_as<ElfW(Verneed)>(bytes, at);
            if (!name_ok(vn.vn_file)) return broken;
            if (std::find(needed.begin(), needed.end(), d.strings.c_str() + vn.vn_file) == needed.end()) {
                return "its version tables name a library it does not need";
            }
            for (uint64_t aux = at + vn.vn_aux;;) {
                if (!within(aux, sizeof(ElfW(Vernaux)), bytes.size())) return broken;
                const auto vna = load_as<ElfW(Vernaux)>(bytes, aux);
                if (!name_ok(vna.vna_name)) return broken;
                ndx_high = std::max<uint64_t>(ndx_high, vna.vna_other & 0x7fff);
                if (vna.vna_next == 0) break;
                aux += vna.vna_next;
            }
            if (vn.vn_next == 0) break;
            at += vn.vn_next;
        }
    }
    if (def) {
        if (!read_to_segment_end(fd, loads, d.get(DT_VERDEF), bytes)) return broken;
        for (uint64_t at = 0;;) {
            if (!within(at, sizeof(ElfW(Verdef)), bytes.size())) return broken;
            const auto vd = load_as<ElfW(Verdef)>(bytes, at);
            const uint64_t aux = at + vd.vd_aux;
            if (!within(aux, sizeof(ElfW(Verdaux)), bytes.size()) || !name_ok(load_as<ElfW(Verdaux)>(bytes, aux).vda_name)) {
                return broken;
            }
            ndx_high = std::max<uint64_t>(ndx_high, vd.vd_ndx & 0x7fff);
            if (vd.vd_next == 0) break;
            at += vd.vd_next;
        }
    }
    // The loader keeps no versions when the chains define none, yet still looks the
    // symbols' versions up.
    if (d.has(DT_VERSYM) && ndx_high == 0) return broken;
    return {};
}

// The symbol a relocation refers to, and its version index, within the file; its name
// in the string table and its version one the version tables define.
std::string symbol_problem(int fd, const std::vector<Phdr> &loads, const Dynamic &d, uint64_t sym, uint64_t ndx_high)
{
    if (sym == 0) return {};
    const char *broken = "a relocation refers to a symbol outside its symbol table";
    if (!d.has(DT_SYMTAB) || sym > kMaxSpan / sizeof(ElfW(Sym))) return broken;
    std::string bytes;
    if (!read_mapped(fd, loads, d.get(DT_SYMTAB) + sym * sizeof(ElfW(Sym)), sizeof(ElfW(Sym)), bytes) ||
        load_as<ElfW(Sym)>(bytes, 0).st_name >= d.strings.size()) {
        return broken;
    }
    if (d.has(DT_VERSYM)) {
        if (!read_mapped(fd, loads, d.get(DT_VERSYM) + sym * sizeof(ElfW(Half)), sizeof(ElfW(Half)), bytes)) return broken;
        const uint64_t ndx = load_as<ElfW(Half)>(bytes, 0) & 0x7fff;
        if (ndx > ndx_high) return "a relocation's symbol has a version the file does not define";
    }
    return {};
}

// One relocation table (its address, size and entry-size tags) of entries Rel:
// within the file, of whole entries, each writing inside a writable loadable segment.
template <typename Rel>
std::string relocation_table_problem(int fd, const std::vector<Phdr> &loads, const Dynamic &d, int64_t address,
                                     int64_t size, int64_t entry, uint64_t ndx_high)
{
    if (!d.has(address) && !d.has(size)) return {};
    const char *broken = "a relocation table lies outside its loaded segments or is damaged";
    if (!d.has(address) || !d.has(size) || d.get(size) % sizeof(Rel) != 0) return broken;
    if (entry != DT_NULL && (!d.has(entry) || d.get(entry) != sizeof(Rel))) return broken;
    std::string bytes;
    if (!read_mapped(fd, loads, d.get(address), d.get(size), bytes)) return broken;
    for (uint64_t at = 0; at < bytes.size(); at += sizeof(Rel)) {
        const auto r = load_as<Rel>(bytes, at);
        const uint64_t type = ELF64_R_TYPE(r.r_info);
        if (type == 0) continue; // writes nothing
        // A descriptor for thread-local storage takes two words; any other relocation one.
        const uint64_t width = (type == R_X86_64_TLSDESC ? 2 : 1) * sizeof(ElfW(Addr));
        if (!writable(loads, r.r_offset, width)) return "a relocation writes outside its writable segments";
        std::string problem = symbol_problem(fd, loads, d, ELF64_R_SYM(r.r_info), ndx_high);
        if (!problem.empty()) return problem;
    }
    return {};
}

// The relative relocations in the compact form: an even entry is the address of a
// word to relocate, an odd one a bitmap of the 63 words after the last one relocated.
std::string relr_problem(int fd, const std::vector<Phdr> &loads, const Dynamic &d)
{
    if (!d.has(DT_RELR) && !d.has(DT_RELRSZ)) return {};
    const char *broken = "a relocation table lies outside its loaded segments or is damaged";
    constexpr uint64_t kWord = sizeof(ElfW(Addr));
    if (!d.has(DT_RELR) || !d.has(DT_RELRSZ) || !d.has(DT_RELRENT) || d.get(DT_RELRENT) != kWord ||
        d.get(DT_RELRSZ) % kWord != 0) {
        return broken;
    }
    std::string bytes;
    if (!read_mapped(fd, loads, d.get(DT_RELR), d.get(DT_RELRSZ), bytes)) return broken;
    bool based = false;
    uint64_t base = 0; // the word after the last one relocated
    for (uint64_t at = 0; at < bytes.size(); at += kWord) {
        uint64_t e = load_as<uint64_t>(bytes, at);
        if ((e & 1) == 0) {
            if (!writable(loads, e, kWord)) return "a relocation writes outside its writable segments";
            based = true;
            base = e + kWord;
            continue;
        }
        if (!based) return broken;
        for (uint64_t i = 0; (e >>= 1) != 0; ++i) {
            if ((e & 1) != 0 && !writable(loads, base + i * kWord, kWord)) {
                return "a relocation writes outside its writable segments";
            }
        }
        base += 63 * kWord;
    }
    return {};
}

// The dynamic section and the tables it names (with their sizes where it gives them):
// the loader reads them from the mapped segments, so the file must provide them. Its
// tags must be known, its strings, version tables and relocations sound.
std::string dynamic_problem(int fd, const std::vector<Phdr> &ph, const std::vector<Phdr> &loads)
{
    for (const Phdr &p : ph) {
        if (p.p_type != PT_DYNAMIC) continue;
        uint64_t offset = 0;
        if (p.p_memsz > kMaxSpan || !file_offset(loads, p.p_vaddr, p.p_memsz, offset)) {
            return "its dynamic section lies outside its loaded segments";
        }
        std::vector<ElfW(Dyn)> dyn(p.p_memsz / sizeof(ElfW(Dyn)));
        if (!read_at(fd, dyn.data(), dyn.size() * sizeof(ElfW(Dyn)), offset)) return "its dynamic section cannot be read";
        Dynamic d;
        for (const ElfW(Dyn) &e : dyn) {
            if (e.d_tag == DT_NULL) break;
            if (!known_tag(e.d_tag)) return "its dynamic section holds a tag the loader does not know";
            d.entries.push_back(e);
            d.value[e.d_tag] = e.d_un.d_val;
        }
        for (const Table &t : kTables) {
            const auto at = d.value.find(t.address);
            if (at == d.value.end()) continue;
            const auto length = t.size == DT_NULL ? d.value.end() : d.value.find(t.size);
            if (!file_offset(loads, at->second, length == d.value.end() ? 1 : length->second, offset)) {
                return "its dynamic section names a table outside its loaded segments";
            }
        }
        if (d.has(DT_JMPREL) && (!d.has(DT_PLTREL) || d.get(DT_PLTREL) != kPltRel)) {
            return "its PLT relocations are of a kind this machine's loader does not take";
        }
        uint64_t ndx_high = 0;
        std::string problem = string_problem(fd, loads, d);
        if (problem.empty()) problem = version_problem(fd, loads, d, ndx_high);
        if (problem.empty()) {
            problem = relocation_table_problem<ElfW(Rela)>(fd, loads, d, DT_RELA, DT_RELASZ, DT_RELAENT, ndx_high);
        }
        if (problem.empty()) {
            problem = relocation_table_problem<ElfW(Rel)>(fd, loads, d, DT_REL, DT_RELSZ, DT_RELENT, ndx_high);
        }
        if (problem.empty()) {
            problem = kPltRel == DT_RELA
                          ? relocation_table_problem<ElfW(Rela)>(fd, loads, d, DT_JMPREL, DT_PLTRELSZ, DT_NULL, ndx_high)
                          : relocation_table_problem<ElfW(Rel)>(fd, loads, d, DT_JMPREL, DT_PLTRELSZ, DT_NULL, ndx_high);
        }
        if (problem.empty()) problem = relr_problem(fd, loads, d);
        if (!problem.empty()) return problem;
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
