// The host's internal structures: allocator blocks, host arrays and the state of the
// plug-in call in progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tessel/host.hpp"

namespace tessel::detail {

// ---- allocator blocks ----
// Every block carries a header; blocks allocated inside a plug-in call are linked in
// the call's list until freed or handed to an array.
struct BlockHeader {
    BlockHeader *prev;
    BlockHeader *next;
    size_t bytes;
    uint32_t magic;
    uint16_t tracked;
    uint16_t size_class; // 1.. for small blocks kept on a free list, 0 for large ones
};
static_assert(sizeof(BlockHeader) % 16 == 0, "keeps the payload 16-byte aligned");

void *block_alloc(size_t bytes, bool zero, bool tracked); // raises OutOfMemory
void block_free(void *p);                                  // null is ignored
size_t block_size(const void *p);
void block_untrack(void *p); // the block now belongs to an array
bool is_block(const void *p);

} // namespace tessel::detail

// ---- host arrays ----
struct tsxArray {
    tessel::ClassId cls = tessel::ClassId::Double;
    int64_t rows = 0;
    int64_t cols = 0;
    void *data = nullptr;                 // allocator block, or null when empty
    std::vector<std::string> fields;      // Struct: field names
    std::vector<tsxArray *> elems;        // Struct: numel * fields.size(); Cell: numel
    int refs = 1;
    bool temp = false;                    // created during the current plug-in call
    bool returned = false;                // handed to the caller by tqrtReturnArrays
    tsxArray *temp_prev = nullptr;        // links in the call's list of temporaries
    tsxArray *temp_next = nullptr;
    tsxArray *parent = nullptr;           // owning record or cell
    uint64_t borrow_call = 0;             // the call that took references on it, if any
    int borrow_delta = 0;                 // references that call took minus those it released
};

namespace tessel::detail {

size_t elem_size(ClassId c);
// A new array with one reference; a temporary of the call when a call is active.
tsxArray *new_array(ClassId c, int64_t rows, int64_t cols, bool zero_data = true);
void add_ref(tsxArray *a);
void drop_ref(tsxArray *a);  // frees at zero
void free_array(tsxArray *a); // frees whatever its count
tsxArray *deep_copy(const tsxArray *a);
// The child now belongs to the parent record or cell.
void adopt_child(tsxArray *parent, tsxArray *child);

struct Registration {
    void *address;
    void (*destructor)(void *);
};

struct RootState {
    tqrt_context *context = nullptr;
    std::vector<Registration> regs;
    std::vector<size_t> frames; // index into regs where each open frame starts
    int rt_depth = 0;
};

// The plug-in call in progress.
struct CallState {
    CallState();
    bool active = false;
    bool unwinding = false;
    RootState *root = nullptr;
    BlockHeader blocks{};          // sentinel of the call's block list
    tsxArray temps;                // sentinel of the call's temporaries
    int64_t live_blocks = 0;
    int64_t peak_blocks = 0;
    int64_t blocks_allocated = 0;
    int64_t bytes_allocated = 0;
    int64_t allocations = 0;
    int64_t fail_at = 0;
    // References taken during the call on arrays that are not its temporaries (the
    // caller's inputs), by array: given back when the call ends.
    std::vector<tsxArray *> borrowed;
    uint64_t call_id = 0;
    void (*atexit_routine)(void) = nullptr;
    std::vector<tsxArray *> dispose; // scratch for end_call
};

// The one call state (the host runs one plug-in call at a time).
extern CallState g_call_state;
inline CallState &call_state() { return g_call_state; }
// Counts an allocation against fail_at; raises OutOfMemory when it is the one to fail.
void count_allocation();
RootState *new_root_state();
void delete_root_state(RootState *r);
// Runs every open registration's destructor, innermost first, then throws.
[[noreturn]] void raise_error(Error e);
// Opens the call's accounting; begin_call/end_call bracket one plug-in call.
void begin_call(int64_t fail_at);
// After a raised error the references the plug-in still held are the host's to
// release and are not counted as left behind.
CallStats end_call(tsxArray **returned, int n_returned, bool raised);
void note_borrow(tsxArray *a, int delta);

} // namespace tessel::detail
