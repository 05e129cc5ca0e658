#pragma once
// SLEPic: the single-line entry field of every form. A QLineEdit that hands every key, the focus
// changes and pastes to its PictureFieldModel and shows the model's text and mark. Forms set the
// field's members on model() (or through the helpers below) before they put a value in.

#include <QLineEdit>
#include <string>
#include <string_view>

#include "platform/gui/geometry.h"
#include "ui/fields/picture_field_model.h"

namespace vt {

class SLEPic : public QLineEdit {
  Q_OBJECT

 public:
  explicit SLEPic(QWidget* parent = nullptr);
  SLEPic(QWidget* parent, Pos pos, Size size);

  PictureFieldModel& model() { return model_; }
  const PictureFieldModel& model() const { return model_; }

  // After the members are set: the kind of value GetData returns follows DataType.
  void Create();
  void SetPicture(std::string_view picture);
  void SetBufferLength(int length);
  void SetData();
  void SetData(const FieldValue& value);
  FieldValue GetData();
  void Clear();
  void Undo();
  bool Changed() const { return model_.IsChanged(); }
  FieldValue SetChanged(bool flag = false);
  bool PasteClipBoard();
  // The field's text as the model holds it (code-page bytes).
  std::string EditBuffer() const { return model_.EditBuffer(); }
  // Shows the model's text and mark after a caller changed the model directly.
  void refresh();

 Q_SIGNALS:
  // The field was left and its leave steps are done (the text is as they left it). A field that
  // refused its value and takes the focus back has not been left.
  void inputFocusLost();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void init();
  void pullFromWidget();
  void postKey(int code);
  void afterFocusResult(KeyResult result);

  PictureFieldModel model_;
  bool entered_ = false;  // entered and not yet left (a pop-up or another window may intervene)
};

// ASSUMECURRENTYEAR on a field on screen (as the date fields' lost-focus callback).
bool ASSUMECURRENTYEAR(SLEPic* field);

}  // namespace vt
