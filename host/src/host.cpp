// The Host: the plug-in loader and caller, host functions by name, and the host's own
// functions "message", "getString", "fprintf", "error" and "waitbar".
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "catalogue.hpp"
#include "internal.hpp"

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
    std::string plugin_dir = TESSEL_PLUGIN_DIR;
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

bool file_exists(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

std::string char_arg(const std::string &fn, const std::vector<Value> &args, size_t k, const char *what)
{
    if (k >= args.size() || !args[k] || args[k].cls() != ClassId::Char) {
        raise("Tessel:host:WrongArgument", {fn, std::string("argument ") + std::to_string(k + 1) + " must be " + what});
    }
    return args[k].text();
}

// printf-style formatting of "fprintf": backslash escapes in the format, then %s, %d,
// %i, %f, %g, %e and %% conversions consuming the arguments in order.
std::string format_text(const std::string &fmt, const std::vector<Value> &args)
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
    std::string out;
    size_t next = 1;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && std::string("-+ #0123456789.").find(f[j]) != std::string::npos) ++j;
        if (j >= f.size()) break;
        const char conv = f[j];
        const std::string conversion = f.substr(i, j - i + 1);
        i = j;
        if (conv == '%') {
            out += '%';
            continue;
        }
        if (next >= args.size()) continue;
        const Value &v = args[next++];
        char buf[512];
        if (conv == 's') {
            std::string s = v.cls() == ClassId::Char ? v.text() : std::to_string(v.scalar());
            std::snprintf(buf, sizeof buf, conversion.c_str(), s.c_str());
        } else if (conv == 'd' || conv == 'i') {
            std::snprintf(buf, sizeof buf, (conversion.substr(0, conversion.size() - 1) + "lld").c_str(),
                          static_cast<long long>(v.scalar()));
        } else if (conv == 'f' || conv == 'g' || conv == 'e') {
            std::snprintf(buf, sizeof buf, conversion.c_str(), v.scalar());
        } else {
            continue;
        }
        out += buf;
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
            raise_error(Error(id, char_arg("error", args, 1, "a message text")));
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

bool Host::has_function(const std::string &name) const { return impl_->functions.count(name) != 0; }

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
    dirs.push_back(impl_->plugin_dir);
    return dirs;
}

void Host::set_plugin_dir(const std::string &dir) { impl_->plugin_dir = dir; }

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
        if (!file_exists(path)) continue;
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) raise("Tessel:host:PluginLoad", {path, dlerror()});
        auto entry = reinterpret_cast<EntryFn>(dlsym(h, "tsxFunction"));
        if (entry == nullptr) {
            dlclose(h);
            raise("Tessel:host:PluginLoad", {path, "it has no tsxFunction"});
        }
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
