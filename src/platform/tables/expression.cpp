/*
 * Turns the text of an xBase-style expression into a tree of nodes and evaluates that tree against
 * a record to give a Value. The parser holds one token of lookahead, descends through one method
 * per precedence level, and ties each call to its function while parsing, so a function must be
 * registered before an expression that uses it is parsed. Evaluation walks the tree recursively;
 * built-in functions receive their argument nodes unevaluated and evaluate them themselves,
 * registered ones receive finished values. Syntax and type errors are thrown as TableError and
 * quote the expression. The state shared between expressions is the table of registered functions,
 * which has a lock; each field node also remembers where it last found its field.
 */
#include "platform/tables/expression.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/number_text_p.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace expr {

// Not and Neg occur in unary nodes, the others in binary ones. Whatever eval() does not handle
// itself among the binary operators goes on to arithmetic().
enum class Op { Add, Sub, Mul, Div, Mod, Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains, And, Or, Not, Neg };
enum class Kind { Literal, Field, Unary, Binary, Call };

struct Node;
using Args = std::vector<std::unique_ptr<Node>>;

// Holds references only, so it must not outlive the evaluate() call that builds it. The text is
// carried along just for error messages.
struct Context {
  const RecordContext& record;
  const std::string& text;
};

// Exactly one of call and own is set: table entries fill call, registered functions pass nullptr
// for it and fill own. The parser enforces minArgs and maxArgs, so an implementation may index its
// required arguments without a check and needs to test a.size() only for optional ones.
struct Function {
  const char* name;
  int minArgs;
  int maxArgs;
  Value (*call)(const Context&, const Args&);
  ExpressionFunction own = {};  // a registered function: called with the arguments' values
};

// The kind decides which members count: literal for Literal, name and the cache for Field, op and
// args for Unary and Binary, fn and args for Call. A node left at its defaults is a literal nil,
// which is how the parser represents NIL.
struct Node {
  Kind kind = Kind::Literal;
  Value literal;
  std::string name;  // field name
  Op op = Op::Add;
  const Function* fn = nullptr;
  Args args;
  // The field index found last and the record layout it belongs to. Evaluation writes both through
  // a const node and without a lock, so one parsed expression must be evaluated by one thread at a
  // time.
  mutable const void* cachedLayout = nullptr;
  mutable int cachedIndex = -1;
};

Value eval(const Context& c, const Node& n);

[[noreturn]] void fail(const std::string& text, const std::string& why) {
  throw TableError(TableErrc::BadExpression, why + " in \"" + text + "\"");
}

// ---- conversions shared by the operators and functions ----

std::string numberText(double d) {
  // Whole numbers print without a decimal point, so 12.0 gives "12" while 12.5 goes to shortest().
  // The bound keeps the cast within the range of long long; infinity fails it and goes to
  // shortest() as well.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  return numtext::shortest(d);
}

// Lets the Pad functions take numbers, dates and logicals as well as text. Other types, such as
// nil or a list, become an empty text, so padding them gives nothing but fill characters.
std::string asPadText(const Value& v) {
  switch (v.type()) {
    case 'C': return v.text();
    case 'N': return numberText(v.number());
    case 'D': return DTOC(v.date());
    case 'L': return v.logical() ? "T" : "F";
  }
  return {};
}

// The reference points into v. When v is a temporary, as in most callers, it dies at the end of
// the full expression, so a caller that needs the text longer must copy it, as fSubStr does.
const std::string& textArg(const Context& c, const Value& v, const char* fn) {
  if (!v.isText()) fail(c.text, std::string(fn) + "() expects text, got " + describe(v));
  return v.text();
}

double numArg(const Context& c, const Value& v, const char* fn) {
  if (!v.isNumber()) fail(c.text, std::string(fn) + "() expects a number, got " + describe(v));
  return v.number();
}

// A date-time is accepted too, and only its date part is used.
Date dateArg(const Context& c, const Value& v, const char* fn) {
  if (!v.isDate() && !v.isDateTime()) fail(c.text, std::string(fn) + "() expects a date, got " + describe(v));
  return v.date();
}

// Negative counts become 0 and fractions are cut off, so 3.9 counts as 3.
long count(double d) { return d < 0 ? 0 : static_cast<long>(d); }

// The longest text a function makes to a length it is given (PadR, Space, Replicate): far past any
// field, key or line of the program, so that an expression read from a file (an index's key) asks
// for no memory without end.
constexpr double kLongestText = 1000000;

long lengthArg(const Context& c, const Value& v, const char* fn) {
  const double n = numArg(c, v, fn);
  // Compared as a double, before the conversion to long, so a huge number is refused here and
  // never reaches the cast. Exactly 1000000 is still allowed.
  if (n > kLongestText) fail(c.text, std::string(fn) + "() result too long");
  return count(n);
}

// Defines what Empty() means for each type: zero, .F., an empty date and an empty list all count
// as empty. For a date-time only the date part matters, and nil, which has no case of its own,
// falls through to true.
bool isEmptyValue(const Value& v) {
  switch (v.type()) {
    case 'C': return Empty(v.text());
    case 'N': return v.number() == 0;
    case 'D': case 'T': return v.date().isEmpty();
    case 'L': return !v.logical();
    case 'A': return v.list().empty();
  }
  return true;
}

// ---- the functions ----

#define VT_ARGS const Context &c, const Args &a
Value arg(const Context& c, const Args& a, size_t i) { return eval(c, *a[i]); }

// The text functions change their argument's own text where they can: a key expression is
// evaluated for every record a step meets, and each copy of a name is an allocation.
std::string& ownText(const Context& c, Value& v, const char* fn) {
  std::string* s = v.textToChange();
  if (!s) textArg(c, v, fn);  // names the type it got
  return *s;
}

Value fUpper(VT_ARGS) {
  Value v = arg(c, a, 0);
  for (char& ch : ownText(c, v, "Upper")) ch = static_cast<char>(upperByte(static_cast<unsigned char>(ch)));
  return v;
}
Value fLower(VT_ARGS) { return Lower(textArg(c, arg(c, a, 0), "Lower")); }

// Common body of the three Pad functions, with how as the routine that does the padding. Only the
// first character of the third argument is used, and an empty one leaves the fill a blank.
Value pad(const Context& c, const Args& a, const char* fn, std::string (*how)(std::string_view, size_t, char)) {
  Value v = arg(c, a, 0);
  long n = lengthArg(c, arg(c, a, 1), fn);
  char fill = ' ';
  if (a.size() > 2) {
    const std::string f = textArg(c, arg(c, a, 2), fn);
    if (!f.empty()) fill = f[0];
  }
  return how(asPadText(v), size_t(n), fill);
}
Value fPadR(VT_ARGS) {
  // Quick path for the usual case of a text padded with blanks: the evaluated value is resized in
  // place, which both cuts and extends. PadR("ABCDE", 3) gives "ABC" and PadR("ABC", 5) gives
  // "ABC" and two blanks. Other types and an explicit fill character go through pad(), which
  // converts to text first.
  if (a.size() == 2) {
    Value v = arg(c, a, 0);
    if (std::string* t = v.textToChange()) {
      t->resize(size_t(lengthArg(c, arg(c, a, 1), "PadR")), ' ');
      return v;
    }
  }
  return pad(c, a, "PadR", PadR);
}
Value fPadL(VT_ARGS) { return pad(c, a, "PadL", PadL); }
Value fPadC(VT_ARGS) { return pad(c, a, "PadC", PadC); }
Value fLeft(VT_ARGS) { return Left(textArg(c, arg(c, a, 0), "Left"), count(numArg(c, arg(c, a, 1), "Left"))); }
Value fRight(VT_ARGS) { return Right(textArg(c, arg(c, a, 0), "Right"), count(numArg(c, arg(c, a, 1), "Right"))); }
Value fSubStr(VT_ARGS) {
  std::string s = textArg(c, arg(c, a, 0), "SubStr");
  long start = static_cast<long>(numArg(c, arg(c, a, 1), "SubStr"));
  // For a text of 5 characters, -2 becomes 5 - 2 + 1 = 4, the last two characters. A start before
  // the beginning, such as -9, is held at 1.
  if (start < 0) start = std::max(1L, long(s.size()) + start + 1);  // negative counts from the end
  if (start == 0) start = 1;
  // With no third argument, -1 is passed as the length. count() never returns a negative number,
  // so a length given in the expression cannot be mistaken for it.
  long n = a.size() > 2 ? count(numArg(c, arg(c, a, 2), "SubStr")) : -1;
  return SubStr(s, start, n);
}
Value fTrim(VT_ARGS) {
  Value v = arg(c, a, 0);
  std::string& t = ownText(c, v, "Trim");
  size_t n = t.size();
  while (n > 0 && t[n - 1] == ' ') --n;
  t.resize(n);
  return v;
}
Value fLTrim(VT_ARGS) { return LTrim(textArg(c, arg(c, a, 0), "LTrim")); }
Value fAllTrim(VT_ARGS) { return AllTrim(textArg(c, arg(c, a, 0), "AllTrim")); }
Value fIIf(VT_ARGS) {
  Value cond = arg(c, a, 0);
  if (!cond.isLogical()) fail(c.text, "IIf() condition is not logical");
  // Only the chosen branch is evaluated, so an unknown field or a type error in the other one does
  // not show up for this record. checkFields() looks at both.
  return arg(c, a, cond.logical() ? 1 : 2);
}
Value fEmpty(VT_ARGS) { return isEmptyValue(arg(c, a, 0)); }
Value fDToS(VT_ARGS) { return DTOS(dateArg(c, arg(c, a, 0), "DToS")); }
Value fSToD(VT_ARGS) { return STOD(textArg(c, arg(c, a, 0), "SToD")); }
Value fDToC(VT_ARGS) { return DTOC(dateArg(c, arg(c, a, 0), "DToC")); }
Value fCToD(VT_ARGS) { return CTOD(textArg(c, arg(c, a, 0), "CToD")); }
Value fStr(VT_ARGS) {
  double d = numArg(c, arg(c, a, 0), "Str");
  int w = a.size() > 1 ? int(numArg(c, arg(c, a, 1), "Str")) : 10;
  int dec = a.size() > 2 ? int(numArg(c, arg(c, a, 2), "Str")) : 0;
  if (w < 1 || w > 255 || dec < 0 || dec > 15) fail(c.text, "Str() width or decimals out of range");
  return numtext::format(d, w, dec);
}
// Formats through fStr(), so defaults, limits and error messages are those of Str(). Blanks and
// the minus sign are turned into zeros, then the sign is put back in front: "   -5" becomes
// "00005" and then "-0005", with the width unchanged.
Value fStrZero(VT_ARGS) {
  Value s = fStr(c, a);
  std::string t = s.text();
  bool neg = t.find('-') != std::string::npos;
  for (char& ch : t) if (ch == ' ' || ch == '-') ch = '0';
  if (neg) t[0] = '-';
  return t;
}
Value fVal(VT_ARGS) { return numtext::parsePrefix(textArg(c, arg(c, a, 0), "Val")); }
Value fLen(VT_ARGS) {
  Value v = arg(c, a, 0);
  if (v.isList()) return double(v.list().size());
  return double(textArg(c, v, "Len").size());
}
Value fAt(VT_ARGS) { return double(At(textArg(c, arg(c, a, 0), "At"), textArg(c, arg(c, a, 1), "At"))); }
Value fSpace(VT_ARGS) { return Space(lengthArg(c, arg(c, a, 0), "Space")); }
Value fReplicate(VT_ARGS) {
  long n = lengthArg(c, arg(c, a, 1), "Replicate");
  const std::string s = textArg(c, arg(c, a, 0), "Replicate");
  // Each factor may be within its limit while the product is not: 1000 copies of 1001 characters
  // make 1001000 and are refused. Multiplying as doubles keeps the check itself from overflowing.
  if (double(n) * double(s.size()) > kLongestText) fail(c.text, "Replicate() result too long");
  return Replicate(s, n);
}
Value fInt(VT_ARGS) { return std::trunc(numArg(c, arg(c, a, 0), "Int")); }
Value fRound(VT_ARGS) {
  double d = numArg(c, arg(c, a, 0), "Round");
  // Negative digits round to the left of the point: Round(1234, -2) has p = 0.01, rounds 12.34 to
  // 12 and divides back to 1200. Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
  double p = std::pow(10.0, numArg(c, arg(c, a, 1), "Round"));
  return std::round(d * p) / p;
}
Value fAbs(VT_ARGS) { return std::fabs(numArg(c, arg(c, a, 0), "Abs")); }
Value fYear(VT_ARGS) { Date d = dateArg(c, arg(c, a, 0), "Year"); return double(d.isEmpty() ? 0 : d.year()); }
Value fMonth(VT_ARGS) { Date d = dateArg(c, arg(c, a, 0), "Month"); return double(d.isEmpty() ? 0 : d.month()); }
Value fDay(VT_ARGS) { Date d = dateArg(c, arg(c, a, 0), "Day"); return double(d.isEmpty() ? 0 : d.day()); }
Value fDate(VT_ARGS) { (void)c; (void)a; return Date::today(); }
Value fDeleted(VT_ARGS) { (void)a; return c.record.isDeleted(); }
Value fRecNo(VT_ARGS) { (void)a; return double(c.record.recordNumber()); }
Value fValType(VT_ARGS) { return std::string(1, arg(c, a, 0).type()); }
#undef VT_ARGS

// Names must be in upper case, because the parser upper-cases a name before looking it up. No two
// of these names share their first four letters; an added name that does would make the shared
// abbreviation ambiguous, and expressions using it would no longer parse.
const Function kFunctions[] = {
    {"UPPER", 1, 1, fUpper},       {"LOWER", 1, 1, fLower},     {"PADR", 2, 3, fPadR},
    {"PADL", 2, 3, fPadL},         {"PADC", 2, 3, fPadC},       {"LEFT", 2, 2, fLeft},
    {"RIGHT", 2, 2, fRight},       {"SUBSTR", 2, 3, fSubStr},   {"TRIM", 1, 1, fTrim},
    {"RTRIM", 1, 1, fTrim},        {"LTRIM", 1, 1, fLTrim},     {"ALLTRIM", 1, 1, fAllTrim},
    {"IIF", 3, 3, fIIf},           {"EMPTY", 1, 1, fEmpty},     {"DTOS", 1, 1, fDToS},
    {"STOD", 1, 1, fSToD},         {"DTOC", 1, 1, fDToC},       {"CTOD", 1, 1, fCToD},
    {"STR", 1, 3, fStr},           {"STRZERO", 1, 3, fStrZero}, {"VAL", 1, 1, fVal},
    {"LEN", 1, 1, fLen},           {"AT", 2, 2, fAt},           {"SPACE", 1, 1, fSpace},
    {"REPLICATE", 2, 2, fReplicate}, {"INT", 1, 1, fInt},       {"ROUND", 2, 2, fRound},
    {"ABS", 1, 1, fAbs},           {"YEAR", 1, 1, fYear},       {"MONTH", 1, 1, fMonth},
    {"DAY", 1, 1, fDay},           {"DATE", 0, 0, fDate},       {"DELETED", 0, 0, fDeleted},
    {"RECNO", 0, 0, fRecNo},       {"VALTYPE", 1, 1, fValType},
};

// The registered functions by upper-cased name. Entries are never removed or replaced, so the
// parsed expressions' pointers into it stay good.
struct OwnFunctions {
  std::mutex lock;
  // The key is the upper-cased name, and the pair holds that name again beside the function
  // because Function::name is a bare pointer that needs a string living as long as the entry.
  std::map<std::string, std::pair<std::string, std::unique_ptr<Function>>> byName;
};
OwnFunctions& ownFunctions() {
  static OwnFunctions functions;
  return functions;
}

const Function* findBuiltIn(const std::string& upperName) {
  for (const Function& f : kFunctions)
    if (upperName == f.name) return &f;
  return nullptr;
}

// Looks for an exact built-in name first, then a registered one, then an abbreviation of a
// built-in. REPL finds REPLICATE this way, unless a function was registered as REPL. Registered
// names are matched in full only.
const Function* findFunction(const std::string& upperName) {
  if (const Function* f = findBuiltIn(upperName)) return f;
  {
    OwnFunctions& own = ownFunctions();
    std::lock_guard<std::mutex> hold(own.lock);
    auto it = own.byName.find(upperName);
    if (it != own.byName.end()) return it->second.second.get();
  }
  // xBase takes a name shortened to four letters or more when it is unambiguous.
  if (upperName.size() < 4) return nullptr;
  const Function* match = nullptr;
  for (const Function& f : kFunctions) {
    if (std::string_view(f.name).substr(0, upperName.size()) == upperName) {
      // A second match makes the abbreviation ambiguous, and it is treated like an unknown name.
      if (match) return nullptr;
      match = &f;
    }
  }
  return match;
}

// ---- operators ----

int compareText(const std::string& l, const std::string& r) {
  int c = l.compare(r);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// xBase's non-exact comparison: the left text is compared over the length of the right one.
int compareLoose(const std::string& l, const std::string& r) {
  // "ABC" = "AB" holds, but "AB" = "ABC" does not, so the order of the operands matters. Any text
  // equals an empty right side. The ordering operators use this too: "ABC" <= "AB" is true and
  // "ABC" > "AB" is false.
  if (l.size() > r.size()) return compareText(l.substr(0, r.size()), r);
  return compareText(l, r);
}

// Returns -1, 0 or 1, which eval() tests against zero for each comparison operator. The exact flag
// affects text only. Both sides must have the same type, except that nil may be compared with
// anything and sorts before it.
int compareValues(const Context& c, const Value& l, const Value& r, bool exact) {
  if (l.type() != r.type()) {
    if (l.isNil() || r.isNil()) return l.isNil() && r.isNil() ? 0 : (l.isNil() ? -1 : 1);
    fail(c.text, "type mismatch comparing " + describe(l) + " with " + describe(r));
  }
  switch (l.type()) {
    case 'C': return exact ? compareText(l.text(), r.text()) : compareLoose(l.text(), r.text());
    case 'N': return l.number() < r.number() ? -1 : (l.number() > r.number() ? 1 : 0);
    case 'D': return l.date() < r.date() ? -1 : (l.date() > r.date() ? 1 : 0);
    case 'T': {
      const DateTime a = l.dateTime(), b = r.dateTime();
      if (a.date != b.date) return a.date < b.date ? -1 : 1;
      return a.millisecond < b.millisecond ? -1 : (a.millisecond > b.millisecond ? 1 : 0);
    }
    case 'L': return int(l.logical()) - int(r.logical());
    case 'U': return 0;
  }
  fail(c.text, "lists cannot be compared");
}

// Takes the left value by copy or move so that a joined text can grow in its buffer: in A + B + C
// the result of A + B is extended rather than copied. A pair of types or an operator that no
// branch accepts ends in the error at the bottom.
Value arithmetic(const Context& c, Op op, Value l, const Value& r) {
  if (l.isNumber() && r.isNumber()) {
    double a = l.number(), b = r.number();
    switch (op) {
      case Op::Add: return a + b;
      case Op::Sub: return a - b;
      case Op::Mul: return a * b;
      // Division by zero gives 0 rather than an error or infinity, and the remainder follows the
      // same rule.
      case Op::Div: return b == 0 ? 0.0 : a / b;
      case Op::Mod: return b == 0 ? 0.0 : std::fmod(a, b);
      default: break;
    }
  }
  if (l.isText() && r.isText()) {
    if (op == Op::Add) {
      std::string joined = std::move(*l.textToChange());
      joined += r.text();
      return joined;
    }
    if (op == Op::Sub) {  // trailing blanks of the left text move to the end
      // With "AB" and two blanks on the left and "CD" on the right the result is "ABCD" and two
      // blanks, so the total length stays the sum of both lengths.
      std::string t = Trim(l.text());
      return t + r.text() + std::string(l.text().size() - t.size(), ' ');
    }
  }
  // Dates move by whole days, and a fraction in the number is cut off. The difference of two dates
  // is a number of days, or 0 when either date is empty.
  if (l.isDate() && r.isNumber() && (op == Op::Add || op == Op::Sub))
    return l.date().addDays(static_cast<long>(op == Op::Add ? r.number() : -r.number()));
  if (l.isNumber() && r.isDate() && op == Op::Add) return r.date().addDays(static_cast<long>(l.number()));
  if (l.isDate() && r.isDate() && op == Op::Sub)
    return (l.date().isEmpty() || r.date().isEmpty()) ? 0.0 : double(l.date() - r.date());
  fail(c.text, "type mismatch between " + describe(l) + " and " + describe(r));
}

bool logicalOf(const Context& c, const Value& v, const char* what) {
  if (!v.isLogical()) fail(c.text, std::string(what) + " needs a logical, got " + describe(v));
  return v.logical();
}

Value eval(const Context& c, const Node& n) {
  switch (n.kind) {
    case Kind::Literal: return n.literal;
    case Kind::Field: {
      const void* layout = c.record.layoutKey();
      // The name is looked up again only when the record's layout key differs from the one seen
      // last, so stepping through records of one layout costs one lookup. The index test covers
      // the first evaluation even if the layout key is null.
      if (n.cachedLayout != layout || n.cachedIndex < 0) {
        int i = c.record.fieldIndex(n.name);
        if (i < 0) fail(c.text, "unknown field " + n.name);
        n.cachedLayout = layout;
        n.cachedIndex = i;
      }
      return c.record.fieldValue(n.cachedIndex);
    }
    case Kind::Unary: {
      Value v = eval(c, *n.args[0]);
      if (n.op == Op::Not) return !logicalOf(c, v, ".NOT.");
      if (!v.isNumber()) fail(c.text, "unary minus needs a number");
      return -v.number();
    }
    case Kind::Call: {
      if (n.fn->own) {
        std::vector<Value> values;
        values.reserve(n.args.size());
        for (const auto& a : n.args) values.push_back(eval(c, *a));
        return n.fn->own(c.record, values);
      }
      return n.fn->call(c, n.args);
    }
    case Kind::Binary: {
      // .AND. and .OR. are handled before the operands are evaluated below, because the right side
      // must run only when the left one does not settle the result. A right side that is skipped
      // is not checked for its type either.
      if (n.op == Op::And) return logicalOf(c, eval(c, *n.args[0]), ".AND.") && logicalOf(c, eval(c, *n.args[1]), ".AND.");
      if (n.op == Op::Or) return logicalOf(c, eval(c, *n.args[0]), ".OR.") || logicalOf(c, eval(c, *n.args[1]), ".OR.");
      Value l = eval(c, *n.args[0]);
      Value r = eval(c, *n.args[1]);
      switch (n.op) {
        case Op::Eq: return compareValues(c, l, r, false) == 0;
        case Op::ExactEq: return compareValues(c, l, r, true) == 0;
        case Op::Ne: return compareValues(c, l, r, false) != 0;
        case Op::Lt: return compareValues(c, l, r, false) < 0;
        case Op::Gt: return compareValues(c, l, r, false) > 0;
        case Op::Le: return compareValues(c, l, r, false) <= 0;
        case Op::Ge: return compareValues(c, l, r, false) >= 0;
        case Op::Contains:
          if (!l.isText() || !r.isText()) fail(c.text, "$ needs two texts");
          // The left text is sought inside the right one: "B" $ "ABC" is true. An empty left text
          // is found in every text.
          return r.text().find(l.text()) != std::string::npos;
        default: return arithmetic(c, n.op, std::move(l), r);
      }
    }
  }
  return Value();
}

// ---- the parser ----

enum class Tok { End, Number, Text, Date, Logical, Name, Op, LParen, RParen, Comma, Arrow };

// For text and date literals, text keeps the spelling with its delimiters for error messages, and
// value holds what the parser puts into the node.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // operator spelling, name (upper-cased), text literal
  Value value;
  size_t pos = 0;
};

// Recursive descent, from the loosest binding to the tightest: .OR., .AND., .NOT., comparison, +
// and -, then * / %, sign, and primary. On entry to each method tok_ is the first token it has not
// yet used, and on return it is the first one after the part it parsed.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) { advance(); }

  std::unique_ptr<Node> parseAll() {
    auto n = orExpr();
    // Without this test, text left over after a complete expression, as in "A B", would be ignored
    // silently.
    if (tok_.kind != Tok::End) error("unexpected \"" + tok_.text + "\"");
    return n;
  }

 private:
  [[noreturn]] void error(const std::string& why) {
    // The position counts from 1 within the trimmed text and is that of the current token.
    // advance() sets it before reading on, so errors within a token point at its start.
    fail(s_, why + " at position " + std::to_string(tok_.pos + 1));
  }

  // Replaces tok_ with the next token and moves pos_ behind it. At the end of the text tok_ stays
  // an End token, and further calls leave it so.
  void advance() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    tok_ = Token();
    tok_.pos = pos_;
    if (pos_ >= s_.size()) return;
    char ch = s_[pos_];
    auto rest = std::string_view(s_).substr(pos_);
    // Compares without regard to case, so .and. and .t. are recognised too.
    auto starts = [&](std::string_view w) {
      return rest.size() >= w.size() && Upper(rest.substr(0, w.size())) == w;
    };
    if (ch == '.') {
      // The words in points are tried before numbers, since a number may also begin with a point,
      // as .5 does.
      for (const char* w : {".AND.", ".OR.", ".NOT."}) {
        if (starts(w)) {
          tok_.kind = Tok::Op;
          tok_.text = w;
          pos_ += std::string_view(w).size();
          return;
        }
      }
      for (const char* w : {".T.", ".F.", ".Y.", ".N."}) {
        if (starts(w)) {
          tok_.kind = Tok::Logical;
          tok_.value = Value(w[1] == 'T' || w[1] == 'Y');
          tok_.text = w;
          pos_ += 3;
          return;
        }
      }
    }
    if (std::isdigit(static_cast<unsigned char>(ch)) ||
        (ch == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      size_t start = pos_;
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      tok_.kind = Tok::Number;
      tok_.text = s_.substr(start, pos_ - start);
      if (std::count(tok_.text.begin(), tok_.text.end(), '.') > 1) error("bad number");
      tok_.value = Value(numtext::parsePrefix(tok_.text));
      return;
    }
    if (ch == '"' || ch == '\'' || ch == '[') {
      char close = ch == '[' ? ']' : ch;
      // There is no escape character: the first closing delimiter ends the text. A text holding
      // one kind of quote must be written with another, or in square brackets.
      size_t end = s_.find(close, pos_ + 1);
      if (end == std::string::npos) error("unterminated text");
      tok_.kind = Tok::Text;
      tok_.value = Value(s_.substr(pos_ + 1, end - pos_ - 1));
      tok_.text = s_.substr(pos_, end - pos_ + 1);
      pos_ = end + 1;
      return;
    }
    if (ch == '{') {
      size_t end = s_.find('}', pos_);
      if (end == std::string::npos) error("unterminated date");
      // Trimming reduces a blank date such as {  /  /  } to "/  /", which is why the test below
      // looks for that form. It and {} give the empty date d starts with, while any other content
      // that yields an empty date is an error.
      std::string inner = AllTrim(s_.substr(pos_ + 1, end - pos_ - 1));
      Date d;
      if (!inner.empty() && inner[0] == '^') {
        std::string ymd = inner.substr(1);
        int y = 0, m = 0, dd = 0;
        if (std::sscanf(ymd.c_str(), "%d-%d-%d", &y, &m, &dd) != 3 || (d = Date::fromYmd(y, m, dd)).isEmpty())
          error("bad date");
      } else if (!inner.empty() && inner != "/  /" && inner != "/ /") {
        d = CTOD(inner);
        if (d.isEmpty()) error("bad date");
      }
      tok_.kind = Tok::Date;
      tok_.value = Value(d);
      tok_.text = s_.substr(pos_, end - pos_ + 1);
      pos_ = end + 1;
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
      size_t start = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
      tok_.kind = Tok::Name;
      tok_.text = Upper(s_.substr(start, pos_ - start));
      return;
    }
    // The first spelling that fits wins, so longer ones must stand before their own beginnings:
    // with "<" ahead of "<=", the text "A<=B" would be split into "<" and "=".
    for (const char* w : {"->", "==", "!=", "<>", "<=", ">=", "=", "<", ">", "#", "$", "+", "-", "*", "/", "%", "!"}) {
      if (rest.substr(0, std::string_view(w).size()) == w) {
        tok_.kind = std::string_view(w) == "->" ? Tok::Arrow : Tok::Op;
        tok_.text = w;
        pos_ += std::string_view(w).size();
        return;
      }
    }
    if (ch == '(' || ch == ')' || ch == ',') {
      tok_.kind = ch == '(' ? Tok::LParen : (ch == ')' ? Tok::RParen : Tok::Comma);
      tok_.text = std::string(1, ch);
      ++pos_;
      return;
    }
    error(std::string("unexpected character '") + ch + "'");
  }

  bool isOp(const char* o) const { return tok_.kind == Tok::Op && tok_.text == o; }

  static std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = std::make_unique<Node>();
    n->kind = Kind::Binary;
    n->op = op;
    n->args.push_back(std::move(l));
    n->args.push_back(std::move(r));
    return n;
  }

  std::unique_ptr<Node> orExpr() {
    auto l = andExpr();
    while (isOp(".OR.")) {
      advance();
      // Wrapping the tree built so far as the left operand makes equal operators group from the
      // left: 10 - 4 - 3 is (10 - 4) - 3 = 3. The other binary levels do the same.
      l = binary(Op::Or, std::move(l), andExpr());
    }
    return l;
  }

  std::unique_ptr<Node> andExpr() {
    auto l = notExpr();
    while (isOp(".AND.")) {
      advance();
      l = binary(Op::And, std::move(l), notExpr());
    }
    return l;
  }

  // Sits above comparison, so .NOT. A = B means .NOT. (A = B). Calling itself allows repeated
  // negation.
  std::unique_ptr<Node> notExpr() {
    if (isOp(".NOT.") || isOp("!")) {
      advance();
      auto n = std::make_unique<Node>();
      n->kind = Kind::Unary;
      n->op = Op::Not;
      n->args.push_back(notExpr());
      return n;
    }
    return comparison();
  }

  std::unique_ptr<Node> comparison() {
    auto l = additive();
    while (tok_.kind == Tok::Op) {
      static const std::pair<const char*, Op> kOps[] = {
          {"==", Op::ExactEq}, {"=", Op::Eq}, {"!=", Op::Ne}, {"<>", Op::Ne}, {"#", Op::Ne},
          {"<=", Op::Le},      {">=", Op::Ge}, {"<", Op::Lt},  {">", Op::Gt},  {"$", Op::Contains}};
      const Op* found = nullptr;
      for (const auto& [spelling, op] : kOps)
        if (tok_.text == spelling) found = &op;
      // An operator of a looser level, such as .AND., ends the loop and is left in tok_ for the
      // caller.
      if (!found) break;
      Op op = *found;
      advance();
      l = binary(op, std::move(l), additive());
    }
    return l;
  }

  std::unique_ptr<Node> additive() {
    auto l = multiplicative();
    while (isOp("+") || isOp("-")) {
      Op op = tok_.text == "+" ? Op::Add : Op::Sub;
      advance();
      l = binary(op, std::move(l), multiplicative());
    }
    return l;
  }

  std::unique_ptr<Node> multiplicative() {
    auto l = unary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      Op op = tok_.text == "*" ? Op::Mul : (tok_.text == "/" ? Op::Div : Op::Mod);
      advance();
      l = binary(op, std::move(l), unary());
    }
    return l;
  }

  std::unique_ptr<Node> unary() {
    if (isOp("-") || isOp("+")) {
      bool neg = tok_.text == "-";
      advance();
      auto operand = unary();
      // A leading plus adds no node, so its operand is not checked to be a number.
      if (!neg) return operand;
      auto n = std::make_unique<Node>();
      n->kind = Kind::Unary;
      n->op = Op::Neg;
      n->args.push_back(std::move(operand));
      return n;
    }
    return primary();
  }

  std::unique_ptr<Node> primary() {
    auto n = std::make_unique<Node>();
    switch (tok_.kind) {
      case Tok::Number: case Tok::Text: case Tok::Date: case Tok::Logical:
        n->literal = tok_.value;
        advance();
        return n;
      case Tok::LParen: {
        advance();
        auto inner = orExpr();
        if (tok_.kind != Tok::RParen) error("missing )");
        advance();
        // Parentheses leave no node of their own; the grouping lives on in the shape of the tree.
        return inner;
      }
      case Tok::Name: {
        std::string name = tok_.text;
        advance();
        if (tok_.kind == Tok::LParen) return call(name);
        if (tok_.kind == Tok::Arrow) {  // alias->field: the field of the record evaluated
          advance();
          if (tok_.kind != Tok::Name) error("field name expected after ->");
          name = tok_.text;
          advance();
        }
        if (name == "NIL") return n;
        n->kind = Kind::Field;
        n->name = name;
        return n;
      }
      case Tok::End: error("expression ends too early");
      default: error("unexpected \"" + tok_.text + "\"");
    }
  }

  // Called with tok_ on the opening parenthesis, so an unknown function is reported at that
  // position. The argument count is checked here, once, and not again during evaluation.
  std::unique_ptr<Node> call(const std::string& name) {
    const Function* fn = findFunction(name);
    if (!fn) error("unknown function " + name + "()");
    advance();  // (
    auto n = std::make_unique<Node>();
    n->kind = Kind::Call;
    n->fn = fn;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        n->args.push_back(orExpr());
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) error("missing ) after the arguments of " + std::string(fn->name) + "()");
    advance();
    if (int(n->args.size()) < fn->minArgs || int(n->args.size()) > fn->maxArgs)
      error("wrong number of arguments for " + std::string(fn->name) + "()");
    return n;
  }

  // A reference to the caller's string, which must outlive the parser. The nodes keep copies of
  // the names and values they need, so the finished tree does not depend on it.
  const std::string& s_;
  size_t pos_ = 0;
  Token tok_;
};

// Succeeds only for a single field or fields joined by +, and lists them from left to right: NAME
// + CITY gives NAME, CITY, while Upper(NAME) + CITY fails. The field types are not looked at. On
// failure out may already hold some names, so the caller must clear it.
bool joinedFields(const Node& n, std::vector<std::string>& out) {
  if (n.kind == Kind::Field) {
    out.push_back(n.name);
    return true;
  }
  return n.kind == Kind::Binary && n.op == Op::Add && joinedFields(*n.args[0], out) && joinedFields(*n.args[1], out);
}

void collectFields(const Node& n, std::vector<std::string>& out) {
  if (n.kind == Kind::Field) out.push_back(n.name);
  for (const auto& a : n.args) collectFields(*a, out);
}

}  // namespace expr

// Returns false for an empty name, an empty function, or a name already taken by a built-in or an
// earlier registration. An abbreviation of a built-in is not counted as taken.
bool registerExpressionFunction(std::string_view name, int minArgs, int maxArgs, ExpressionFunction function) {
  const std::string upper = Upper(AllTrim(name));
  if (upper.empty() || !function || expr::findBuiltIn(upper)) return false;
  expr::OwnFunctions& own = expr::ownFunctions();
  std::lock_guard<std::mutex> hold(own.lock);
  if (own.byName.count(upper)) return false;
  auto& entry = own.byName[upper];
  // The name has to be stored before c_str() is taken from it below. The pointer stays good
  // because std::map does not move its entries when others are added.
  entry.first = upper;
  entry.second = std::make_unique<expr::Function>(
      expr::Function{entry.first.c_str(), minArgs, maxArgs, nullptr, std::move(function)});
  return true;
}

Expression Expression::parse(std::string_view text) {
  Expression e;
  e.text_ = AllTrim(text);
  // Empty or blank text gives an expression without a tree, and every method that reads root_
  // handles that case first.
  if (e.text_.empty()) return e;
  expr::Parser p(e.text_);
  e.root_ = p.parseAll();
  return e;
}

Expression::Expression() = default;
// The tree has a single owner, so a copy is made by parsing the text again. Function names are
// looked up anew, and the copy starts with empty field caches.
Expression::Expression(const Expression& other) : Expression(parse(other.text_)) {}
Expression& Expression::operator=(const Expression& other) {
  // The parse finishes before anything is assigned, so if it throws, this expression keeps its old
  // text and tree.
  if (this != &other) *this = parse(other.text_);
  return *this;
}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Value Expression::evaluate(const RecordContext& record) const {
  if (!root_) return Value();
  expr::Context c{record, text_};
  return expr::eval(c, *root_);
}

bool Expression::test(const RecordContext& record) const {
  // No condition lets every record through, whereas evaluate() gives nil for the same empty
  // expression.
  if (!root_) return true;
  Value v = evaluate(record);
  if (!v.isLogical()) expr::fail(text_, "the condition does not give a logical value");
  return v.logical();
}

// Gives the fields of a plain concatenation in order, or an empty list when the expression has any
// other form.
std::vector<std::string> Expression::joinedFieldNames() const {
  std::vector<std::string> names;
  if (!root_ || !expr::joinedFields(*root_, names)) names.clear();
  return names;
}

// Recognises only .NOT. Empty(field), or the same with "!", and returns the field's name; any
// other form gives an empty string. Comparing the function pointer instead of the name also
// accepts the abbreviation EMPT.
std::string Expression::notEmptyFieldName() const {
  if (!root_ || root_->kind != expr::Kind::Unary || root_->op != expr::Op::Not) return {};
  const expr::Node& call = *root_->args[0];
  if (call.kind != expr::Kind::Call || call.fn->call != expr::fEmpty || call.args.size() != 1) return {};
  const expr::Node& field = *call.args[0];
  return field.kind == expr::Kind::Field ? field.name : std::string();
}

// Finds unknown fields without evaluating, including those in IIf() branches or behind .AND. and
// .OR. that evaluation might skip for a given record.
void Expression::checkFields(const RecordContext& record) const {
  if (!root_) return;
  std::vector<std::string> names;
  expr::collectFields(*root_, names);
  for (const auto& n : names)
    if (record.fieldIndex(n) < 0) expr::fail(text_, "unknown field " + n);
}

}  // namespace vt::tables
