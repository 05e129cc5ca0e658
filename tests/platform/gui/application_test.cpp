// The program's application object: a paste into a text editor while the clipboard holds nothing.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/gui/application.h"

namespace {

template <class Editor>
void pasteIntoEach(const char* name) {
  SCOPED_TRACE(name);
  Editor editor;
  editor.setPlainText("kept");
  editor.show();
  editor.moveCursor(QTextCursor::End);
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("kept"));
  QGuiApplication::clipboard()->setText(QStringLiteral(" and pasted"));
  QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("kept and pasted"));
}

TEST(Application, APasteWhileTheClipboardHoldsNothingPastesNothing) {
  // An X session where nothing was copied yet, or whose clipboard's owner offers no format, gives
  // the editors such a clipboard.
  ASSERT_NE(dynamic_cast<vt::Application*>(qApp), nullptr);
  pasteIntoEach<QPlainTextEdit>("QPlainTextEdit");
  pasteIntoEach<QTextEdit>("QTextEdit");
}

}  // namespace
