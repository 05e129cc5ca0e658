#pragma once
// The xBase expression evaluator for index keys, FOR conditions and locate conditions. An
// expression is parsed once from its text and evaluated against any number of records; the text
// kept is the text parsed, so what an index header stores is what is evaluated.
//
// Understood: field names (optionally "alias->field"), text literals in '', "" or [], numbers,
// .T./.F., dates {^yyyy-mm-dd} and {} (empty); + - * / %; comparisons = (text: left begins with
// right, the xBase rule), == (exact), != <> #, <, >, <=, >=, $ (contained in); .AND. .OR. .NOT. !;
// parentheses; and the functions Upper, Lower, PadR, PadL, PadC, Left, Right, SubStr, Trim,
// RTrim, LTrim, AllTrim, IIf, Empty, DToS, SToD, DToC, CToD, Str, StrZero, Val, Len, At,
// Space, Replicate, Int, Round, Abs, Year, Month, Day, Date, Deleted, RecNo, ValType. Function
// names are case-insensitive and may be shortened to four letters, as in xBase.
//
// The program may add functions of its own (registerExpressionFunction), so that an index whose
// key is stored as text, such as "LabelIndex(24)", can be evaluated by whoever opens it.
//
// Errors (syntax, unknown function or field, wrong argument types) are TableError(BadExpression)
// with the expression's text in the message. Division by zero gives 0.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/record_context.h"
#include "platform/tables/value.h"

namespace vt::tables {

namespace expr {
struct Node;
}

// A function of the program's own: given the record evaluated and the values of its arguments.
using ExpressionFunction = std::function<Value(const RecordContext& record, const std::vector<Value>& args)>;
// Makes `name` (case-insensitive, called by its whole name only) a function of every expression
// parsed from now on, on any thread. False, and nothing changed, when the name is a built-in
// function's or was registered before: a function once registered stays as it is, since
// expressions parsed earlier may be evaluating it.
bool registerExpressionFunction(std::string_view name, int minArgs, int maxArgs, ExpressionFunction function);

class Expression {
 public:
  Expression();  // the empty expression: evaluates to NIL, tests true
  static Expression parse(std::string_view text);

  // Copies re-parse: an expression's field-position cache is never shared between copies, so
  // each thread can evaluate its own copy.
  Expression(const Expression& other);
  Expression& operator=(const Expression& other);
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  const std::string& text() const { return text_; }
  bool empty() const { return root_ == nullptr; }

  Value evaluate(const RecordContext& record) const;
  // For conditions: the value must be logical (an empty expression is true).
  bool test(const RecordContext& record) const;
  // Throws BadExpression when a field the expression names is missing from `record`'s layout.
  void checkFields(const RecordContext& record) const;

  // The shape of the simplest keys and conditions, for callers that can take them straight from
  // a record's bytes. The names of the fields when the expression is one field or fields joined
  // with "+" (in that order), else none.
  std::vector<std::string> joinedFieldNames() const;
  // The field's name when the expression is "!Empty(<field>)" (or ".NOT. Empty(<field>)"), else "".
  std::string notEmptyFieldName() const;

 private:
  std::string text_;
  std::unique_ptr<expr::Node> root_;
};

}  // namespace vt::tables
