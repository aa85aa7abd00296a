// The host's C++ interface: values, errors, plug-in calls and host functions by name.
// Used by the language, the graphics, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel_rt.h"

namespace tessel {

enum class ClassId { Double, Logical, Char, Struct, Cell };
const char *class_name(ClassId c);

// An error raised through the host: a catalogue identifier and its formatted text.
class Error : public std::runtime_error {
public:
    Error(std::string id, const std::string &text) : std::runtime_error(text), id_(std::move(id)) {}
    const std::string &id() const { return id_; }

private:
    std::string id_;
};

// Raises the catalogue error `id` with its text formatted from `args` ({1}, {2}, ...).
[[noreturn]] void raise(const std::string &id, const std::vector<std::string> &args = {});
// The catalogue text of `id` formatted with `args`; the identifier itself when unknown.
std::string message_text(const std::string &id, const std::vector<std::string> &args = {});
bool catalogue_has(const std::string &id);

// One counted reference to a host array. Copying takes another reference.
class Value {
public:
    Value() = default;
    static Value adopt(tsxArray *a) { Value v; v.a_ = a; return v; } // takes over a reference
    static Value share(const tsxArray *a);                            // takes a new reference
    Value(const Value &o);
    Value(Value &&o) noexcept : a_(o.a_) { o.a_ = nullptr; }
    Value &operator=(Value o) noexcept { std::swap(a_, o.a_); return *this; }
    ~Value();

    tsxArray *get() const { return a_; }
    tsxArray *release() { tsxArray *a = a_; a_ = nullptr; return a; }
    explicit operator bool() const { return a_ != nullptr; }

    ClassId cls() const;
    int64_t rows() const;
    int64_t cols() const;
    int64_t numel() const { return rows() * cols(); }
    bool is_empty() const { return numel() == 0; }
    const double *doubles() const;   // Double only
    double *doubles_mut();           // Double only
    const bool *logicals() const;    // Logical only
    std::string text() const;        // Char only: the characters in column order
    double scalar() const;           // first element of a Double or Logical
    std::vector<double> to_vector() const; // Double or Logical elements, column order
    // Records and cells.
    std::vector<std::string> field_names() const;
    Value field(const std::string &name, int64_t index = 0) const; // empty Value when absent
    Value cell(int64_t index) const;
    int use_count() const;

private:
    tsxArray *a_ = nullptr;
};

Value make_double(int64_t rows, int64_t cols, const std::vector<double> &colmajor = {});
Value make_scalar(double v);
Value make_column(const std::vector<double> &v);
Value make_row(const std::vector<double> &v);
Value make_logical(int64_t rows, int64_t cols, const std::vector<bool> &colmajor = {});
Value make_bool(bool v);
Value make_char(const std::string &s);
Value make_struct(const std::vector<std::pair<std::string, Value>> &fields);
Value make_cell(int64_t rows, int64_t cols, const std::vector<Value> &elems);

// What one plug-in call left behind, and what it used.
struct CallStats {
    int64_t blocks_left = 0;     // allocator blocks neither freed nor handed to an array
    int64_t refs_left = 0;       // array references taken and not released
    int64_t blocks_allocated = 0;
    int64_t bytes_allocated = 0;
    int64_t peak_blocks = 0;     // most call blocks alive at once
    int64_t allocations = 0;     // allocations counted for fail_allocation_at
};

using HostFunction = std::function<std::vector<Value>(int n_out, const std::vector<Value> &args)>;

class Host {
public:
    static Host &instance();

    // Calls a built-in host function or else the plug-in NAME.tsxa64 on the search path.
    std::vector<Value> call(const std::string &name, int n_out, const std::vector<Value> &args);
    // Calls a plug-in only.
    std::vector<Value> call_plugin(const std::string &name, int n_out, const std::vector<Value> &args);
    void register_function(const std::string &name, HostFunction f);

    // Runs fn as the body of a plug-in call would run: a root state is created in
    // *root (a plug-in's root_tls), blocks and references are accounted, and a raised
    // error unwinds the heap-reference stack, then propagates as tessel::Error.
    // For unit tests and benchmarks of the plug-ins' internal routines.
    CallStats run_in_call(void **root, const std::function<void()> &fn);

    // Accounting of the most recent plug-in call.
    const CallStats &last_stats() const;
    // Fail the Nth counted allocation of each following call (0: never).
    void fail_allocation_at(int64_t n);

    // Directories searched for plug-ins: TESSEL_PATH, then the build's plug-in folder.
    std::vector<std::string> search_path() const;
    // Unloads one plug-in (running its registered at-exit routine) or all of them.
    void unload(const std::string &name);
    void unload_all();
    // Symbol lookup in a loaded plug-in (loading it first); null when absent.
    void *plugin_symbol(const std::string &plugin, const std::string &symbol);
    // How many times the at-exit routines of unloaded plug-ins ran.
    int64_t atexit_runs() const;

    // Where "fprintf" and "waitbar" write.
    std::ostream &out();
    std::ostream &err();
    void set_streams(std::ostream *out, std::ostream *err);

    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
    ~Host();

private:
    Host();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend struct HostAccess;
};

} // namespace tessel
