// Allocator blocks and host arrays: creation, references, copies and accessors.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "internal.hpp"

namespace tessel::detail {

namespace {
constexpr uint32_t kMagic = 0x7e55e1b1u;
constexpr uint32_t kFreed = 0xdeadb10cu;

BlockHeader *header_of(const void *p)
{
    return reinterpret_cast<BlockHeader *>(const_cast<char *>(static_cast<const char *>(p)) -
                                           sizeof(BlockHeader));
}

void unlink(BlockHeader *h)
{
    h->prev->next = h->next;
    h->next->prev = h->prev;
    h->prev = h->next = nullptr;
}
} // namespace

// Small blocks (up to kSmallMax bytes, in steps of 16) are kept on free lists, so that
// the temporaries a routine makes on every pass cost a few instructions each. Larger
// blocks, up to kLargeMax bytes, are kept too, in classes a quarter of a doubling
// apart and within a budget of kLargeBudget bytes, so that a plug-in called again and
// again finds its blocks where the last call left them instead of growing the heap
// (and taking page faults) anew each time.
constexpr size_t kSmallMax = 1024;
constexpr size_t kClasses = kSmallMax / 16;
constexpr size_t kLargeMax = size_t{64} << 20;
constexpr size_t kLargeClasses = 4 * 16; // capacities from just above 1 KiB up to 64 MiB
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kKeepPerClass = 0; // let the sanitizer see every block's own life
constexpr size_t kKeepPerLargeClass = 0;
#else
constexpr size_t kKeepPerClass = 256;
constexpr size_t kKeepPerLargeClass = 8;
#endif
constexpr size_t kLargeBudget = size_t{128} << 20;

struct FreeLists {
    std::vector<BlockHeader *> lists[kClasses + 1 + kLargeClasses];
    size_t large_bytes = 0; // payload bytes kept on the large lists
    ~FreeLists()
    {
        for (auto &l : lists)
            for (BlockHeader *h : l) std::free(h);
    }
};
// A plain global, built when the library loads: it outlives the Host, whose
// destruction (plug-ins unloading at exit) still frees blocks.
FreeLists g_free_lists;
inline FreeLists &free_lists() { return g_free_lists; }

namespace {
// The class of a block of `bytes` payload bytes and the payload it gets: small
// classes 1..kClasses hold 16-byte steps; large classes hold capacities (5..8) * 2^k,
// each a quarter of a doubling above the one before; 0 for blocks kept nowhere.
size_t block_class(size_t bytes, size_t &capacity)
{
    if (bytes <= kSmallMax) {
        const size_t cls = (bytes + 15) / 16 + (bytes == 0 ? 1 : 0);
        capacity = cls * 16;
        return cls;
    }
    capacity = bytes;
    if (bytes > kLargeMax) return 0;
    const size_t v = bytes - 1;
    const int top = 63 - __builtin_clzll(v); // 10.. for bytes above 1 KiB
    const size_t q = v >> (top - 2);          // 4..7: the two bits below the top one
    capacity = (q + 1) << (top - 2);
    return kClasses + 1 + static_cast<size_t>(top - 10) * 4 + (q - 4);
}

size_t class_capacity(size_t cls)
{
    if (cls <= kClasses) return cls * 16;
    const size_t i = cls - kClasses - 1;
    return (i % 4 + 5) << (i / 4 + 8);
}
} // namespace

namespace {
[[noreturn]] [[gnu::noinline, gnu::cold]] void raise_id_error(const char *id)
{
    raise_error(Error(id, message_text(id)));
}

// The header of a block about to be handed out, and its place on the call's list.
inline void *hand_out(BlockHeader *h, size_t cls, size_t bytes, bool tracked)
{
    h->size_class = static_cast<uint16_t>(cls);
    h->bytes = bytes;
    h->magic = kMagic;
    h->tracked = 0;
    h->prev = h->next = nullptr;
    CallState &cs = call_state();
    if (tracked && cs.active) {
        h->tracked = 1;
        h->next = cs.blocks.next;
        h->prev = &cs.blocks;
        cs.blocks.next->prev = h;
        cs.blocks.next = h;
        ++cs.live_blocks;
        ++cs.blocks_allocated;
        cs.bytes_allocated += static_cast<int64_t>(bytes);
        if (cs.live_blocks > cs.peak_blocks) cs.peak_blocks = cs.live_blocks;
    }
    return h + 1;
}

// Every case but a small block found on its free list.
[[gnu::noinline]] void *block_alloc_slow(size_t bytes, bool zero, bool tracked)
{
    if (bytes > (size_t{1} << 40)) raise_id_error("TQRT:runTime:OutOfMemory");
    size_t cap = 0;
    const size_t cls = block_class(bytes, cap);
    BlockHeader *h = nullptr;
    FreeLists &fl = free_lists();
    if (cls != 0 && !fl.lists[cls].empty()) {
        h = fl.lists[cls].back();
        fl.lists[cls].pop_back();
        if (cls > kClasses) fl.large_bytes -= cap;
        if (zero) std::memset(h + 1, 0, cls <= kClasses ? cap : bytes);
    } else {
        void *raw = zero ? std::calloc(1, sizeof(BlockHeader) + cap) : std::malloc(sizeof(BlockHeader) + cap);
        if (raw == nullptr) raise_id_error("TQRT:runTime:OutOfMemory");
        h = static_cast<BlockHeader *>(raw);
    }
    return hand_out(h, cls, bytes, tracked);
}
} // namespace

void *block_alloc(size_t bytes, bool zero, bool tracked)
{
    // The common case first: a small block kept on its free list.
    if (bytes <= kSmallMax) {
        const size_t cls = (bytes + 15) / 16 + (bytes == 0 ? 1 : 0);
        std::vector<BlockHeader *> &l = free_lists().lists[cls];
        if (!l.empty()) {
            BlockHeader *h = l.back();
            l.pop_back();
            if (zero) std::memset(h + 1, 0, cls * 16);
            return hand_out(h, cls, bytes, tracked);
        }
    }
    return block_alloc_slow(bytes, zero, tracked);
}

bool is_block(const void *p)
{
    return p != nullptr && header_of(p)->magic == kMagic;
}

void block_untrack(void *p)
{
    BlockHeader *h = header_of(p);
    if (h->tracked) {
        unlink(h);
        h->tracked = 0;
        --call_state().live_blocks;
    }
}

void block_free(void *p)
{
    if (p == nullptr) return;
    BlockHeader *h = header_of(p);
    if (h->magic != kMagic) raise_id_error("TQRT:runTime:BadBlock");
    if (h->tracked) {
        unlink(h);
        h->tracked = 0;
        --call_state().live_blocks;
    }
    h->magic = kFreed;
    const size_t cls = h->size_class;
    if (cls != 0) {
        FreeLists &fl = free_lists();
        auto &l = fl.lists[cls];
        if (cls <= kClasses) {
            if (l.size() < kKeepPerClass) {
                l.push_back(h);
                return;
            }
        } else {
            const size_t cap = class_capacity(cls);
            if (l.size() < kKeepPerLargeClass && fl.large_bytes + cap <= kLargeBudget) {
                l.push_back(h);
                fl.large_bytes += cap;
                return;
            }
        }
    }
    std::free(h);
}

size_t block_size(const void *p)
{
    return p == nullptr ? 0 : header_of(p)->bytes;
}

size_t elem_size(ClassId c)
{
    switch (c) {
    case ClassId::Double: return sizeof(double);
    case ClassId::Logical: return sizeof(bool);
    case ClassId::Char: return sizeof(char);
    default: return 0;
    }
}

// Array objects are reused, like small blocks.
std::vector<tsxArray *> &array_pool()
{
    static auto *pool = new std::vector<tsxArray *>;
    return *pool;
}

void release_array_object(tsxArray *a)
{
    if (array_pool().size() >= kKeepPerClass) {
        delete a;
        return;
    }
    a->data = nullptr;
    a->fields.clear();
    a->elems.clear();
    a->refs = 1;
    a->temp = a->returned = false;
    a->temp_prev = a->temp_next = a->parent = nullptr;
    a->borrow_call = 0;
    a->borrow_delta = 0;
    array_pool().push_back(a);
}

tsxArray *new_array(ClassId c, int64_t rows, int64_t cols, bool zero_data)
{
    CallState &cs = call_state();
    if (cs.active) count_allocation();
    tsxArray *a = array_pool().empty() ? new tsxArray : array_pool().back();
    if (!array_pool().empty()) array_pool().pop_back();
    a->cls = c;
    a->rows = rows;
    a->cols = cols;
    const int64_t n = rows * cols;
    if (c == ClassId::Struct || c == ClassId::Cell) {
        if (c == ClassId::Cell) a->elems.assign(static_cast<size_t>(n), nullptr);
    } else if (n > 0) {
        try {
            a->data = block_alloc(static_cast<size_t>(n) * elem_size(c), zero_data, false);
        } catch (...) {
            release_array_object(a);
            throw;
        }
    }
    if (cs.active) {
        a->temp = true;
        a->temp_next = cs.temps.temp_next;
        a->temp_prev = &cs.temps;
        cs.temps.temp_next->temp_prev = a;
        cs.temps.temp_next = a;
    }
    return a;
}

static void unlink_temp(tsxArray *a)
{
    if (!a->temp) return;
    a->temp_prev->temp_next = a->temp_next;
    a->temp_next->temp_prev = a->temp_prev;
    a->temp_prev = a->temp_next = nullptr;
    a->temp = false;
}

void free_array(tsxArray *a)
{
    unlink_temp(a);
    CallState &cs = call_state();
    if (a->borrow_call != 0 && a->borrow_call == cs.call_id) {
        // Over-released by the call: forget it, so the call's end does not touch it.
        auto &v = cs.borrowed;
        v.erase(std::remove(v.begin(), v.end(), a), v.end());
    }
    for (tsxArray *e : a->elems) {
        if (e != nullptr) {
            // The parent's reference to its element is not a borrow of the call.
            if (--e->refs <= 0) {
                e->parent = nullptr;
                free_array(e);
            } else {
                e->parent = nullptr;
            }
        }
    }
    block_free(a->data);
    release_array_object(a);
}

void add_ref(tsxArray *a)
{
    ++a->refs;
    CallState &cs = call_state();
    if (cs.active && !a->temp && a->parent == nullptr) note_borrow(a, 1);
}

void drop_ref(tsxArray *a)
{
    if (a == nullptr) return;
    CallState &cs = call_state();
    if (cs.active && !a->temp && a->parent == nullptr) note_borrow(a, -1);
    if (--a->refs <= 0) free_array(a);
}

tsxArray *deep_copy(const tsxArray *a)
{
    tsxArray *c = new_array(a->cls, a->rows, a->cols, false);
    c->fields = a->fields;
    // An array with no elements may still hold a block; its copy holds none.
    const size_t bytes = static_cast<size_t>(a->rows * a->cols) * elem_size(a->cls);
    if (bytes > 0) std::memcpy(c->data, a->data, bytes);
    c->elems.resize(a->elems.size(), nullptr);
    for (size_t i = 0; i < a->elems.size(); ++i) {
        if (a->elems[i] != nullptr) {
            tsxArray *e = deep_copy(a->elems[i]);
            // A child belongs to its parent, not to the call's temporaries.
            unlink_temp(e);
            e->parent = c;
            c->elems[i] = e;
        }
    }
    return c;
}

void adopt_child(tsxArray *parent, tsxArray *child)
{
    unlink_temp(child);
    child->parent = parent;
}

} // namespace tessel::detail

namespace tessel {

using namespace detail;

const char *class_name(ClassId c)
{
    switch (c) {
    case ClassId::Double: return "double";
    case ClassId::Logical: return "logical";
    case ClassId::Char: return "char";
    case ClassId::Struct: return "struct";
    case ClassId::Cell: return "cell";
    }
    return "unknown";
}

Value Value::share(const tsxArray *a)
{
    if (a != nullptr) add_ref(const_cast<tsxArray *>(a));
    return adopt(const_cast<tsxArray *>(a));
}

Value::Value(const Value &o) : a_(o.a_)
{
    if (a_ != nullptr) add_ref(a_);
}

Value::~Value()
{
    if (a_ != nullptr) drop_ref(a_);
}

ClassId Value::cls() const { return a_->cls; }
int64_t Value::rows() const { return a_->rows; }
int64_t Value::cols() const { return a_->cols; }
int Value::use_count() const { return a_ == nullptr ? 0 : a_->refs; }

const double *Value::doubles() const { return static_cast<const double *>(a_->data); }
double *Value::doubles_mut() { return static_cast<double *>(a_->data); }
const bool *Value::logicals() const { return static_cast<const bool *>(a_->data); }

std::string Value::text() const
{
    if (a_->cls != ClassId::Char || a_->data == nullptr) return {};
    return std::string(static_cast<const char *>(a_->data), static_cast<size_t>(numel()));
}

double Value::scalar() const
{
    if (numel() < 1) return 0.0;
    if (a_->cls == ClassId::Double) return doubles()[0];
    if (a_->cls == ClassId::Logical) return logicals()[0] ? 1.0 : 0.0;
    if (a_->cls == ClassId::Char) return static_cast<unsigned char>(static_cast<const char *>(a_->data)[0]);
    return 0.0;
}

std::vector<double> Value::to_vector() const
{
    std::vector<double> v(static_cast<size_t>(numel()));
    for (size_t i = 0; i < v.size(); ++i) {
        if (a_->cls == ClassId::Double) v[i] = doubles()[i];
        else if (a_->cls == ClassId::Logical) v[i] = logicals()[i] ? 1.0 : 0.0;
        else if (a_->cls == ClassId::Char) v[i] = static_cast<unsigned char>(static_cast<const char *>(a_->data)[i]);
    }
    return v;
}

std::vector<std::string> Value::field_names() const { return a_->fields; }

Value Value::field(const std::string &name, int64_t index) const
{
    if (a_->cls != ClassId::Struct || index < 0 || index >= numel()) return {};
    for (size_t f = 0; f < a_->fields.size(); ++f) {
        if (a_->fields[f] == name) {
            tsxArray *e = a_->elems[static_cast<size_t>(index) * a_->fields.size() + f];
            return e == nullptr ? Value() : share(e);
        }
    }
    return {};
}

Value Value::cell(int64_t index) const
{
    if (a_->cls != ClassId::Cell || index < 0 || index >= numel()) return {};
    tsxArray *e = a_->elems[static_cast<size_t>(index)];
    return e == nullptr ? Value() : share(e);
}

Value make_double(int64_t rows, int64_t cols, const std::vector<double> &colmajor)
{
    Value v = Value::adopt(new_array(ClassId::Double, rows, cols));
    const size_t n = std::min(colmajor.size(), static_cast<size_t>(rows * cols));
    if (n > 0) std::memcpy(v.doubles_mut(), colmajor.data(), n * sizeof(double));
    return v;
}

Value make_scalar(double x) { return make_double(1, 1, {x}); }
Value make_column(const std::vector<double> &x) { return make_double(static_cast<int64_t>(x.size()), 1, x); }
Value make_row(const std::vector<double> &x) { return make_double(1, static_cast<int64_t>(x.size()), x); }

Value make_logical(int64_t rows, int64_t cols, const std::vector<bool> &colmajor)
{
    tsxArray *a = new_array(ClassId::Logical, rows, cols);
    bool *d = static_cast<bool *>(a->data);
    for (size_t i = 0; i < colmajor.size() && i < static_cast<size_t>(rows * cols); ++i) d[i] = colmajor[i];
    return Value::adopt(a);
}

Value make_bool(bool x) { return make_logical(1, 1, {x}); }

Value make_char(const std::string &s)
{
    tsxArray *a = new_array(ClassId::Char, 1, static_cast<int64_t>(s.size()), false);
    if (!s.empty()) std::memcpy(a->data, s.data(), s.size());
    return Value::adopt(a);
}

Value make_struct(const std::vector<std::pair<std::string, Value>> &fields)
{
    tsxArray *a = new_array(ClassId::Struct, 1, 1);
    for (const auto &f : fields) {
        a->fields.push_back(f.first);
        tsxArray *e = f.second.get();
        if (e != nullptr) {
            e = deep_copy(e);
            adopt_child(a, e);
        }
        a->elems.push_back(e);
    }
    return Value::adopt(a);
}

Value make_cell(int64_t rows, int64_t cols, const std::vector<Value> &elems)
{
    tsxArray *a = new_array(ClassId::Cell, rows, cols);
    for (size_t i = 0; i < elems.size() && i < a->elems.size(); ++i) {
        if (elems[i]) {
            tsxArray *e = deep_copy(elems[i].get());
            adopt_child(a, e);
            a->elems[i] = e;
        }
    }
    return Value::adopt(a);
}

} // namespace tessel
