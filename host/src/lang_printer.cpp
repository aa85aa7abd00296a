// The printer of the host's language.
#include "lang_printer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tessel::lang {

namespace {

std::string chars(double v, std::chars_format fmt)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, fmt);
    return std::string(buf, r.ptr);
}

// "1.5e-09" -> "1.5e-9", "1e+21" -> "1e21".
std::string compact_exponent(const std::string &s)
{
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e);
    size_t i = e + 1;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    while (i + 1 < s.size() && s[i] == '0') ++i;
    return mant + (neg ? "e-" : "e") + s.substr(i);
}

std::string quoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string size_pair(const Value &v)
{
    return std::to_string(v.rows()) + ", " + std::to_string(v.cols());
}

// The elements in rows: open, then row by row (rows apart by "; ", elements within a
// row by sep), then close; elem(k) gives the text of column-major element k.
template <class Element>
std::string in_rows(const Value &v, const char *open, const char *sep, const char *close, Element elem)
{
    std::string out = open;
    const int64_t r = v.rows(), c = v.cols();
    for (int64_t i = 0; i < r; ++i) {
        if (i) out += "; ";
        for (int64_t j = 0; j < c; ++j) {
            if (j) out += sep;
            out += elem(i + j * r);
        }
    }
    return out + close;
}

std::string format_cell_contents(const Value &v)
{
    return in_rows(v, "{", ", ", "}", [&v](int64_t k) { return format_value(v.cell(k)); });
}

std::string format_struct(const Value &v)
{
    std::string out = "struct(";
    const auto names = v.field_names();
    const int64_t n = v.numel();
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ", ";
        out += quoted(names[k]) + ", ";
        if (n == 1) {
            Value f = v.field(names[k]);
            // struct('A', {..}) would make a record array; a cell field is wrapped once more.
            std::string s = format_value(f);
            out += f && f.cls() == ClassId::Cell ? "{" + s + "}" : s;
        } else {
            // A record array: one cell of this field's values, shaped as the array.
            const std::string &name = names[k];
            out += in_rows(v, "{", ", ", "}", [&v, &name](int64_t e) { return format_value(v.field(name, e)); });
        }
    }
    return out + ")";
}

} // namespace

std::string format_double(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The decimal exponent of the shortest form decides the notation.
    std::string sci = chars(v, std::chars_format::scientific);
    int exp10 = std::atoi(sci.c_str() + sci.find('e') + 1);
    if (exp10 >= -4 && exp10 < 16) return chars(v, std::chars_format::fixed);
    return compact_exponent(sci);
}

std::string format_value(const Value &v)
{
    if (!v) return "[]";
    switch (v.cls()) {
    case ClassId::Double: {
        if (v.is_empty()) return "zeros(" + size_pair(v) + ")";
        const double *d = v.doubles();
        if (v.numel() == 1) return format_double(d[0]);
        return in_rows(v, "[", " ", "]", [d](int64_t k) { return format_double(d[k]); });
    }
    case ClassId::Logical: {
        if (v.is_empty()) return "logical(zeros(" + size_pair(v) + "))";
        const bool *b = v.logicals();
        if (v.numel() == 1) return b[0] ? "true" : "false";
        return "logical(" + in_rows(v, "[", " ", "]", [b](int64_t k) { return std::string(b[k] ? "1" : "0"); }) + ")";
    }
    case ClassId::Char: {
        const std::string t = v.text();
        if (v.rows() <= 1) return quoted(t);
        // Several rows: each row in quotes, rows apart by ';'.
        std::string out = "[";
        const int64_t r = v.rows(), c = v.cols();
        for (int64_t i = 0; i < r; ++i) {
            std::string row;
            for (int64_t j = 0; j < c; ++j) row += t[static_cast<size_t>(i + j * r)];
            out += (i ? "; " : "") + quoted(row);
        }
        return out + "]";
    }
    case ClassId::Struct:
        return format_struct(v);
    case ClassId::Cell:
        if (v.is_empty() && !(v.rows() == 0 && v.cols() == 0)) return "cell(" + size_pair(v) + ")";
        return format_cell_contents(v);
    }
    return "?";
}

} // namespace tessel::lang
