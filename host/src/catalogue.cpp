// The message catalogue: every identifier the host and the plug-ins raise, with its
// text. {1}, {2}, ... stand for the typed values given with the error, in order.
#include "catalogue.hpp"

#include <unordered_map>

namespace tessel {

namespace {

// Turns an error identifier into the message text shown for it. The texts sit in one constant
// array of these pairs; the first call of the lookup builds a hash table from that array, and
// later calls search the table. What comes back is a pointer to the string literal itself, so it
// stays valid for the whole run and must not be freed. The placeholders are still in that text:
// putting the typed values in their places is left to the code that asks for it.
struct Entry {
    // The key of the lookup, matched whole and with case: "tessel:graphics:badhandle" does not
    // find "Tessel:graphics:BadHandle". The code that raises an error spells the same string by
    // hand, and the compiler does not compare the two, so a change here needs the same change at
    // each raise.
    const char *id;
    // The number in a placeholder is a position in the list of values, not the order of
    // appearance: "{2} takes exactly {1} inputs." shows the second value first. A placeholder may
    // repeat, as {1} does in PluginNotFound, and a value may go unused, as the second does in
    // ClosedSimNaNLimit. Renumbering a text therefore means reordering the values at its raise.
    // For example, the values "clf" and "no inputs" turn "{1} takes {2}." into "clf takes no
    // inputs."
    const char *text;
};

// The grouping is for readers; the order has no effect on the lookup while the identifiers differ.
// Some texts repeat facts that the code also holds: UnknownProperty lists the four names that
// read_assignment accepts, and UnknownFormat the three endings that print_current_figure accepts.
// When such a set or a limit changes in the code, the sentence here has to change with it.
const Entry kEntries[] = {
    // ---- host and frame ----
    {"TQRT:runTime:WrongNumberOfInputs", "{2} takes exactly {1} inputs."},
    {"TQRT:runTime:TooManyOutputArguments", "{1} was asked for more outputs than it returns."},
    {"TQRT:runTime:OutOfMemory", "Out of memory: the host could not provide the storage asked for."},
    {"TQRT:runTime:IntegerOverflow", "An integer result does not fit its type."},
    {"TQRT:runTime:WrongClass", "Input \"{1}\" must be of class {2}; it is of class {3}."},
    {"TQRT:runTime:ComplexInput", "Input \"{1}\" must be real."},
    {"TQRT:runTime:WrongSize", "Input \"{1}\" must be {2}; it is {3}."},
    {"TQRT:runTime:BadBlock", "A plug-in handed the host a block the host did not allocate."},
    {"TQRT:runTime:BadDimensions", "A plug-in gave an array extents its data block cannot hold."},
    {"TQRT:runTime:NoResult", "A plug-in returned fewer results than the host asked for."},
    {"Tessel:host:PluginNotFound", "No function or plug-in named \"{1}\": looked for {1}.tsxa64 in {2}."},
    {"Tessel:host:PluginLoad", "The plug-in {1} could not be loaded: {2}"},
    {"Tessel:host:Reentrant", "A plug-in cannot call another plug-in while it runs."},
    {"Tessel:host:WrongArgument", "{1}: {2}"},
    {"Tessel:host:UndefinedFunction", "No host function named \"{1}\"."},
    {"Tessel:host:UserError", "{1}"},
    {"Tessel:host:PluginFault", "The plug-in {1} failed with something other than an error of the host."},
    {"Tessel:host:FormatConversion",
     "fprintf: the conversion {1} is not supported; the conversions are %s, %d, %i, %f, %e, %g and %%."},
    {"Tessel:host:FormatTooWide", "fprintf: the conversion {1} asks for a width or precision above {2}."},
    {"Tessel:host:FormatArgument", "fprintf: the conversion {1} cannot print a value of class {2}."},


    // ---- least squares ----
    {"RHC:computation:SizeMismatch",
     "Sizes disagree: \"{1}\" must have as many rows as \"{3}\" ({4}); it has {2}."},


    // ---- polyhedra I ----
    {"RHC:computation:ColumnCountMismatch",
     "Input \"{1}\" has {2} entries, but input \"{3}\" has {4} columns; it must be empty or have one entry per column."},


    // ---- polyhedra II ----
    {"RHC:computation:ERHCRegionShadowBadIndex",
     "Input \"{1}\" must list coordinates to eliminate as whole numbers from 1 to {4}, the column count of A; its entry {2} is {3}."},
    {"RHC:computation:ERHCRegionShadowWarning",
     "The projection has many inequalities; eliminating coordinates may take long and give many redundant rows."},


    // ---- drawing ----
    {"RHC:computation:ERHCRegionDrawError2", "The polyhedron to draw has no inequalities."},
    {"RHC:computation:ERHCRegionDrawError3", "Only polyhedra in two dimensions can be drawn: A must have two columns."},
    {"RHC:computation:ERHCRegionDrawError4",
     "Two neighbouring inequalities of the polyhedron to draw are parallel; it cannot be drawn as a polygon."},
    {"RHC:computation:ERHCRegionDrawShaded",
     "Input \"shaded\" must be a transparency from 0 to 1 (0 draws the outline only)."},
    {"RHC:computation:ERHCRegionDrawShortB",
     "Input \"b\" has {1} entries but A has {2} rows: b needs one entry for each row of A."},
    {"Tessel:graphics:WrongInputCount", "{1} takes {2}."},
    {"Tessel:graphics:BadPatchInput", "patch: {1} must be {2}; it is a {3}."},
    {"Tessel:graphics:BadHandle", "set: {1} is not the handle of a graphics object in the current figure."},
    {"Tessel:graphics:BadPropertyName", "set: a property name must be a char row; got a {1}."},
    {"Tessel:graphics:UnknownProperty",
     "set: graphics objects have no property \"{1}\"; the properties are FaceColor, FaceAlpha, EdgeColor and EdgeAlpha."},
    {"Tessel:graphics:BadPropertyValue", "set: {1} must be {2}."},
    {"Tessel:graphics:BadPrintInput", "print: the file name must be a non-empty char row; got a {1}."},
    {"Tessel:graphics:NulInFileName", "print: the file name holds a NUL character, which no file name can hold."},
    {"Tessel:graphics:UnknownFormat",
     "print: cannot tell the format of \"{1}\"; the file name must end in .svg, .png or .pdf."},
    {"Tessel:graphics:CannotWrite", "print: cannot write \"{1}\": {2}."},
    {"Tessel:graphics:RenderFailed", "print: drawing the figure failed: {1}."},
    {"Tessel:graphics:NonFiniteVertices",
     "polygon {1} has infinite or NaN vertices; it is left out of the drawing and of the axis fit."},


    // ---- closed loop ----
    {"RHC:computation:ClosedSimBadCount", "Input \"{1}\" must be a whole number from {2} to 2147483647."},
    {"RHC:computation:ClosedSimBadTf",
     "Input \"Tf\" must be a finite number above -1 and below 2147483648 (2^31): it gives the number of steps."},
    {"RHC:computation:ClosedSimTooLong",
     "Input \"Tf\" asks for {1} steps; with {2} columns the outputs would exceed the largest array a plug-in can make (1073741824 entries)."},
    {"RHC:computation:ClosedSimHorizon",
     "Input \"p\" is too large: the references over the horizon (ny*p) or the measured disturbances ((p+1)*nv) would exceed 1073741824 entries."},
    {"RHC:computation:ClosedSimSize", "Input \"{1}\" must have {3} {2} ({4}); it has {5}."},
    {"RHC:computation:ClosedSimTooFewColumns",
     "Input \"{1}\" must have at least {2} columns, one for each entry of the linear term it gives (degrees, less 1 when isQP); it has {3}."},
    {"RHC:computation:ClosedSimEmptySignal",
     "Input \"{1}\" has {2} rows but no column: a signal needs a column for at least one step."},
    {"RHC:computation:ClosedSimBadIndex",
     "Entry {2} of input \"{1}\" must be a position from 1 to {3} ({4})."},
    {"RHC:computation:ClosedSimOrder", "Input \"{1}\" ({2}) must be {3} \"{4}\" ({5})."},
    {"RHC:computation:ClosedSimCount16",
     "Input \"{1}\" gives {2} {3}; the quadratic-program solver counts them in 16 bits, so at most 32767."},
    {"RHC:computation:ClosedSimBadRegion",
     "Region {1} of \"i1\" and \"i2\" must take its rows from 1 to {2}, the rows of \"H\" (or have i2 below i1)."},
    {"RHC:computation:ClosedSimParameterLength",
     "The index vectors \"xunfindex\", \"refunfindex\", \"uunfindex\" and \"mdunfindex\" pick {1} entries, more than \"np\" ({2})."},
    {"RHC:computation:ClosedSimNotFinite",
     "Input \"{1}\" holds {2} at entry {3}: the models', the estimator's and the controller's fixed data must be finite."},
    {"RHC:computation:ClosedSimNaNLimit",
     "Input \"{1}\" holds NaN at entry {3}: each entry must be a number (Inf for a row that never binds)."},
    {"RHC:computation:ClosedSimBadBound",
     "Input \"{1}\" holds {2} at entry {3}: the parameter box takes finite bounds, or -Inf in \"thmin\" and Inf in \"thmax\" where a side has no bound."},
    {"RHC:computation:ClosedSimBadMaxiter",
     "Input \"{1}\" ({2}) must round to a whole number from 1 to 32767: the quadratic-program solver's iteration limit, counted in 16 bits."},
    {"RHC:computation:ClosedSimLinvNotFactor",
     "Input \"{1}\" must be the inverse of the lower triangular factor L of the Hessian (H = L*L'), so that {1}'*{1} equals \"Hinv\"; {1}'*{1} differs from \"Hinv\" by {2} times sqrt(Hinv(i,i)*Hinv(j,j)) in an entry (i, j), more than the 1e-6 allowed."},


    // ---- language ----
    {"Tessel:lang:Syntax", "line {1}, column {2}: {3}"},
    {"Tessel:lang:UndefinedVariable", "Undefined variable \"{1}\"."},
    {"Tessel:lang:NoIndexing", "\"{1}\" is a variable, not a function; the language has no indexing."},
    {"Tessel:lang:TooFewResults", "{1} returned too few results: {3} asked for, {2} given."},
    {"Tessel:lang:MatrixEntry", "Entry {1} of [ ] is of class {2}; entries must be double or logical."},
    {"Tessel:lang:RowHeights", "The entries of row {1} of [ ] have different numbers of rows."},
    {"Tessel:lang:RowWidths", "The rows of [ ] have different numbers of columns."},
    {"Tessel:lang:SizeInput", "{1}: input \"{2}\" must be a whole number from 0 to 2147483647."},
    {"Tessel:lang:TooLarge", "{1}: an array of {2} by {3} has more elements than an array can hold."},
    {"Tessel:lang:LogicalClass", "logical: an input of class {1} cannot be converted to logical."},
    {"Tessel:lang:LogicalNaN", "logical: NaN cannot be converted to logical."},
    {"Tessel:lang:CannotRead", "Cannot read the file \"{1}\"."},
    {"Tessel:lang:Internal", "The host failed: {1}"},


};

} // namespace

// Gives null for an identifier that is not in the table, so a caller has to test the result before
// using it as a string. A known one, such as "Tessel:lang:LogicalNaN", gives its text exactly as
// written in the array.
const char *catalogue_lookup(const std::string &id)
{
    // Being local and static, the table is built once, on the first call, and calls from other
    // threads wait until it is complete; after that it is const and is just read. Building it on
    // demand also lets code that runs before main look up a text, because the array it is filled
    // from holds constants and needs no start-up code of its own. If the building throws, the next
    // call tries again.
    static const std::unordered_map<std::string, const char *> table = [] {
        std::unordered_map<std::string, const char *> t;
        // The key is copied into a std::string, while the value stays a bare pointer to the
        // literal. emplace does not replace an existing key, so if an identifier were listed twice
        // the earlier entry would win, with no message about the later one.
        for (const Entry &e : kEntries) t.emplace(e.id, e.text);
        return t;
    }();
    // find leaves the table as it is when the key is absent; operator[] would insert an empty
    // entry, and the const table does not permit it.
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

} // namespace tessel
