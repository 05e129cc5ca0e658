// The group sheet laid out on the recording surface: its geometry on letter and legal paper, whole
// group days against golden files, the name-and-type line, its names, and its print run through
// the operation the group view reaches by name.
#include "print/group_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/xstring.h"
#include "app/services.h"
#include "data/time_grid.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print_fixture.h"
#include "sheet_fixture.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_prints.h"

namespace vt {
namespace {

using test::bookItem;
using test::countTexts;
using test::findText;
using test::hasOp;
using test::Op;
using test::pageOps;

const std::string kRunsOver(1, '\x95');
const std::string kCarried(1, '\xA4');

// `n` member columns of `rows` free rows and their headers: member j is person j at the first location.
SheetColumns members(int n, int rows) {
  SheetColumns out(static_cast<size_t>(n));
  for (ScheduleColumn& c : out) c.rows.resize(static_cast<size_t>(rows));
  return out;
}
std::vector<GroupColumnHeader> headers(int n) {
  std::vector<GroupColumnHeader> out(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) out[static_cast<size_t>(j)].person = j + 1;
  return out;
}

// The office's day of `rows` rows of `interval` minutes, twenty persons, the first group labelled
// Front Desk and the second without a label; the shown day is Monday, March 8, 2010.
Settings installGroupDay(int rows, int interval = 20, int start = 480) {
  Settings s = test::sheetSettings();
  s.Schedule_Interval = interval;
  s.Day_Start = start;
  s.Day_End = start + rows * interval;
  s.aLocationList = {Location{1, "Main Office", 1, false}, Location{2, "North Clinic", 2, true}};
  const char* names[] = {"Ann Lee", "Bob Stone", "Carla Diaz", "Dan Ortiz", "Eve Park"};
  for (int p = 0; p < 20; ++p)
    s.aPersonList.push_back(Person{p < 5 ? names[p] : "Member " + std::to_string(p + 1), "P" + std::to_string(p), "", 1});
  s.aGroupLabels = {"Front Desk", ""};
  installSettings(s);
  buildTimeGrid();
  currentPosition().Schedule_Date = Date::fromYmd(2010, 3, 8);
  return s;
}

std::shared_ptr<RecordingSurface> layGroup(int group, const SheetColumns& cols, const std::vector<GroupColumnHeader>& h,
                                           const Settings& s, bool legal = false) {
  auto rs = std::make_shared<RecordingSurface>(
      RecordingSurface::paper(legal, groupSheetVariant(static_cast<int>(cols.size())).landscape));
  SheetFacts f = groupSheetFacts(group, h);
  f.printedAt = "03/07/2010 @ 2:35pm";
  const FontTable fonts = LOADFONTS(*rs);
  layGroupSchedule(*rs, fonts, groupSheetColumns(cols, h), f, s, test::sheetClients().lookup());
  return rs;
}

// The fill patterns set, in order.
std::vector<int> patterns(const RecordingSurface& rs) {
  std::vector<int> out;
  for (const std::string& line : rs.operations())
    if (line.rfind("pattern ", 0) == 0) out.push_back(std::stoi(line.substr(8)));
  return out;
}

TEST(GroupSheetGeometry, PortraitForTwoOrThreeMembersLandscapeForMore) {
  struct Case {
    bool legal;
    int n, rows;
    int N, P, H, B, C, Tw;
  };
  // Letter portrait prints 2032 wide from a grid top at 2430, legal portrait at 3192; landscape
  // 2667 (letter) or 3429 (legal) wide from 1795.
  const Case cases[] = {
      {false, 2, 7, 7, 1, 321, 108, 821, 350},   {false, 2, 20, 20, 1, 112, 115, 821, 350},
      {false, 2, 45, 28, 2, 80, 115, 821, 350},  {false, 3, 7, 7, 1, 321, 108, 547, 351},
      {false, 3, 20, 20, 1, 112, 115, 547, 351}, {false, 3, 45, 28, 2, 80, 115, 547, 351},
      {false, 4, 7, 7, 1, 230, 110, 569, 351},   {false, 4, 20, 20, 1, 80, 120, 569, 351},
      {false, 4, 45, 20, 3, 80, 120, 569, 351},  {false, 7, 7, 7, 1, 230, 110, 325, 352},
      {false, 7, 20, 20, 1, 80, 120, 325, 352},  {false, 7, 45, 20, 3, 80, 120, 325, 352},
      {false, 20, 7, 7, 1, 230, 110, 113, 367},  {false, 20, 20, 20, 1, 80, 120, 113, 367},
      {false, 20, 45, 20, 3, 80, 120, 113, 367}, {true, 2, 7, 7, 1, 430, 107, 821, 350},
      {true, 2, 20, 20, 1, 150, 117, 821, 350},  {true, 2, 45, 28, 2, 107, 121, 821, 350},
      {true, 3, 7, 7, 1, 430, 107, 547, 351},    {true, 3, 20, 20, 1, 150, 117, 547, 351},
      {true, 3, 45, 28, 2, 107, 121, 547, 351},  {true, 4, 7, 7, 1, 230, 110, 759, 353},
      {true, 4, 20, 20, 1, 80, 120, 759, 353},   {true, 4, 45, 20, 3, 80, 120, 759, 353},
      {true, 7, 7, 7, 1, 230, 110, 434, 351},    {true, 7, 20, 20, 1, 80, 120, 434, 351},
      {true, 7, 45, 20, 3, 80, 120, 434, 351},   {true, 20, 7, 7, 1, 230, 110, 151, 369},
      {true, 20, 20, 20, 1, 80, 120, 151, 369},  {true, 20, 45, 20, 3, 80, 120, 151, 369},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.legal ? "legal " : "letter ") + std::to_string(k.n) + " members " +
                 std::to_string(k.rows) + " rows");
    const SheetVariant v = groupSheetVariant(k.n);
    EXPECT_EQ(v.landscape, k.n > 3);
    const auto g = sheetGeometry(RecordingSurface::paper(k.legal, v.landscape), k.n, k.rows, v);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->PW, v.landscape ? (k.legal ? 3429 : 2667) : 2032);
    EXPECT_EQ(g->Y0, v.landscape ? 1795 : (k.legal ? 3192 : 2430));
    EXPECT_EQ((std::vector<int>{g->N, g->P, g->H, g->B, g->C, g->Tw}),
              (std::vector<int>{k.N, k.P, k.H, k.B, k.C, k.Tw}));
    EXPECT_GE(g->B, 105);
    EXPECT_GE(g->Tw, 350);
    EXPECT_EQ(g->G, 75 + k.N * k.H);
    EXPECT_EQ(g->columnLeft(k.n + 1), g->PW - 20) << "the last column ends at the frame";
  }
}

TEST(GroupSheet, NamesTitleAndMemberHeadings) {
  Settings s = installGroupDay(7);
  EXPECT_EQ(group_sheet::GROUPNAME(1, s), "Front Desk");
  EXPECT_EQ(group_sheet::GROUPNAME(2, s), "Professional Group 2");
  EXPECT_EQ(group_sheet::GROUPNAME(3, s), "Professional Group 3");
  s.cProfession = "Therapist";
  EXPECT_EQ(group_sheet::GROUPNAME(2, s), "Therapist Group 2");
  EXPECT_EQ(group_sheet::PERSONNAME(2, s), "Bob Stone");
  EXPECT_EQ(group_sheet::PERSONNAME(0, s), "* Unknown *");
  EXPECT_EQ(group_sheet::PERSONNAME(21, s), "* Unknown *");
  EXPECT_EQ(groupSheetFacts(1, headers(2)).title, "Front Desk Schedule for Monday,  March 8, 2010");
  EXPECT_EQ(groupSheetFacts(2, headers(2)).title, "Professional Group 2 Schedule for Monday,  March 8, 2010");
  std::vector<GroupColumnHeader> h = headers(3);
  h[1].location = 2;
  h[2] = {30, 9, false, false};
  const SheetFacts f = groupSheetFacts(1, h);
  EXPECT_EQ(f.headings, (std::vector<std::vector<std::string>>{{"(Main Office)", "Ann Lee"},
                                                                {"(North Clinic)", "Bob Stone"},
                                                                {"(* Unknown *)", "* Unknown *"}}));
}

// A surface that measures the texts it is told about as given, any other as 10 a character.
class FakeMeasurer : public RecordingSurface {
 public:
  std::map<std::string, int> widths;

 protected:
  Extent measure(const std::optional<PrintFont>& font, std::string_view text) const override {
    auto it = widths.find(std::string(text));
    if (it == widths.end()) return RecordingSurface::measure(font, text);
    return {static_cast<double>(it->second), 32, 8};
  }
};

TEST(GroupSheetCells, NameAndTypePreferTheFullNameWithTheType) {
  const Settings s = test::sheetSettings();
  SheetColumns cols = members(1, 2);
  bookItem(cols[0], 1, 1, "SMTH0001");
  bookItem(cols[0], 2, 1, "ZZZZ9999", {}, 20, 9);
  const test::Clients clients = test::sheetClients();
  struct Case {
    int full, brief, type;
    std::vector<std::string> printed;
  };
  // Width 300: the name and the type together need at most 255; a name alone at most 265.
  const Case cases[] = {
      {155, 100, 100, {"Smith, John", "Consultation"}},
      {156, 100, 100, {"Smith, J.", "Consultation"}},
      {265, 156, 100, {"Smith, John"}},
      {266, 156, 100, {"Smith, J."}},
      {400, 300, 100, {"Smith, J."}},  // still too wide: not clipped
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.full);
    FakeMeasurer rs;
    rs.widths = {{"Smith, John", k.full}, {"Smith, J.", k.brief}, {"Consultation", k.type}};
    const FontTable fonts = LOADFONTS(rs);
    const auto client = PRINTNAMEANDTYPE(cols, 1, 1, rs, fonts, 300, 1000, 500, clients.lookup(), s,
                                         groupSheetVariant(3).cells);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->clientId, "SMTH0001");
    EXPECT_EQ(rs.texts(), k.printed);
    const auto all = test::ops(rs);
    EXPECT_EQ(findText(all, k.printed[0])->n, (std::vector<int>{515, 1000}));
    if (k.printed.size() == 2) {
      EXPECT_EQ(findText(all, "Consultation")->n, (std::vector<int>{800 - 20 - 100, 1000}));
    }
  }
  // A client not on file: an empty name and the type (here one outside the types).
  FakeMeasurer rs;
  const FontTable fonts = LOADFONTS(rs);
  EXPECT_FALSE(PRINTNAMEANDTYPE(cols, 2, 1, rs, fonts, 300, 1000, 500, clients.lookup(), s));
  EXPECT_EQ(rs.texts(), (std::vector<std::string>{"", "* Unknown *"}));
}

// Three members on one portrait page of seven rows: every kind of entry, a locked member.
SheetColumns threeMembers() {
  SheetColumns m = members(3, 7);
  bookItem(m[0], 1, 3, "SMTH0001", "Bring the X-rays");
  bookItem(m[0], 5, 1, "ZZZZ9999");
  bookItem(m[0], 6, 1, "CHER0001", "Call first");
  bookItem(m[1], 1, 2, "SMTH0001");  // not printed: the member's day is locked
  bookItem(m[2], 1, 2, "%Task001", "Order supplies\xF7" "Call the dealer before noon");
  bookItem(m[2], 4, 3, "%Break01");
  bookItem(m[2], 7, 1, "%Break09");
  return m;
}
std::vector<GroupColumnHeader> threeHeaders() {
  std::vector<GroupColumnHeader> h = headers(3);
  h[1].dayLocked = true;
  return h;
}

TEST(GroupSheet, ThreeMembersOnOnePortraitPage) {
  const Settings s = installGroupDay(7);
  const auto rs = layGroup(1, threeMembers(), threeHeaders(), s);
  test::expectGolden(*rs, "group_sheet_three_members");
  const auto all = test::ops(*rs);
  const auto g = *sheetGeometry(rs->paperSizes(), 3, 7, groupSheetVariant(3));
  ASSERT_EQ(g.PW, 2032);
  EXPECT_EQ(g.N, 7);
  EXPECT_EQ(countTexts(all, "Page 1 of 1"), 1);
  EXPECT_TRUE(findText(all, "Front Desk Schedule for Monday,  March 8, 2010"));
  EXPECT_EQ(countTexts(all, "(Main Office)"), 3);
  // The member headings: the name one font height above the location, both centred exactly.
  const Op* name = findText(all, "Bob Stone");
  const Op* place = &all[0];
  for (const Op& o : all)
    if (o.kind == "text" && o.text == "(Main Office)" && o.n.at(0) < g.columnLeft(3)) place = &o;
  ASSERT_TRUE(name);
  EXPECT_EQ(name->n.at(0), g.columnLeft(2) + g.C / 2 - 45);
  EXPECT_EQ(name->n.at(1) - place->n.at(1), RecordingSurface::kAscent);
  // The locked member is one closed box to the bottom line; its entry is not printed.
  EXPECT_TRUE(hasOp(all, "box", {g.columnLeft(2), 75, g.columnLeft(3), g.G}));
  EXPECT_EQ(countTexts(all, "Smith, John"), 1);
  // The appointment's name and type on one line, its corner text, its notes.
  const int x1 = g.columnLeft(1);
  EXPECT_EQ(findText(all, "Smith, John")->n, (std::vector<int>{x1 + 15, g.rowTop(1) - 40}));
  EXPECT_EQ(findText(all, "Consultation")->n.at(1), g.rowTop(1) - 40);
  const Op* corner = findText(all, "1:00");
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->n, (std::vector<int>{x1 + g.C - 15 - 40, g.rowTop(4) + 15}));
  EXPECT_TRUE(findText(all, "Bring "));
  // A client not on file: an empty name, the type, no telephone.
  EXPECT_TRUE(hasOp(all, "text", {x1 + 15, g.rowTop(5) - 40}));
  EXPECT_TRUE(findText(all, "Call "));
  EXPECT_TRUE(findText(all, "Cher"));
  // The task's box is one unit narrower; the break and the unknown break.
  const int x3 = g.columnLeft(3);
  EXPECT_TRUE(hasOp(all, "box", {x3, g.rowTop(3), x3 + g.C - 1, g.rowTop(1)}));
  EXPECT_TRUE(findText(all, "Lunch"));
  EXPECT_TRUE(findText(all, "* Unknown Break"));
}

TEST(GroupSheet, HalfTonesOffLeaveEveryBoxUnshadedButTheClosedColumn) {
  Settings s = installGroupDay(7);
  for (bool halfTones : {true, false}) {
    s.lPrintHalfTones = halfTones;
    const auto p = patterns(*layGroup(1, threeMembers(), threeHeaders(), s));
    for (int used : p) EXPECT_TRUE(used == kPatternNone || used == kPatternClosedHatch || halfTones) << used;
    EXPECT_EQ(std::find(p.begin(), p.end(), kPatternLightShade) != p.end(), halfTones);
    EXPECT_EQ(std::count(p.begin(), p.end(), kPatternClosedHatch), 1);
  }
}

// Five members over 45 rows on three landscape pages: an appointment over the first page's end,
// the corner-text cases, a locked location.
TEST(GroupSheet, FortyFiveRowsOnThreeLandscapePages) {
  Settings s = installGroupDay(45);
  SheetColumns m = members(5, 45);
  bookItem(m[0], 20, 4, "SMTH0001", "Bring the X-rays");
  bookItem(m[1], 1, 2, "SMTH0001", "No room for these notes");  // two rows: no corner text
  bookItem(m[1], 5, 3, "SMTH0001");    // three rows from row 5: "1:00"
  bookItem(m[1], 18, 3, "SMTH0001");   // from row 18: none
  bookItem(m[3], 1, 45, "%Break01");   // the whole day
  std::vector<GroupColumnHeader> h = headers(5);
  h[2].location = 2;
  h[2].locationLocked = true;
  bookItem(m[2], 1, 2, "CHER0001");    // not printed: the location is closed
  const auto rs = layGroup(2, m, h, s);
  test::expectGolden(*rs, "group_sheet_three_pages");
  const auto g = *sheetGeometry(rs->paperSizes(), 5, 45, groupSheetVariant(5));
  ASSERT_EQ(g.P, 3);
  ASSERT_EQ(g.PW, 2667);
  const int x1 = g.columnLeft(1), x2 = g.columnLeft(2), x3 = g.columnLeft(3);

  const auto p1 = pageOps(*rs, 1);
  EXPECT_TRUE(findText(p1, "Professional Group 2 Schedule for Monday,  March 8, 2010"));
  EXPECT_TRUE(hasOp(p1, "box", {x1, 75, x1 + g.C, g.rowTop(20)}));
  const Op* mark = findText(p1, kRunsOver);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->n, (std::vector<int>{x1 + g.C - 15 - 10, 75 + 15}));
  EXPECT_EQ(countTexts(p1, kRunsOver), 2);  // and the whole-day break
  EXPECT_EQ(countTexts(p1, "1:00"), 1) << "only the three rows from row 5";
  EXPECT_TRUE(hasOp(p1, "text", {x2 + g.C - 15 - 40, g.rowTop(8) + 15}));
  // Only the business number has room in the one row on page 1; no notes where the telephones
  // leave no room.
  EXPECT_EQ(countTexts(p1, "(617) 555-0102 (B)"), 4);
  EXPECT_EQ(countTexts(p1, "(617) 555-0101 (H)"), 3);
  EXPECT_FALSE(findText(p1, "Bring "));
  EXPECT_FALSE(findText(p1, "No "));
  EXPECT_FALSE(findText(p1, "Cher"));

  const auto p2 = pageOps(*rs, 2);
  EXPECT_TRUE(hasOp(p2, "box", {x1, g.rowTop(4), x1 + g.C, g.rowTop(1)}));
  EXPECT_EQ(findText(p2, kCarried)->n, (std::vector<int>{x1 + 10, g.rowTop(1) - 40}));
  EXPECT_EQ(findText(p2, "Smith, John")->n, (std::vector<int>{x1 + 45, g.rowTop(1) - 40}));
  std::vector<std::string> phones;
  for (const Op& op : p2)
    if (op.kind == "text" && op.n.at(0) == x1 + 20) phones.push_back(op.text);
  EXPECT_EQ(phones, (std::vector<std::string>{"(617) 555-0101 (H)", "(617) 555-0103 (C)"}));
  EXPECT_FALSE(findText(p2, "Consultation"));
  EXPECT_FALSE(findText(p2, "Bring "));
  // Its three rows left and 80 minutes give the remainder the corner text.
  EXPECT_EQ(findText(p2, "1:20")->n, (std::vector<int>{x1 + g.C - 15 - 40, g.rowTop(4) + 15}));

  // The whole-day break on every page, carried on pages 2 and 3, running over on 1 and 2; the
  // locked location closed on every page, on the last to the grid's last row.
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const auto ops = pageOps(*rs, page);
    EXPECT_EQ(countTexts(ops, "Lunch"), 1);
    EXPECT_EQ(countTexts(ops, kCarried), page > 1 ? (page == 2 ? 2 : 1) : 0);
    EXPECT_EQ(countTexts(ops, "Page " + std::to_string(page) + " of 3"), 1);
    EXPECT_TRUE(hasOp(ops, "box", {x3, page < 3 ? 75 : 75 + 15 * g.H, x3 + g.C, g.rowTop(1)}));
  }
  const auto p3 = pageOps(*rs, 3);
  int labels = 0;
  for (const Op& op : p3)
    if (op.kind == "text" && op.text.size() == 16 && op.text[2] == ':') ++labels;
  EXPECT_EQ(labels, 5) << "the time labels stop after the grid's last row";
  EXPECT_TRUE(hasOp(p3, "line", {x1, g.rowTop(6), x1 + g.C - 1, g.rowTop(6)}));
  EXPECT_TRUE(hasOp(p3, "line", {x2, g.rowTop(6), x2 + g.C - 1, g.rowTop(6)}));
}

TEST(GroupSheet, ResumedRemaindersGetTheCornerTextAtAnHourAndThreeRows) {
  // A 10-minute grid of 40 rows on two pages: a 40-minute appointment of four rows has none; an
  // hour of six rows from row 18 has none on page 1 and its three-row remainder ends with it.
  Settings s = installGroupDay(40, 10);
  SheetColumns m = members(4, 40);
  bookItem(m[0], 2, 4, "SMTH0001", {}, 10);
  bookItem(m[1], 18, 6, "SMTH0001", {}, 10);
  bookItem(m[2], 19, 5, "%Task001", "Stocktaking", 10);  // 50 minutes: none on its remainder
  const auto rs = layGroup(1, m, headers(4), s);
  const auto g = *sheetGeometry(rs->paperSizes(), 4, 40, groupSheetVariant(4));
  const auto all = test::ops(*rs), p1 = pageOps(*rs, 1), p2 = pageOps(*rs, 2);
  EXPECT_FALSE(findText(all, "0:40"));
  EXPECT_FALSE(findText(p1, "1:00"));
  const Op* corner = findText(p2, "1:00");
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->n, (std::vector<int>{g.columnLeft(2) + g.C - 15 - 40, g.rowTop(4) + 15}));
  EXPECT_FALSE(findText(all, "0:50"));
}

TEST(GroupSheet, TwelvePagesAndTwentyMembersOnEveryPage) {
  Settings s = installGroupDay(230, 5, 240);
  const auto rs = layGroup(1, members(20, 230), headers(20), s);
  const auto all = test::ops(*rs);
  EXPECT_EQ(countTexts(all, "Page 1 of 12"), 1);
  EXPECT_EQ(countTexts(all, "Page 12 of 12"), 1);
  for (int page : {1, 12}) {
    const auto ops = pageOps(*rs, page);
    EXPECT_EQ(countTexts(ops, "Member 20"), 1) << page;
    EXPECT_EQ(countTexts(ops, "Ann Lee"), 1) << page;
  }
}

// Twenty members, one with a long name: every heading line lies within its column, broken at a
// blank and after a hyphen where needed, and the lines of a column stand apart.
TEST(GroupSheet, TheHeadingsOfTwentyMembersFitTheirColumns) {
  Settings s = installGroupDay(7);
  s.aPersonList[0].name = "Ann Dunn-Feathers";
  s.aLocationList[0].name = "Main";
  installSettings(s);
  const auto rs = layGroup(1, members(20, 7), headers(20), s);
  const auto g = *sheetGeometry(rs->paperSizes(), 20, 7, groupSheetVariant(20));
  std::map<int, std::vector<int>> linesOf;  // column: the heading lines' heights
  for (const Op& o : pageOps(*rs, 1)) {
    if (o.kind != "text" || o.n.size() < 2 || o.n.at(1) <= g.G || o.n.at(1) >= g.G + g.B) continue;
    const int left = o.n.at(0);
    const int right = left + RecordingSurface::kCharWidth * static_cast<int>(o.text.size());
    if (right <= 20 + g.Tw) continue;  // the time column's heading
    const int j = (left - 20 - g.Tw) / g.C + 1;
    EXPECT_LE(right, g.columnLeft(j) + g.C) << o.text;
    linesOf[j].push_back(o.n.at(1));
  }
  ASSERT_EQ(linesOf.size(), 20u);
  EXPECT_EQ(linesOf[1].size(), 3u) << "the long name on two lines, the location on one";
  for (auto& [j, ys] : linesOf) {
    std::sort(ys.begin(), ys.end());
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], RecordingSurface::kAscent) << j;
  }
}

// ---- The print run through the operation ----

class GroupPrintRun : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    installGroupDay(7);
    printSeams().openSurface = [this](bool landscape, bool legal) -> PresentationSpace {
      opened_.push_back({landscape, legal});
      if (cancel_) return nullptr;
      surfaces_.push_back(std::make_shared<RecordingSurface>(RecordingSurface::paper(legal, landscape)));
      return surfaces_.back();
    };
    printClientLookup() = clients_.lookup();
    installDailyPrints();
  }
  void TearDown() override {
    shownGroup() = nullptr;
    clearDailyOperations();
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }
  bool dinged() const {
    const auto& played = sound_->played();
    return std::find(played.begin(), played.end(), "Ding.Wav") != played.end();
  }
  bool print() { return runDailyOperation("PRINTGROUPSCHEDULE", {"nActiveGroup", "Group_Data", "aGroupColumnHeaders"}); }
  test::Clients clients_ = test::sheetClients();
  bool cancel_ = false;
  std::vector<std::pair<bool, bool>> opened_;
  std::vector<std::shared_ptr<RecordingSurface>> surfaces_;
};

TEST_F(GroupPrintRun, ThreeMembersPrintPortraitFiveLandscapeOnLegalWhenSet) {
  EXPECT_FALSE(print()) << "nothing to print before the group view gives its group";
  EXPECT_TRUE(opened_.empty());
  ShownGroup shown{1, threeMembers(), threeHeaders()};
  shownGroup() = [&] { return shown; };
  EXPECT_TRUE(print());
  Settings s = settings();
  s.UseLegalPaper = true;
  installSettings(s);
  shown = ShownGroup{2, members(5, 7), headers(5)};
  EXPECT_TRUE(print());
  ASSERT_EQ(opened_, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
  ASSERT_EQ(surfaces_.size(), 2u);
  EXPECT_EQ(surfaces_[0]->operations().back(), "end");
  const auto first = surfaces_[0]->texts();
  EXPECT_NE(std::find(first.begin(), first.end(), "Front Desk Schedule for Monday,  March 8, 2010"), first.end());
  const auto second = surfaces_[1]->texts();
  EXPECT_NE(std::find(second.begin(), second.end(), "Eve Park"), second.end());
  EXPECT_TRUE(dinged());
}

TEST_F(GroupPrintRun, ARefreshDuringTheRunChangesNothingPrinted) {
  ShownGroup shown{1, threeMembers(), headers(3)};
  shownGroup() = [&] { return shown; };
  // The client look-up runs in the middle of the run: there the view reloads its members.
  printClientLookup() = [&](std::string_view id) -> std::optional<ClientRecord> {
    shown.members[0].rows[0].key = "CHER0001";
    shown.members[2] = members(1, 7)[0];
    shown.headers[0].dayLocked = true;
    shown.headers[1].person = 5;
    return clients_.lookup()(id);
  };
  EXPECT_TRUE(print());
  ASSERT_EQ(surfaces_.size(), 1u);
  const auto ops = test::ops(*surfaces_[0]);
  EXPECT_EQ(countTexts(ops, "Smith, John"), 2) << "both members' appointments as they were at the start";
  EXPECT_EQ(countTexts(ops, "Cher"), 1);
  EXPECT_TRUE(findText(ops, "Lunch"));
  EXPECT_TRUE(findText(ops, "Bob Stone"));
  EXPECT_FALSE(findText(ops, "Eve Park"));
  const auto p = patterns(*surfaces_[0]);
  EXPECT_EQ(std::count(p.begin(), p.end(), kPatternClosedHatch), 0);
}

TEST_F(GroupPrintRun, ACancelledDialogOrAnEmptyGridPrintsNothingAndPlaysNothing) {
  ShownGroup shown{1, threeMembers(), threeHeaders()};
  shownGroup() = [&] { return shown; };
  cancel_ = true;
  EXPECT_TRUE(print());
  EXPECT_EQ(opened_.size(), 1u);
  cancel_ = false;
  shown.members.clear();
  EXPECT_TRUE(print());
  Settings s = settings();
  s.Day_End = s.Day_Start;
  installSettings(s);
  buildTimeGrid();
  shown = ShownGroup{1, threeMembers(), threeHeaders()};
  EXPECT_TRUE(print());
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(surfaces_.empty());
  EXPECT_TRUE(sound_->played().empty());
  EXPECT_TRUE(alerts_.empty());
}

}  // namespace
}  // namespace vt
