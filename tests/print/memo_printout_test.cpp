// The memo editor's printout, printed to PDF through the print layer and read back.
#include "print/memo_printout.h"

#include <gtest/gtest.h>
#include <string>

#include "app/run_context.h"
#include "gui_driver.h"
#include "pdf_text.h"
#include "platform/gui/keys.h"
#include "print_fixture.h"
#include "ui/common/memo_commands.h"
#include "ui/common/memo_editor.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

class MemoPrintout : public test::PrintFixture {
 protected:
  void TearDown() override {
    memoPrinter() = nullptr;
    test::PrintFixture::TearDown();
  }
};

TEST_F(MemoPrintout, CtrlPPrintsTheTextWrappedAt80Columns) {
  installMemoPrinter();
  MemoEditorRequest r;
  r.cTitle = "Edit";
  r.cText = std::string(80, 'x') + "y";  // 81 characters without a blank
  r.aSize = {525, 360};
  r.lAllowPrint = true;
  test::whenModal([](QWidget* box) {
    test::pressKey(box, CTRL("P"));
    test::pressKey(box, key::kEsc);
  });
  MEMOEDITOR(r);
  const std::vector<test::PdfWord> words = test::pdfWords(job(1));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, std::string(80, 'x'));
  EXPECT_EQ(words[1].text, "y");
  // 4.5 mm between the lines, 10 mm from the page's left edge at the printable area's origin.
  EXPECT_NEAR(words[1].yMin - words[0].yMin, test::pointsFromTenths(45), 1.0);
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

TEST_F(MemoPrintout, ALongTextGoesOnToAFurtherPage) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 80; ++i) lines.push_back("Line " + std::to_string(i));
  printMemoLines(lines);
  EXPECT_EQ(test::pdfPageCount(job(1)), 2);
  const std::string text = test::pdfText(job(1));
  const size_t pageBreak = text.find('\f');
  ASSERT_NE(pageBreak, std::string::npos);
  EXPECT_NE(text.find("Line 1\n"), std::string::npos);
  EXPECT_NE(text.find("Line 80"), std::string::npos);
  EXPECT_GT(text.find("Line 80"), pageBreak);
}

}  // namespace
}  // namespace vt
