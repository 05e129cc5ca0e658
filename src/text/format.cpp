#include "text/format.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/xstring.h"
#include "text/hooks.h"

namespace vt {
namespace {

// Wide enough for any double with its decimals; Str() pads to it and LTrim takes the padding off.
constexpr int kWideField = 360;

std::string wholeNumber(double n, int decimals) {
  return LTrim(Str(n, kWideField, std::clamp(decimals, 0, 15)));
}

long hundredthsSinceMidnight() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  long centis = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
  return (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) * 100L + centis;
}

std::mutex g_seedMutex;
double g_seed = 1;

}  // namespace

std::string TRIMSTR(double n, int width, int decimals) {
  std::string s = LTrim(Str(n, width, decimals));
  // Str() fills a field the number does not fit with asterisks; a record or a caption needs the
  // number itself.
  if (s.empty() || s.find_first_not_of('*') == std::string::npos) return wholeNumber(n, decimals);
  return s;
}

size_t TRIMLEN(std::string_view text) { return AllTrim(text).size(); }

std::string TAB(long n) { return n > 0 ? std::string(static_cast<size_t>(n), '\t') : std::string(); }

std::string CRLF(long n) { return Replicate("\r\n", n); }

std::string SHOWDOLLARS() { return {}; }

std::string SHOWDOLLARS(double amount) {
  if (amount == 0) return {};
  std::string digits = wholeNumber(amount, 2);  // "-1234.50"
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  std::string out = negative ? "$-" : "$";
  out += grouped;
  out.append(digits, dot);
  return out;
}

std::string SHOWDOLLARS(std::string_view amount) {
  if (AllTrim(amount).empty()) return {};
  double n = Val(amount);
  return n == 0 ? std::string("$0.00") : SHOWDOLLARS(n);
}

std::string countText(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), 1, ',');
  return (n < 0 ? "-" : "") + digits;
}

std::string PLURAL(double count, std::string_view singular, std::string_view plural) {
  return std::string(count == 1 ? singular : plural);
}

std::vector<std::string> memoLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t brk = text.find('\n', start);
    size_t end = brk == std::string_view::npos ? text.size() : brk;
    std::string_view para = text.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (brk == std::string_view::npos && para.empty() && start > 0) break;  // after a final break
    bool cut = false;
    if (width > 0) {
      const size_t w = static_cast<size_t>(width);
      while (para.size() > w) {
        cut = true;
        // The line ends at the last blank that still lets it fit; a longer word is broken.
        size_t blank = para.substr(0, w + 1).rfind(' ');
        const bool broken = blank == std::string_view::npos || blank == 0;
        lines.emplace_back(para.substr(0, broken ? w : blank));
        para.remove_prefix(broken ? w : blank + 1);
        while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
      }
    }
    if (!para.empty() || !cut) lines.emplace_back(para);
    if (brk == std::string_view::npos) break;
    start = brk + 1;
  }
  return lines;
}

int memoLineCount(std::string_view text, int width) {
  return static_cast<int>(memoLines(text, width).size());
}

std::string MEMOFORM(std::string_view text, int width, int& lines) {
  std::string t = AllTrim(text);
  lines = memoLineCount(t, width);
  return t;
}

Value NULLFILL(const Value& v) {
  switch (v.type()) {
    case Value::Type::Text: return Value(std::string(v.text().size(), ' '));
    case Value::Type::Number: return Value(0.0);
    case Value::Type::Date: return Value(Date());
    case Value::Type::Logical: return Value(false);
    case Value::Type::Memo: return Value::memo("");
    case Value::Type::Array: return Value(Value::Array{});
    case Value::Type::Nil: break;
  }
  return Value();
}

double CEIL(double n) {
  double whole = std::trunc(n);
  return n > whole ? whole + 1 : whole;
}

std::string DECTOHEX(long long n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned long long rest = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string out;  // built from the last digit, then turned round
  while (rest > 0) {
    out += kDigits[rest % 16];
    rest /= 16;
  }
  if (n < 0) out += '-';
  std::reverse(out.begin(), out.end());
  return out;
}

long long HEXTODEC(std::string_view hex) {
  const std::string t = Upper(AllTrim(hex));
  // Unsigned arithmetic: a text of stray characters wraps instead of overflowing.
  unsigned long long sum = 0, weight = 1;
  for (size_t i = t.size(); i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '-') return -static_cast<long long>(sum);
    const long long digit = c < 65 ? c - 48 : c - 55;
    sum += static_cast<unsigned long long>(digit) * weight;
    weight *= 16;
  }
  return static_cast<long long>(sum);
}

long randomNumberFromSeed(double seed, long low, long high) {
  if (low > high) std::swap(low, high);
  const double count = static_cast<double>(high) + 1 - static_cast<double>(low);
  const double m = 995828992.0;
  const double x = std::fmod(seed * 2394935336.0 + 3683319808.0, m) / m * count + static_cast<double>(low) - 1;
  char trace[64];
  std::snprintf(trace, sizeof trace, "Random Number %.4f", x);
  traceDebug(trace, "BR+/N");
  // Rounded up (also below zero, where cutting toward zero and adding one would make a range
  // such as 0..1 always give 1); a remainder of exactly 0 would give low - 1.
  return std::clamp(static_cast<long>(std::ceil(x)), low, high);
}

long randomNumberAt(long low, long high, long hundredths) {
  double seed;
  {
    std::lock_guard lock(g_seedMutex);
    g_seed = static_cast<double>(hundredths) + std::fmod(g_seed, 10000.0) + 1;
    seed = g_seed;
  }
  return randomNumberFromSeed(seed, low, high);
}

long RANDOMNUMBER(long low, long high) { return randomNumberAt(low, high, hundredthsSinceMidnight()); }

void NSTUFF(int code) { stuffKey(code); }

}  // namespace vt
