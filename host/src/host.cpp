// The Host: the plug-in loader and caller, host functions by name, and the host's own
// functions "message", "getString", "fprintf", "error" and "waitbar".
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "catalogue.hpp"
#include "internal.hpp"
#include "plugin_file.hpp"

#ifndef TESSEL_PLUGIN_DIR
#define TESSEL_PLUGIN_DIR "."
#endif

namespace tessel {

using namespace detail;

std::string message_text(const std::string &id, const std::vector<std::string> &args)
{
    const char *tmpl = catalogue_lookup(id);
    if (tmpl == nullptr) return id;
    std::string out;
    for (const char *p = tmpl; *p != '\0'; ++p) {
        if (*p == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}') {
            const size_t k = static_cast<size_t>(p[1] - '1');
            if (k < args.size()) out += args[k];
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

bool catalogue_has(const std::string &id) { return catalogue_lookup(id) != nullptr; }

void raise(const std::string &id, const std::vector<std::string> &args)
{
    raise_error(Error(id, message_text(id, args)));
}

using EntryFn = void (*)(int32_t, tsxArray **, int32_t, const tsxArray **);

struct Plugin {
    void *handle = nullptr;
    EntryFn entry = nullptr;
    void (*atexit_routine)(void) = nullptr;
};

struct Host::Impl {
    std::unordered_map<std::string, HostFunction> functions;
    std::map<std::string, Plugin> plugins;
    CallStats last;
    int64_t fail_at = 0;
    std::ostream *out = &std::cout;
    std::ostream *err = &std::cerr;
    int64_t atexit_runs = 0;
    std::vector<const tsxArray *> in_handles;
    std::vector<tsxArray *> out_handles;
};

namespace {

bool valid_plugin_name(const std::string &name)
{
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Only a readable regular file is a candidate: opening a FIFO or a device could block.
bool plugin_candidate(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// True when address is that of a function symbol of a loaded object.
bool is_function_symbol(void *address)
{
    Dl_info info{};
    void *entry = nullptr; // the symbol's table entry
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return false;
    const unsigned type = ELF64_ST_TYPE(static_cast<const ElfW(Sym) *>(entry)->st_info);
    return type == STT_FUNC || type == STT_GNU_IFUNC;
}

// A message identifier: two or more components of letters, digits and '_', joined by ':'.
bool is_message_identifier(const std::string &id)
{
    size_t components = 0, run = 0;
    for (char c : id) {
        if (c == ':') {
            if (run == 0) return false;
            ++components;
            run = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
            ++run;
        } else {
            return false;
        }
    }
    return run > 0 && components >= 1;
}

std::string char_arg(const std::string &fn, const std::vector<Value> &args, size_t k, const char *what)
{
    if (k >= args.size() || !args[k] || args[k].cls() != ClassId::Char) {
        raise("Tessel:host:WrongArgument", {fn, std::string("argument ") + std::to_string(k + 1) + " must be " + what});
    }
    return args[k].text();
}

// Widths and precisions of "fprintf" conversions above this are refused, so that a
// format cannot ask for unbounded output.
constexpr long kMaxFieldWidth = 10000;

// True when a run of digits in the flags, width and precision of a conversion (such
// as "%-12.3") exceeds kMaxFieldWidth.
bool field_too_wide(const std::string &head)
{
    long run = 0;
    for (char c : head) {
        if (c >= '0' && c <= '9') {
            run = run * 10 + (c - '0');
            if (run > kMaxFieldWidth) return true;
        } else {
            run = 0;
        }
    }
    return false;
}

// snprintf of one conversion into a string sized for its output.
template <typename T>
std::string format_one(const std::string &conversion, T value)
{
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n < 0) raise("Tessel:host:FormatConversion", {conversion});
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), conversion.c_str(), value);
    s.resize(static_cast<size_t>(n));
    return s;
}

// %d and %i of a double: a whole number in the range of long long prints as an
// integer, any other finite value as %e, NaN and Inf as in the %f form.
std::string format_integer(const std::string &conversion, double d)
{
    const std::string head = conversion.substr(0, conversion.size() - 1);
    if (!std::isfinite(d)) return format_one(head + "f", d);
    if (d != std::trunc(d) || d < -0x1p63 || d >= 0x1p63) return format_one(head + "e", d);
    return format_one(head + "lld", static_cast<long long>(d));
}

// One piece of a format: literal text (conv 0), or a conversion such as "%-5.2f"
// and its letter.
struct FormatPiece {
    std::string text;
    char conv = 0;
};

// The pieces of a format after its backslash escapes, "%%" as literal text. An
// unsupported conversion, or a width or precision above kMaxFieldWidth, raises an
// error naming the conversion; an incomplete one at the end is dropped.
std::vector<FormatPiece> parse_format(const std::string &fmt)
{
    std::string f;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '\\' && i + 1 < fmt.size()) {
            char c = fmt[++i];
            f += c == 'n' ? '\n' : c == 't' ? '\t' : c == '\\' ? '\\' : c;
        } else {
            f += fmt[i];
        }
    }
    std::vector<FormatPiece> pieces(1);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            pieces.back().text += f[i];
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && std::string("-+ #0123456789.").find(f[j]) != std::string::npos) ++j;
        if (j >= f.size()) break;
        const char conv = f[j];
        std::string conversion = f.substr(i, j - i + 1);
        i = j;
        if (conv == '%') {
            pieces.back().text += '%';
            continue;
        }
        if (std::string("sdifge").find(conv) == std::string::npos) {
            raise("Tessel:host:FormatConversion", {conversion});
        }
        if (field_too_wide(conversion)) {
            raise("Tessel:host:FormatTooWide", {conversion, std::to_string(kMaxFieldWidth)});
        }
        pieces.push_back({std::move(conversion), conv});
        pieces.emplace_back();
    }
    return pieces;
}

// %s of text: the precision keeps that many characters at most, the width pads with
// spaces, on the right under the '-' flag. The text may hold NUL.
std::string format_text_field(const std::string &conversion, std::string s)
{
    size_t k = 1;
    bool left = false;
    for (; k < conversion.size() && std::string("-+ #0").find(conversion[k]) != std::string::npos; ++k) {
        left = left || conversion[k] == '-';
    }
    size_t width = 0;
    for (; k < conversion.size() && std::isdigit(static_cast<unsigned char>(conversion[k])) != 0; ++k) {
        width = width * 10 + static_cast<size_t>(conversion[k] - '0');
    }
    if (k < conversion.size() && conversion[k] == '.') {
        size_t precision = 0;
        while (++k < conversion.size() && std::isdigit(static_cast<unsigned char>(conversion[k])) != 0) {
            precision = precision * 10 + static_cast<size_t>(conversion[k] - '0');
        }
        if (s.size() > precision) s.resize(precision);
    }
    if (s.size() >= width) return s;
    const std::string pad(width - s.size(), ' ');
    return left ? s + pad : pad + s;
}

// The elements of "fprintf"'s data arguments in argument order, each argument's in
// column order. A record, a cell or a missing value counts as one element that no
// conversion can print.
class FormatData {
public:
    explicit FormatData(const std::vector<Value> &args) : args_(args) { settle(); }
    bool done() const { return arg_ >= args_.size(); }

    // The text of the next conversion, consuming what it prints: one element, or
    // under %s the rest of a char argument.
    std::string take(const FormatPiece &p)
    {
        const Value &v = args_[arg_];
        if (!printable(v)) {
            raise("Tessel:host:FormatArgument", {p.text, v ? class_name(v.cls()) : "none"});
        }
        std::string s;
        if (p.conv == 's' && v.cls() == ClassId::Char) {
            s = format_text_field(p.text, text_.substr(static_cast<size_t>(elem_)));
            elem_ = v.numel();
        } else {
            s = format_value(p, values_[static_cast<size_t>(elem_++)]);
        }
        settle();
        return s;
    }

    // The index of the first argument of a class no conversion prints, or 0.
    size_t unprintable() const
    {
        for (size_t k = 1; k < args_.size(); ++k) {
            if (!printable(args_[k])) return k;
        }
        return 0;
    }

private:
    static std::string format_value(const FormatPiece &p, double d)
    {
        if (p.conv == 's') {
            // A character code prints as its character; any other number as %d prints it.
            if (d >= 0 && d <= 255 && d == std::trunc(d)) return format_text_field(p.text, std::string(1, static_cast<char>(d)));
            return format_integer(p.text.substr(0, p.text.size() - 1) + "d", d);
        }
        if (p.conv == 'd' || p.conv == 'i') return format_integer(p.text, d);
        return format_one(p.text, d);
    }

    static bool printable(const Value &v) { return v && v.cls() != ClassId::Struct && v.cls() != ClassId::Cell; }
    static int64_t count(const Value &v) { return printable(v) ? v.numel() : 1; }

    // Moves past finished and empty arguments, and reads the elements of the next.
    void settle()
    {
        while (arg_ < args_.size() && elem_ >= count(args_[arg_])) {
            ++arg_;
            elem_ = 0;
            entered_ = false;
        }
        if (done() || entered_) return;
        entered_ = true;
        const Value &v = args_[arg_];
        if (!printable(v)) return;
        values_ = v.to_vector();
        text_ = v.cls() == ClassId::Char ? v.text() : std::string();
    }

    const std::vector<Value> &args_;
    size_t arg_ = 1; // args_[0] is the format
    int64_t elem_ = 0;
    bool entered_ = false;
    std::vector<double> values_;
    std::string text_;
};

// printf-style formatting of "fprintf": the format applies to the elements of the
// data arguments in order and starts again while elements remain; output stops at
// the first conversion left without an element. Without any element the format
// prints once with its conversions empty. A format without conversions prints once.
std::string format_text(const std::string &fmt, const std::vector<Value> &args)
{
    const std::vector<FormatPiece> pieces = parse_format(fmt);
    FormatData data(args);
    const bool converts = pieces.size() > 1;
    std::string out;
    if (data.done() || !converts) {
        if (const size_t k = data.unprintable(); k != 0) {
            raise("Tessel:host:WrongArgument",
                  {"fprintf", "argument " + std::to_string(k + 1) + " is of class " +
                                  (args[k] ? class_name(args[k].cls()) : "none") + ", which it cannot print"});
        }
        for (const FormatPiece &p : pieces) out += p.conv == 0 ? p.text : "";
        return out;
    }
    while (!data.done()) {
        for (const FormatPiece &p : pieces) {
            if (p.conv == 0) {
                out += p.text;
            } else {
                if (data.done()) return out;
                out += data.take(p);
            }
        }
    }
    return out;
}

void register_host_functions(Host &h)
{
    h.register_function("message", [](int, const std::vector<Value> &args) {
        const std::string id = char_arg("message", args, 0, "an identifier");
        if (!catalogue_has(id)) raise("Tessel:host:WrongArgument", {"message", "no catalogue entry " + id});
        return std::vector<Value>{make_struct({{"Identifier", make_char(id)}})};
    });
    h.register_function("getString", [](int, const std::vector<Value> &args) {
        Value id = args.empty() || !args[0] || args[0].cls() != ClassId::Struct ? Value() : args[0].field("Identifier");
        if (!id || id.cls() != ClassId::Char) raise("Tessel:host:WrongArgument", {"getString", "argument 1 must be a message"});
        return std::vector<Value>{make_char(message_text(id.text()))};
    });
    h.register_function("fprintf", [&h](int n_out, const std::vector<Value> &args) {
        const std::string text = format_text(char_arg("fprintf", args, 0, "a format"), args);
        h.out() << text;
        h.out().flush();
        std::vector<Value> r;
        if (n_out >= 1) r.push_back(make_scalar(static_cast<double>(text.size())));
        return r;
    });
    h.register_function("error", [](int, const std::vector<Value> &args) -> std::vector<Value> {
        if (args.size() >= 2) {
            const std::string id = char_arg("error", args, 0, "an identifier");
            const std::string text = char_arg("error", args, 1, "a message text");
            // Without a well-formed identifier the text is raised as a plain message.
            if (!is_message_identifier(id)) raise("Tessel:host:UserError", {text});
            raise_error(Error(id, text));
        }
        raise("Tessel:host:UserError", {char_arg("error", args, 0, "a message text")});
    });
    h.register_function("waitbar", [&h](int n_out, const std::vector<Value> &args) {
        if (args.empty() || !args[0] || args[0].cls() != ClassId::Double || args[0].numel() != 1) {
            raise("Tessel:host:WrongArgument", {"waitbar", "argument 1 must be a fraction between 0 and 1"});
        }
        double f = args[0].scalar();
        if (std::isnan(f)) f = 0.0;
        f = std::clamp(f, 0.0, 1.0);
        const int width = 30;
        const int filled = static_cast<int>(std::lround(f * width));
        h.err() << '\r' << '[' << std::string(static_cast<size_t>(filled), '#')
                << std::string(static_cast<size_t>(width - filled), ' ') << "] " << std::lround(f * 100) << '%';
        if (f >= 1.0) h.err() << '\n';
        h.err().flush();
        std::vector<Value> r;
        if (n_out >= 1) r.push_back(make_scalar(1.0));
        return r;
    });
}

} // namespace

Host &Host::instance()
{
    static Host host;
    return host;
}

Host::Host() : impl_(std::make_unique<Impl>()) { register_host_functions(*this); }

Host::~Host() { unload_all(); }

void Host::register_function(const std::string &name, HostFunction f) { impl_->functions[name] = std::move(f); }

std::vector<Value> Host::call(const std::string &name, int n_out, const std::vector<Value> &args)
{
    auto it = impl_->functions.find(name);
    if (it != impl_->functions.end()) return it->second(n_out, args);
    if (call_state().active) raise("Tessel:host:UndefinedFunction", {name});
    return call_plugin(name, n_out, args);
}

std::vector<std::string> Host::search_path() const
{
    std::vector<std::string> dirs;
    if (const char *p = std::getenv("TESSEL_PATH")) {
        std::stringstream ss(p);
        std::string d;
        while (std::getline(ss, d, ':')) {
            if (!d.empty()) dirs.push_back(d);
        }
    }
    dirs.push_back(TESSEL_PLUGIN_DIR);
    return dirs;
}

struct HostAccess {
    static Plugin &load(Host &host, const std::string &name);
};

Plugin &HostAccess::load(Host &host, const std::string &name)
{
    Host::Impl &impl = *host.impl_;
    auto it = impl.plugins.find(name);
    if (it != impl.plugins.end()) return it->second;
    const std::vector<std::string> dirs = host.search_path();
    std::string searched;
    for (const auto &d : dirs) searched += (searched.empty() ? "" : ", ") + d;
    if (!valid_plugin_name(name)) raise("Tessel:host:PluginNotFound", {name, searched});
    for (const auto &d : dirs) {
        const std::string path = d + "/" + name + ".tsxa64";
        if (!plugin_candidate(path)) continue;
        const std::string problem = shared_object_problem(path);
        if (!problem.empty()) raise("Tessel:host:PluginLoad", {path, problem});
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) raise("Tessel:host:PluginLoad", {path, dlerror()});
        void *sym = dlsym(h, "tsxFunction");
        const char *missing = sym == nullptr ? "it has no tsxFunction"
                              : !is_function_symbol(sym) ? "its tsxFunction is not a function"
                                                         : nullptr;
        if (missing != nullptr) {
            dlclose(h);
            raise("Tessel:host:PluginLoad", {path, missing});
        }
        auto entry = reinterpret_cast<EntryFn>(sym);
        Plugin p;
        p.handle = h;
        p.entry = entry;
        return impl.plugins.emplace(name, p).first->second;
    }
    raise("Tessel:host:PluginNotFound", {name, searched});
}

void *Host::plugin_symbol(const std::string &plugin, const std::string &symbol)
{
    Plugin &p = HostAccess::load(*this, plugin);
    return dlsym(p.handle, symbol.c_str());
}

std::vector<Value> Host::call_plugin(const std::string &name, int n_out, const std::vector<Value> &args)
{
    if (call_state().active) raise("Tessel:host:Reentrant");
    Plugin &p = HostAccess::load(*this, name);
    // The handle arrays are reused from call to call (one call runs at a time).
    std::vector<const tsxArray *> &ins = impl_->in_handles;
    ins.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i) ins[i] = args[i].get();
    const int slots = std::max(n_out, 1);
    std::vector<tsxArray *> &outs = impl_->out_handles;
    outs.assign(static_cast<size_t>(slots), nullptr);
    CallState &cs = call_state();
    cs.atexit_routine = nullptr;
    begin_call(impl_->fail_at);
    try {
        p.entry(n_out, outs.data(), static_cast<int32_t>(args.size()), ins.data());
    } catch (const Error &) {
        if (cs.atexit_routine != nullptr) p.atexit_routine = cs.atexit_routine;
        impl_->last = end_call(nullptr, 0, true);
        throw;
    } catch (const std::exception &e) {
        if (cs.atexit_routine != nullptr) p.atexit_routine = cs.atexit_routine;
        impl_->last = end_call(nullptr, 0, true);
        throw Error("Tessel:host:WrongArgument", message_text("Tessel:host:WrongArgument", {name, e.what()}));
    } catch (...) {
        // Something the host did not raise: the plug-in's registrations point into
        // frames already gone, so only the call's blocks and arrays are reclaimed.
        if (cs.atexit_routine != nullptr) p.atexit_routine = cs.atexit_routine;
        impl_->last = end_call(nullptr, 0, true);
        throw Error("Tessel:host:PluginFault", message_text("Tessel:host:PluginFault", {name}));
    }
    if (cs.atexit_routine != nullptr) p.atexit_routine = cs.atexit_routine;
    impl_->last = end_call(outs.data(), slots, false);
    std::vector<Value> results;
    results.reserve(outs.size());
    for (tsxArray *a : outs) results.push_back(Value::adopt(a));
    return results;
}

CallStats Host::run_in_call(void **root, const std::function<void()> &fn)
{
    static tqrt_context ctx = {true, false, 0, nullptr, "internal", nullptr, false, {0, 0, 0, 0}, nullptr};
    if (call_state().active) raise("Tessel:host:Reentrant");
    begin_call(impl_->fail_at);
    try {
        tqrtCreateRootTLS(root, &ctx, nullptr, 1);
        tqrtEnterRtStackKv1(*root);
        fn();
        tqrtLeaveRtStackKv1(*root);
        tqrtDestroyRootTLS(root);
    } catch (...) {
        *root = nullptr;
        impl_->last = end_call(nullptr, 0, true);
        throw;
    }
    impl_->last = end_call(nullptr, 0, false);
    return impl_->last;
}

const CallStats &Host::last_stats() const { return impl_->last; }
void Host::fail_allocation_at(int64_t n) { impl_->fail_at = n; }

void Host::unload(const std::string &name)
{
    auto it = impl_->plugins.find(name);
    if (it == impl_->plugins.end()) return;
    if (it->second.atexit_routine != nullptr) {
        it->second.atexit_routine();
        ++impl_->atexit_runs;
    }
    dlclose(it->second.handle);
    impl_->plugins.erase(it);
}

void Host::unload_all()
{
    while (!impl_->plugins.empty()) unload(impl_->plugins.begin()->first);
}

int64_t Host::atexit_runs() const { return impl_->atexit_runs; }

std::ostream &Host::out() { return *impl_->out; }
std::ostream &Host::err() { return *impl_->err; }
void Host::set_streams(std::ostream *out, std::ostream *err)
{
    impl_->out = out != nullptr ? out : &std::cout;
    impl_->err = err != nullptr ? err : &std::cerr;
}

} // namespace tessel
