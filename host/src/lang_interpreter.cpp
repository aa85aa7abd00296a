// The evaluator of the host's language.
#include "lang_interpreter.hpp"

#include <new>
#include <ostream>

#include "lang_parser.hpp"
#include "lang_printer.hpp"

namespace tessel {

using lang::Expr;
using lang::Statement;

namespace {

// Points the host's "fprintf" and "waitbar" at the run's streams, and back.
class HostStreams {
public:
    // Reads the host's current streams into out_ and err_ before the body replaces them, so the
    // destructor can put them back. run() makes this its first local, which restores them on each
    // of its return paths.
    HostStreams(std::ostream &out, std::ostream &err)
        : host_(Host::instance()), out_(&host_.out()), err_(&host_.err())
    {
        host_.set_streams(&out, &err);
    }
    ~HostStreams() { host_.set_streams(out_, err_); }
    HostStreams(const HostStreams &) = delete;
    HostStreams &operator=(const HostStreams &) = delete;

private:
    Host &host_;
    std::ostream *out_;
    std::ostream *err_;
};

void report(std::ostream &err, const std::string &id, const std::string &text)
{
    err << "error: " << id << ": " << text << '\n';
    err.flush();
}

} // namespace

int Interpreter::run(const std::string &text, std::ostream &out, std::ostream &err, int first_line)
{
    HostStreams streams(out, err);
    std::vector<Statement> program;
    try {
        // The whole text is parsed before anything runs, so a syntax error on the last line keeps
        // the first statement from executing.
        program = lang::parse(text, first_line);
    } catch (const lang::SyntaxError &e) {
        report(err, "Tessel:lang:Syntax",
               message_text("Tessel:lang:Syntax",
                            {std::to_string(e.line()), std::to_string(e.column()), e.what()}));
        return kSyntaxError;
    } catch (const std::bad_alloc &) {
        report(err, "TQRT:runTime:OutOfMemory", message_text("TQRT:runTime:OutOfMemory"));
        return kError;
    }
    for (const Statement &s : program) {
        try {
            execute(s, out);
        } catch (const Error &e) {
            // Values shown by earlier statements are flushed before the error is written, so the
            // two appear in order when both streams reach the same terminal.
            out.flush();
            report(err, e.id(), e.what());
            return kError;
        } catch (const std::bad_alloc &) {
            out.flush();
            report(err, "TQRT:runTime:OutOfMemory", message_text("TQRT:runTime:OutOfMemory"));
            return kError;
        } catch (const std::exception &e) {
            // std::bad_alloc derives from std::exception, so its handler has to stand before this
            // one, or running out of memory would be reported as an internal error.
            out.flush();
            report(err, "Tessel:lang:Internal", message_text("Tessel:lang:Internal", {e.what()}));
            return kError;
        }
    }
    out.flush();
    return kOk;
}

Value Interpreter::variable(const std::string &name) const
{
    auto it = vars_.find(name);
    return it == vars_.end() ? Value() : it->second;
}

void Interpreter::assign(const std::string &name, Value v, bool show, std::ostream &out)
{
    // Shown before it is stored, because the next line moves v away.
    if (show) display(name, v, out);
    vars_[name] = std::move(v);
}

void Interpreter::display(const std::string &name, const Value &v, std::ostream &out)
{
    out << name << " = " << lang::format_value(v) << '\n';
}

void Interpreter::execute(const Statement &s, std::ostream &out)
{
    switch (s.kind) {
    case Statement::Kind::Assign:
        // The right side is evaluated first, so if it raises, the variable keeps its old value.
        assign(s.names[0], evaluate(s.expr), s.show, out);
        break;
    case Statement::Kind::MultiAssign: {
        // call() has checked that a non-empty result exists for each name, so results[k] is in
        // range; surplus results are ignored. In [a, a] = f(1) the second result overwrites the
        // first.
        std::vector<Value> results = call(s.expr, static_cast<int>(s.names.size()));
        for (size_t k = 0; k < s.names.size(); ++k) assign(s.names[k], results[k], s.show, out);
        break;
    }
    case Statement::Kind::Bare:
        if (s.expr.kind == Expr::Kind::Name) {
            // A bare variable shows under its own name; ans keeps its value.
            const Value v = evaluate(s.expr);
            if (s.show) display(s.expr.text, v, out);
        } else if (s.expr.kind == Expr::Kind::Call) {
            // Asked for no outputs; a returned result still becomes ans.
            std::vector<Value> results = call(s.expr, 0);
            // With n_out 0 call() checks nothing, so an empty list or an empty first Value can
            // arrive here; both leave ans alone.
            if (!results.empty() && results[0]) assign("ans", results[0], s.show, out);
        } else {
            assign("ans", evaluate(s.expr), s.show, out);
        }
        break;
    }
}

std::vector<Value> Interpreter::call(const Expr &e, int n_out)
{
    // A variable hides a function of the same name: after zeros = 1, zeros(2, 2) raises here
    // instead of reaching the host.
    if (vars_.count(e.text)) raise("Tessel:lang:NoIndexing", {e.text});
    std::vector<Value> args;
    args.reserve(e.args.size());
    for (const Expr &a : e.args) args.push_back(evaluate(a));
    std::vector<Value> results = Host::instance().call(e.text, n_out, args);
    // The k at which the check stops is the number of usable results before the gap, which the
    // message reports: one result where three are wanted gives 1 and 3.
    for (int k = 0; k < n_out; ++k)
        if (static_cast<size_t>(k) >= results.size() || !results[static_cast<size_t>(k)])
            raise("Tessel:lang:TooFewResults", {e.text, std::to_string(k), std::to_string(n_out)});
    return results;
}

Value Interpreter::evaluate(const Expr &e)
{
    switch (e.kind) {
    case Expr::Kind::Number:
        return make_scalar(e.number);
    case Expr::Kind::Bool:
        return make_bool(e.flag);
    case Expr::Kind::String:
        return make_char(e.text);
    case Expr::Kind::Name: {
        auto it = vars_.find(e.text);
        if (it == vars_.end()) raise("Tessel:lang:UndefinedVariable", {e.text});
        return it->second;
    }
    case Expr::Kind::Call:
        // A call used as a value asks for one output, so a function that returns nothing raises
        // TooFewResults and [0] is valid.
        return call(e, 1)[0];
    case Expr::Kind::Matrix:
        return concatenate(e);
    }
    return Value();
}

// [ ]: entries side by side within a row, rows on top of each other. Entries are
// double or logical; a 0-by-0 entry is left out. The result is logical when every
// remaining entry is, double otherwise.
Value Interpreter::concatenate(const Expr &e)
{
    struct Block {
        int64_t rows = 0, cols = 0;
        std::vector<double> data; // column-major
    };
    std::vector<Block> rows;
    bool any = false, all_logical = true;
    int64_t entry_no = 0;
    for (size_t r = 0; r < e.rows.size(); ++r) {
        Block row;
        // Tells a row with no entries yet from one whose height is 0: a 0-by-3 entry sets the
        // height, and a 1-by-1 entry after it is then refused.
        bool started = false;
        for (const Expr &x : e.rows[r]) {
            ++entry_no;
            Value v = evaluate(x);
            if (v.cls() != ClassId::Double && v.cls() != ClassId::Logical)
                raise("Tessel:lang:MatrixEntry", {std::to_string(entry_no), class_name(v.cls())});
            if (v.rows() == 0 && v.cols() == 0) continue;
            if (started && v.rows() != row.rows) raise("Tessel:lang:RowHeights", {std::to_string(r + 1)});
            any = true;
            all_logical = all_logical && v.cls() == ClassId::Logical;
            started = true;
            row.rows = v.rows();
            row.cols += v.cols();
            std::vector<double> d = v.to_vector();
            // Entries of equal height stored column by column can be joined by appending, since
            // the columns of the next entry simply follow.
            row.data.insert(row.data.end(), d.begin(), d.end());
        }
        if (started) rows.push_back(std::move(row));
    }
    if (!any) return make_double(0, 0);
    const int64_t cols = rows[0].cols;
    int64_t total_rows = 0;
    for (const Block &b : rows) {
        if (b.cols != cols) raise("Tessel:lang:RowWidths");
        total_rows += b.rows;
    }
    Value result = make_double(total_rows, cols);
    double *out = result.doubles_mut();
    int64_t r0 = 0;
    for (const Block &b : rows) {
        // Block data steps by its own b.rows, the result by total_rows, with r0 rows already
        // placed above. In [1 2; 3 4] the second block has r0 = 1, so its element at i = 0, j = 1
        // goes to out[1 + 0 + 1 * 2] = out[3].
        for (int64_t j = 0; j < cols; ++j)
            for (int64_t i = 0; i < b.rows; ++i)
                out[r0 + i + j * total_rows] = b.data[static_cast<size_t>(i + j * b.rows)];
        r0 += b.rows;
    }
    if (!all_logical) return result;
    std::vector<bool> flags(static_cast<size_t>(total_rows * cols));
    for (size_t k = 0; k < flags.size(); ++k) flags[k] = out[k] != 0;
    return make_logical(total_rows, cols, flags);
}

} // namespace tessel
