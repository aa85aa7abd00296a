// The C interface behind tessel_rt.h: root state, the heap-reference stack, the call's
// blocks, checks, errors, host values and calls into host functions by name.
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "internal.hpp"

namespace tessel::detail {

CallState::CallState()
{
    blocks.prev = blocks.next = &blocks;
    temps.temp_prev = temps.temp_next = &temps;
}

CallState g_call_state;

void count_allocation()
{
    CallState &cs = call_state();
    if (!cs.active || cs.unwinding) return;
    ++cs.allocations;
    if (cs.fail_at > 0 && cs.allocations == cs.fail_at) {
        raise_error(Error("TQRT:runTime:OutOfMemory", message_text("TQRT:runTime:OutOfMemory")));
    }
}

namespace {
std::vector<RootState *> &root_pool()
{
    // Never destroyed: plug-ins unloaded at exit still create root states.
    static auto *pool = new std::vector<RootState *>;
    return *pool;
}
} // namespace

RootState *new_root_state()
{
    auto &pool = root_pool();
    if (pool.empty()) return new RootState;
    RootState *r = pool.back();
    pool.pop_back();
    return r;
}

void delete_root_state(RootState *r)
{
    r->regs.clear();
    r->frames.clear();
    r->rt_depth = 0;
    r->context = nullptr;
    root_pool().push_back(r);
}

void raise_error(Error e)
{
    CallState &cs = call_state();
    if (cs.active && cs.root != nullptr) {
        cs.unwinding = true;
        RootState *r = cs.root;
        // Destructors read the caller's pointer now, while its frame is still alive;
        // records already freed have a cleared pointer and are skipped.
        while (!r->regs.empty()) {
            Registration reg = r->regs.back();
            r->regs.pop_back();
            reg.destructor(reg.address);
        }
        r->frames.clear();
    }
    throw e;
}

void begin_call(int64_t fail_at)
{
    CallState &cs = call_state();
    cs.active = true;
    cs.unwinding = false;
    cs.root = nullptr;
    cs.live_blocks = cs.peak_blocks = cs.blocks_allocated = cs.bytes_allocated = 0;
    cs.allocations = 0;
    cs.fail_at = fail_at;
    cs.borrowed.clear();
    ++cs.call_id;
}

void note_borrow(tsxArray *a, int delta)
{
    CallState &cs = call_state();
    if (a->borrow_call != cs.call_id) {
        a->borrow_call = cs.call_id;
        a->borrow_delta = 0;
        cs.borrowed.push_back(a);
    }
    a->borrow_delta += delta;
}

CallStats end_call(tsxArray **returned, int n_returned, bool raised)
{
    CallState &cs = call_state();
    CallStats st;
    st.blocks_allocated = cs.blocks_allocated;
    st.bytes_allocated = cs.bytes_allocated;
    st.peak_blocks = cs.peak_blocks;
    st.allocations = cs.allocations;
    for (int i = 0; i < n_returned; ++i) {
        if (returned[i] != nullptr) returned[i]->returned = true;
    }
    // Temporaries: the returned pass to the caller, the others are disposed of.
    // Either way one reference is the call's own; any beyond it was left behind.
    std::vector<tsxArray *> &dispose = cs.dispose;
    dispose.clear();
    for (tsxArray *a = cs.temps.temp_next; a != &cs.temps;) {
        tsxArray *next = a->temp_next;
        if (!raised) st.refs_left += a->refs - 1;
        a->temp_prev->temp_next = a->temp_next;
        a->temp_next->temp_prev = a->temp_prev;
        a->temp_prev = a->temp_next = nullptr;
        a->temp = false;
        a->refs = 1;
        if (!a->returned) dispose.push_back(a);
        a->returned = false;
        a = next;
    }
    cs.active = false;
    for (tsxArray *a : cs.borrowed) {
        const int d = a->borrow_delta;
        if (!raised) st.refs_left += d < 0 ? -d : d;
        if (d > 0) a->refs -= d;
        a->borrow_call = 0;
        a->borrow_delta = 0;
    }
    cs.borrowed.clear();
    for (tsxArray *a : dispose) free_array(a);
    // Blocks neither freed nor handed to an array are reclaimed.
    while (cs.blocks.next != &cs.blocks) {
        BlockHeader *h = cs.blocks.next;
        h->prev->next = h->next;
        h->next->prev = h->prev;
        ++st.blocks_left;
        h->tracked = 0;
        block_free(h + 1);
    }
    cs.live_blocks = 0;
    if (cs.root != nullptr) {
        delete_root_state(cs.root);
        cs.root = nullptr;
    }
    cs.unwinding = false;
    return st;
}

} // namespace tessel::detail

using namespace tessel;
using namespace tessel::detail;

namespace {

RootState *root_of(void *root) { return static_cast<RootState *>(root); }

[[noreturn]] void raise_id(const std::string &id, const std::vector<std::string> &args = {})
{
    raise_error(Error(id, message_text(id, args)));
}

std::string dims_text(const tsxArray *a)
{
    return std::to_string(a->rows) + "-by-" + std::to_string(a->cols);
}

void check_class(const input_identifier *id, const tsxArray *a, const char *class_name_wanted)
{
    const char *name = id != nullptr && id->identifier != nullptr ? id->identifier : "?";
    if (a == nullptr) raise_id("TQRT:runTime:WrongClass", {name, class_name_wanted, "none"});
    if (std::strcmp(class_name(a->cls), class_name_wanted) != 0) {
        raise_id("TQRT:runTime:WrongClass", {name, class_name_wanted, class_name(a->cls)});
    }
}

tsxArray *checked(const tsxArray *a)
{
    if (a == nullptr) raise_id("Tessel:host:WrongArgument", {"host", "a plug-in passed no array"});
    return const_cast<tsxArray *>(a);
}

} // namespace

extern "C" {

void tsxAtExit(void (*routine)(void)) { call_state().atexit_routine = routine; }

void tqrtCreateRootTLS(void **root, tqrt_context *context, void *, int32_t)
{
    RootState *r = new_root_state();
    r->context = context;
    *root = r;
    CallState &cs = call_state();
    if (cs.active) {
        if (cs.root != nullptr && cs.root != r) delete_root_state(cs.root);
        cs.root = r;
    }
}

void tqrtDestroyRootTLS(void **root)
{
    RootState *r = root_of(*root);
    if (r == nullptr) return;
    CallState &cs = call_state();
    if (cs.root == r) cs.root = nullptr;
    delete_root_state(r);
    *root = nullptr;
}

void tqrtClearAllocCountKv1(void *, int32_t, int32_t, int32_t) {}

void tqrtEnterRtStackKv1(void *root)
{
    if (root != nullptr) ++root_of(root)->rt_depth;
}

void tqrtLeaveRtStackKv1(void *root)
{
    if (root != nullptr && root_of(root)->rt_depth > 0) --root_of(root)->rt_depth;
}

bool tqrtFirstTimeKv1(void *root)
{
    RootState *r = root_of(root);
    if (r == nullptr || r->context == nullptr) return false;
    bool first = r->context->first_time;
    r->context->first_time = false;
    return first;
}

void *tqrtMallocTsx(size_t bytes)
{
    count_allocation();
    return block_alloc(bytes, false, true);
}

void *tqrtCallocTsx(size_t count, size_t elem_size)
{
    count_allocation();
    if (elem_size != 0 && count > (size_t{1} << 40) / elem_size) raise_id("TQRT:runTime:OutOfMemory");
    return block_alloc(count * elem_size, true, true);
}

void tqrtFreeTsx(void *block) { block_free(block); }

void tqrtHeapReferenceStackEnterFcnKv1(void *root)
{
    if (root != nullptr) root_of(root)->frames.push_back(root_of(root)->regs.size());
}

void tqrtHeapReferenceStackLeaveFcnKv1(void *root)
{
    RootState *r = root_of(root);
    if (r == nullptr || r->frames.empty()) return;
    r->regs.resize(r->frames.back());
    r->frames.pop_back();
}

void tqrtPushHeapReferenceStackKv1(void *root, void *address, void (*destructor)(void *))
{
    if (root != nullptr) root_of(root)->regs.push_back({address, destructor});
}

void tqrtCheckBuiltInKv1(void *, const input_identifier *id, const tsxArray *a, const char *cls,
                         bool, int32_t ndims, const int32_t *extents)
{
    check_class(id, a, cls);
    const char *name = id->identifier;
    if (ndims == 0) {
        if (a->rows != 1 || a->cols != 1) raise_id("TQRT:runTime:WrongSize", {name, "a scalar", dims_text(a)});
        return;
    }
    const int64_t want_r = extents[0];
    const int64_t want_c = ndims > 1 ? extents[1] : 1;
    if (a->rows != want_r || a->cols != want_c) {
        raise_id("TQRT:runTime:WrongSize",
                 {name, std::to_string(want_r) + "-by-" + std::to_string(want_c), dims_text(a)});
    }
}

void tqrtCheckVsBuiltInKv1(void *, const input_identifier *id, const tsxArray *a, const char *cls,
                           bool, int32_t ndims, const int32_t *max_extents, const bool *,
                           int32_t *actual)
{
    check_class(id, a, cls);
    const char *name = id->identifier;
    const int64_t n = a->rows * a->cols;
    if (n > INT32_MAX || a->rows > INT32_MAX || a->cols > INT32_MAX) {
        raise_id("TQRT:runTime:WrongSize", {name, "smaller", dims_text(a)});
    }
    if (ndims == 1) {
        // A column of any length; an array with no elements is an empty column.
        if (a->cols != 1 && n != 0) raise_id("TQRT:runTime:WrongSize", {name, "a column", dims_text(a)});
        if (max_extents[0] >= 0 && n > max_extents[0]) {
            raise_id("TQRT:runTime:WrongSize",
                     {name, "a column of at most " + std::to_string(max_extents[0]) + " entries", dims_text(a)});
        }
        actual[0] = static_cast<int32_t>(n);
        return;
    }
    const int64_t ext[2] = {a->rows, a->cols};
    for (int k = 0; k < 2 && k < ndims; ++k) {
        if (max_extents[k] >= 0 && ext[k] > max_extents[k]) {
            raise_id("TQRT:runTime:WrongSize", {name, "a smaller matrix", dims_text(a)});
        }
    }
    actual[0] = static_cast<int32_t>(a->rows);
    actual[1] = static_cast<int32_t>(a->cols);
    for (int k = 2; k < ndims; ++k) actual[k] = 1;
}

void tqrtErrMsgIdAndTxt(void *, const char *identifier, int32_t count, ...)
{
    std::vector<std::string> args;
    va_list ap;
    va_start(ap, count);
    int32_t used = 0;
    while (used < count) {
        int type = va_arg(ap, int);
        ++used;
        if (type == TQRT_ARG_INT32 && used < count) {
            args.push_back(std::to_string(va_arg(ap, int32_t)));
            ++used;
        } else if (type == TQRT_ARG_CHAR && used + 1 < count) {
            int32_t len = va_arg(ap, int32_t);
            const char *p = va_arg(ap, const char *);
            args.emplace_back(p != nullptr && len > 0 ? std::string(p, static_cast<size_t>(len)) : std::string());
            used += 2;
        } else {
            break; // an unknown type code ends the values
        }
    }
    va_end(ap);
    raise_id(identifier != nullptr ? identifier : "TQRT:runTime:Unknown", args);
}

void tqrtIntegerOverflowErrorKv1(void *, void *) { raise_id("TQRT:runTime:IntegerOverflow"); }

tsxArray *tqrtAlias(const tsxArray *a)
{
    add_ref(checked(a));
    return const_cast<tsxArray *>(a);
}

tsxArray *tqrtAliasP(const tsxArray *a) { return tqrtAlias(a); }

void tqrtDestroyArray(tsxArray **holder)
{
    if (holder == nullptr || *holder == nullptr) return;
    drop_ref(*holder);
    *holder = nullptr;
}

void tqrtAssign(tsxArray **holder, tsxArray *a)
{
    if (*holder != nullptr && *holder != a) drop_ref(*holder);
    *holder = a;
}

tsxArray *tqrtCreateNumericArray(int32_t ndims, const int32_t *extents, int32_t class_code, int32_t)
{
    int64_t rows = ndims > 0 ? extents[0] : 1;
    int64_t cols = 1;
    for (int32_t k = 1; k < ndims; ++k) cols *= extents[k];
    if (rows < 0 || cols < 0) raise_id("TQRT:runTime:BadDimensions");
    return new_array(class_code == TQRT_CLASS_LOGICAL ? ClassId::Logical : ClassId::Double, rows, cols);
}

void tqrtSetDimensions(tsxArray *a, const int32_t *extents, int32_t ndims)
{
    int64_t rows = ndims > 0 ? extents[0] : 1;
    int64_t cols = 1;
    for (int32_t k = 1; k < ndims; ++k) cols *= extents[k];
    if (rows < 0 || cols < 0) raise_id("TQRT:runTime:BadDimensions");
    const size_t need = static_cast<size_t>(rows * cols) * elem_size(a->cls);
    if (a->data == nullptr && need > 0) {
        a->data = block_alloc(need, true, false);
    } else if (block_size(a->data) < need) {
        raise_id("TQRT:runTime:BadDimensions");
    }
    a->rows = rows;
    a->cols = cols;
}

tsxArray *tqrtCreateDoubleScalar(double v)
{
    tsxArray *a = new_array(ClassId::Double, 1, 1);
    *static_cast<double *>(a->data) = v;
    return a;
}

tsxArray *tqrtCreateLogicalScalar(bool v)
{
    tsxArray *a = new_array(ClassId::Logical, 1, 1);
    *static_cast<bool *>(a->data) = v;
    return a;
}

tsxArray *tqrtCreateCharArray(int32_t ndims, const int32_t *extents)
{
    int64_t rows = ndims > 0 ? extents[0] : 1;
    int64_t cols = ndims > 1 ? extents[1] : 1;
    if (rows < 0 || cols < 0) raise_id("TQRT:runTime:BadDimensions");
    return new_array(ClassId::Char, rows, cols);
}

void tqrtInitCharArrayKv2(void *, int32_t length, tsxArray *row, const char *bytes)
{
    const int64_t n = std::min<int64_t>(length, row->rows * row->cols);
    if (n > 0) std::memcpy(row->data, bytes, static_cast<size_t>(n));
}

tsxArray *tqrtProtectKv1(tsxArray *a, int32_t, bool, int32_t) { return deep_copy(checked(a)); }

void tqrtReturnArrays(int32_t count, tsxArray **outputs, tsxArray **results)
{
    for (int32_t i = 0; i < count; ++i) {
        if (results[i] == nullptr) raise_id("TQRT:runTime:NoResult");
        outputs[i] = results[i];
        results[i]->returned = true;
    }
}

tsxArray *tqrtCreateStructMatrix(int32_t m, int32_t n, int32_t nfields, const char **names)
{
    tsxArray *a = new_array(ClassId::Struct, m, n);
    for (int32_t f = 0; f < nfields; ++f) a->fields.emplace_back(names[f]);
    a->elems.assign(static_cast<size_t>(m) * static_cast<size_t>(n) * a->fields.size(), nullptr);
    return a;
}

void tqrtSetField(tsxArray *s, int32_t index, const char *name, tsxArray *value)
{
    const size_t nf = s->fields.size();
    for (size_t f = 0; f < nf; ++f) {
        if (s->fields[f] == name) {
            const size_t at = static_cast<size_t>(index) * nf + f;
            if (at >= s->elems.size()) break;
            if (s->elems[at] != nullptr) {
                s->elems[at]->parent = nullptr;
                drop_ref(s->elems[at]);
            }
            if (value != nullptr) adopt_child(s, value);
            s->elems[at] = value;
            return;
        }
    }
    raise_id("Tessel:host:WrongArgument", {"tqrtSetField", std::string("no field ") + name});
}

void tqrtAddField(tsxArray *s, const char *name)
{
    const size_t nf = s->fields.size();
    const size_t n = static_cast<size_t>(s->rows * s->cols);
    std::vector<tsxArray *> elems;
    elems.reserve(n * (nf + 1));
    for (size_t i = 0; i < n; ++i) {
        for (size_t f = 0; f < nf; ++f) elems.push_back(s->elems[i * nf + f]);
        elems.push_back(nullptr);
    }
    s->fields.emplace_back(name);
    s->elems = std::move(elems);
}

tsxArray *tqrtCreateString(const char *text)
{
    const size_t len = std::strlen(text);
    tsxArray *a = new_array(ClassId::Char, 1, static_cast<int64_t>(len));
    if (len > 0) std::memcpy(a->data, text, len);
    return a;
}

tsxArray *tqrtCreateCellMatrix(int32_t m, int32_t n) { return new_array(ClassId::Cell, m, n); }

tsxArray *tqrtCreateNumericMatrix(int32_t m, int32_t n, int32_t class_code, int32_t)
{
    return new_array(class_code == TQRT_CLASS_LOGICAL ? ClassId::Logical : ClassId::Double, m, n);
}

tsxArray *tqrtCreateLogicalMatrix(int32_t m, int32_t n) { return new_array(ClassId::Logical, m, n); }

tsxArray *tqrtNameCapturePostProcessKv3(tsxArray *a) { return a; }

tsxArray *tqrtCallTesselKv1(void *, int32_t n_out, tsxArray **outputs, int32_t n_in, tsxArray **inputs,
                            const char *name, bool, const call_site *)
{
    std::vector<Value> args;
    args.reserve(static_cast<size_t>(n_in));
    // The inputs are consumed: each handle's reference passes to the call.
    for (int32_t i = 0; i < n_in; ++i) args.push_back(Value::adopt(inputs[i]));
    std::vector<Value> res;
    try {
        res = Host::instance().call(name, n_out, args);
    } catch (const Error &e) {
        args.clear();
        raise_error(e);
    } catch (const std::exception &e) {
        args.clear();
        raise_error(Error("Tessel:host:WrongArgument", message_text("Tessel:host:WrongArgument", {name, e.what()})));
    }
    args.clear();
    if (static_cast<int32_t>(res.size()) < n_out) {
        raise_id("Tessel:host:WrongArgument", {name, "returned fewer outputs than asked for"});
    }
    for (int32_t i = 0; i < n_out; ++i) outputs[i] = res[static_cast<size_t>(i)].release();
    return n_out >= 1 ? outputs[0] : nullptr;
}

double *txGetData(const tsxArray *a) { return static_cast<double *>(checked(a)->data); }
bool *txGetLogicals(const tsxArray *a) { return static_cast<bool *>(checked(a)->data); }
double *txGetPr(const tsxArray *a) { return static_cast<double *>(checked(a)->data); }

void txSetData(tsxArray *a, void *block)
{
    if (block != nullptr && !is_block(block)) raise_id("TQRT:runTime:BadBlock");
    if (a->data != nullptr && a->data != block) block_free(a->data);
    if (block != nullptr) block_untrack(block);
    a->data = block;
}

double txGetNaN(void) { return std::nan(""); }

tsxArray *txCreateDoubleScalar(double v) { return tqrtCreateDoubleScalar(v); }
tsxArray *txCreateString(const char *text) { return tqrtCreateString(text); }

double muDoubleScalarAbs(double x) { return std::fabs(x); }
double muDoubleScalarAtan2(double y, double x) { return std::atan2(y, x); }
double muDoubleScalarFloor(double x) { return std::floor(x); }
double muDoubleScalarRound(double x) { return std::round(x); }
bool muDoubleScalarIsInf(double x) { return std::isinf(x); }
bool muDoubleScalarIsNaN(double x) { return std::isnan(x); }
// With a NaN operand both give the other operand.
double muDoubleScalarMax(double a, double b) { return std::fmax(a, b); }
double muDoubleScalarMin(double a, double b) { return std::fmin(a, b); }
int16_t muIntScalarMax_sint16(int16_t a, int16_t b) { return a > b ? a : b; }
uint32_t muIntScalarMax_uint32(uint32_t a, uint32_t b) { return a > b ? a : b; }
int32_t muIntScalarMin_sint32(int32_t a, int32_t b) { return a < b ? a : b; }

} // extern "C"
