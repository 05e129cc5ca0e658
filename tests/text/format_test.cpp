#include "text/format.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "text/hooks.h"

namespace {

TEST(TrimStr, Table) {
  const struct {
    double n;
    int width, decimals;
    const char* out;
  } cases[] = {
      {5, 8, 0, "5"},
      {3.14159, 8, 2, "3.14"},
      {2.675, 8, 2, "2.68"},
      {-1.5, 8, 0, "-2"},
      {0, 8, 0, "0"},
      {1234567890, 8, 0, "1234567890"},  // wider than the field: all digits, not asterisks
      {12.5, 3, 1, "12.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::TRIMSTR(c.n, c.width, c.decimals), c.out) << c.n;
  EXPECT_EQ(vt::TRIMSTR(42), "42");
}

TEST(SmallTexts, TrimLenTabCrlfPlural) {
  EXPECT_EQ(vt::TRIMLEN("  ab  "), 2u);
  EXPECT_EQ(vt::TRIMLEN("   "), 0u);
  EXPECT_EQ(vt::TAB(), "\t");
  EXPECT_EQ(vt::TAB(3), "\t\t\t");
  EXPECT_EQ(vt::TAB(0), "");
  EXPECT_EQ(vt::CRLF(), "\r\n");
  EXPECT_EQ(vt::CRLF(3), "\r\n\r\n\r\n");
  EXPECT_EQ(vt::CRLF(0), "");
  EXPECT_EQ(vt::CRLF(-2), "");

  const struct {
    double n;
    const char* singular;
    const char* plural;
    const char* out;
  } plurals[] = {
      {1, "", "s", ""}, {0, "", "s", "s"}, {2, "", "s", "s"}, {2, "child", "children", "children"},
      {1, "child", "children", "child"}, {1.5, "", "s", "s"},
  };
  for (const auto& c : plurals) EXPECT_EQ(vt::PLURAL(c.n, c.singular, c.plural), c.out) << c.n;
  EXPECT_EQ(vt::PLURAL(1), "");
  EXPECT_EQ(vt::countText(0), "0");
  EXPECT_EQ(vt::countText(1234), "1,234");
  EXPECT_EQ(vt::countText(1234567), "1,234,567");
  EXPECT_EQ(vt::PLURAL(3), "s");
}

TEST(ShowDollars, Table) {
  EXPECT_EQ(vt::SHOWDOLLARS(), "");
  const struct {
    double n;
    const char* out;
  } numbers[] = {
      {1234.5, "$1,234.50"}, {0, ""}, {0.5, "$0.50"}, {999, "$999.00"}, {1000, "$1,000.00"},
      {1234567.891, "$1,234,567.89"}, {-1234.5, "$-1,234.50"}, {0.001, "$0.00"},
      {999999999999.99, "$999,999,999,999.99"}, {1234567890123.0, "$1,234,567,890,123.00"},
  };
  for (const auto& c : numbers) EXPECT_EQ(vt::SHOWDOLLARS(c.n), c.out) << c.n;
  const struct {
    const char* text;
    const char* out;
  } texts[] = {{"12.5", "$12.50"}, {"", ""}, {"   ", ""}, {"abc", "$0.00"}, {"0", "$0.00"}, {" 1500 ", "$1,500.00"}};
  for (const auto& c : texts) EXPECT_EQ(vt::SHOWDOLLARS(c.text), c.out) << '"' << c.text << '"';
}

TEST(MemoForm, TrimsAndCountsWrappedLines) {
  const struct {
    const char* text;
    int width;
    const char* out;
    int lines;
  } cases[] = {
      {"  Hello  ", 35, "Hello", 1},
      {"", 35, "", 0},
      {"one two three", 7, "one two three", 2},          // "one two" fits exactly
      {"one two three", 6, "one two three", 3},
      {"abcdefghij", 4, "abcdefghij", 3},                 // a long word is broken
      {"first\r\nsecond", 35, "first\r\nsecond", 2},
      {"first\r\n\r\nthird", 35, "first\r\n\r\nthird", 3},  // an empty line counts
      {"ends with a break\r\n", 35, "ends with a break\r\n", 1},
      {"No Schedule Changes Accepted for this Day and Location!", 35,
       "No Schedule Changes Accepted for this Day and Location!", 2},
  };
  for (const auto& c : cases) {
    int lines = -1;
    EXPECT_EQ(vt::MEMOFORM(c.text, c.width, lines), c.out) << c.text;
    EXPECT_EQ(lines, c.lines) << '"' << c.text << "\" at " << c.width;
  }
}

TEST(NullFill, EmptyValueOfEachType) {
  using vt::Value;
  const struct {
    Value in, out;
  } cases[] = {
      {Value("abc"), Value("   ")},
      {Value(""), Value("")},
      {Value(42), Value(0)},
      {Value(vt::Date::fromYmd(2010, 3, 5)), Value(vt::Date())},
      {Value(true), Value(false)},
      {Value::memo("long note"), Value::memo("")},
      {Value::list({"a", 1}), Value(Value::Array{})},
      {Value(), Value()},
  };
  for (const auto& c : cases) {
    Value got = vt::NULLFILL(c.in);
    EXPECT_TRUE(got == c.out) << static_cast<int>(c.in.type());
    EXPECT_EQ(got.type(), c.in.type());
  }
}

TEST(Ceil, Table) {
  const struct {
    double n, out;
  } cases[] = {{2, 2}, {2.1, 3}, {-2.5, -2}, {0, 0}, {-0.1, 0}, {1e15 + 0.5, 1e15 + 1}};
  for (const auto& c : cases) EXPECT_EQ(vt::CEIL(c.n), c.out) << c.n;
}

TEST(Hex, DecToHexTable) {
  const struct {
    long long n;
    const char* out;
  } cases[] = {{255, "FF"}, {0, ""}, {-26, "-1A"}, {16, "10"}, {18431176, "1193CC8"},
               {9223372036854775807LL, "7FFFFFFFFFFFFFFF"}, {-9223372036854775807LL - 1, "-8000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(vt::DECTOHEX(c.n), c.out) << c.n;
}

TEST(Hex, HexToDecTable) {
  const struct {
    const char* text;
    long long out;
  } cases[] = {{" ff ", 255}, {"-1F", -31}, {"1-F", -15}, {"", 0}, {"1A", 26}, {"10", 16},
               {"G", 16}};  // no character check: "G" is worth 16
  for (const auto& c : cases) EXPECT_EQ(vt::HEXTODEC(c.text), c.out) << '"' << c.text << '"';
  for (long long n : {1LL, 255LL, 4096LL, 18431176LL, -26LL}) EXPECT_EQ(vt::HEXTODEC(vt::DECTOHEX(n)), n);
}

TEST(RandomNumber, AlwaysWithinItsRange) {
  const struct {
    long low, high;
  } ranges[] = {{1, 5}, {0, 1}, {7, 7}, {-3, 3}, {1, 1000}};
  for (const auto& r : ranges) {
    std::set<long> seen;
    // Every seed the time of day can produce, in strides.
    for (double seed = 1; seed < 8650000; seed += 97) {
      long n = vt::randomNumberFromSeed(seed, r.low, r.high);
      ASSERT_GE(n, r.low) << seed;
      ASSERT_LE(n, r.high) << seed;
      seen.insert(n);
    }
    if (r.high - r.low < 10) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(r.high - r.low + 1));
    }
  }
  for (int i = 0; i < 200; ++i) {
    long n = vt::RANDOMNUMBER(1, 5);
    ASSERT_TRUE(n >= 1 && n <= 5) << n;
  }
  EXPECT_EQ(vt::randomNumberFromSeed(12345, 5, 1), vt::randomNumberFromSeed(12345, 1, 5));  // reversed bounds
}

TEST(RandomNumber, CallsInTheSameHundredthDiffer) {
  std::set<long> seen;
  for (int i = 0; i < 20; ++i) seen.insert(vt::randomNumberAt(1, 1000000, 4200000));
  EXPECT_GT(seen.size(), 15u);
}

TEST(RandomNumber, SharedSeedIsSafeAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<int> outside(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&outside, t] {
      for (int i = 0; i < 5000; ++i) {
        long n = vt::RANDOMNUMBER(1, 5);
        if (n < 1 || n > 5) ++outside[static_cast<size_t>(t)];
      }
    });
  for (auto& th : threads) th.join();
  for (int o : outside) EXPECT_EQ(o, 0);
}

std::string g_traced;
std::vector<int> g_stuffed;

TEST(Hooks, RandomNumberTracesAndNstuffReachesTheInstalledEntryPoints) {
  vt::NSTUFF(13);  // nothing installed: dropped without harm
  vt::installDebugTrace([](const char* text, const char* colour) { g_traced = std::string(colour) + "|" + text; });
  vt::installKeyStuffer([](int code) { g_stuffed.push_back(code); });
  vt::randomNumberFromSeed(1, 1, 5);
  vt::NSTUFF(13);
  vt::NSTUFF(65);
  vt::installDebugTrace(nullptr);
  vt::installKeyStuffer(nullptr);
  EXPECT_EQ(g_traced.rfind("BR+/N|Random Number ", 0), 0u) << g_traced;
  EXPECT_EQ(g_stuffed, (std::vector<int>{13, 65}));
}

}  // namespace
