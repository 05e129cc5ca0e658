#pragma once
// The appointment editor's dialog class; private to the editor and its tests.

#include "editing/appointment/appointment_editor.h"
#include "editing/appointment/appointment_tables.h"

#include <QDialog>
#include <QLineEdit>
#include <memory>
#include <optional>
#include <vector>

#include "clients/client_rows.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vt {

class Browse;
class BrowseColumn;

namespace appt {

// Everything one opening of the editor is given.
struct EditorRequest {
  QWidget* parent = nullptr;
  int view = 1;
  int column = 0;
  int row = 1;
  ScheduleColumn* columnData = nullptr;
  std::string personName;
  tables::WorkArea* clients = nullptr;
  tables::WorkArea* schedule = nullptr;
};

class AppointmentEditor : public QDialog {
 public:
  AppointmentEditor(const EditorRequest& request, const SlotRecord& slot);
  ~AppointmentEditor() override;

  bool saved() const { return saved_; }
  // The booking as Save hands it to the writer.
  Booking booking() const;
  long apptLength() const { return apptLength_; }

  // The controls, for tests.
  QWidget* clientWidget() const;
  QLineEdit* clientField() const { return client_; }
  QComboBox* typeBox() const { return type_; }
  const std::vector<QRadioButton*>& lengthButtons() const { return radios_; }
  QPlainTextEdit* comments() const { return comments_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QWidget* lookUpButton() const;
  QWidget* lookUpList() const;
  QPushButton* addNewButton() const { return addNew_; }
  const std::vector<TypeLine>& typeMap() const { return typeMap_; }

  // CLIENTLOOKUP: opens the look-up list at the client the field shows (LOOKUPBUTTON's press opens
  // it; a second press closes it).
  void CLIENTLOOKUP();
  void closeLookUp(bool picked);
  // Esc and the close box: the open look-up list closes first.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class ClientField;
  friend class ClientField;

  void build(const SlotRecord& slot);
  void DISPLAYTIMESLOTS();
  void COMMENTSBOX(const std::string& text);
  void clientKey(FindKey key);
  void applyFieldState(const FindField& f);
  bool clientAtEnd() const;
  void checkForClient();
  long checkTypeLen();
  void CHECKAPPTTYPEFEE();
  void setRadioButtonFocus(bool click);
  void typeChosen(int line);
  void trySave();
  bool okToSaveAppt();
  bool clientAlert();
  bool alreadyScheduled(const std::string& code);
  // The client chosen is no longer on file as chosen: the user is told and chooses again.
  bool chosenClientReplaced();
  // The client chosen, on file without a code, is given one (see ClientStore::giveCode).
  std::optional<std::string> giveChosenClientCode();
  // The field empties for the user to choose the client again.
  void forgetChosenClient();
  void editClientNotes(QWidget* owner);
  void commentsMenu(const QPoint& pos);
  void wheelOnClient(int steps);
  // The look-up list: its one column (the clients' names), and what its rows and buttons do.
  std::unique_ptr<BrowseColumn> CLIENTCOLUMN();
  void lookUpPick();
  void lookUpAddNew();
  void lookUpMoved();
  // Whether the list's row still holds the client it lists; else says so and lists them anew.
  bool rowStillListed(int row);
  void restoreClientField();

  EditorRequest req_;
  AppointmentSession& session_;
  std::unique_ptr<ClientTableCursor> cursor_;
  std::string rowKey_;
  bool newBooking_ = true;
  long apptLength_ = 20;
  int interval_ = 20;
  bool viewOnly_ = false;
  bool saved_ = false;
  FindField field_;
  std::string openingComments_;

  QWidget* box_ = nullptr;  // the frame that holds the fields
  QLineEdit* client_ = nullptr;
  QLabel* fixedClient_ = nullptr;
  QFrame* lookUpFrame_ = nullptr;
  QToolButton* lookUp_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* fixedType_ = nullptr;
  std::vector<TypeLine> typeMap_;
  std::vector<AppointmentLength> lengths_;
  std::vector<bool> enabled_;
  std::vector<QRadioButton*> radios_;
  QPlainTextEdit* comments_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;

  // While the look-up list is open.
  QFrame* listFrame_ = nullptr;
  Browse* list_ = nullptr;
  QPushButton* addNew_ = nullptr;
  std::optional<ClientRows> listRows_;  // the clients in name order
  bool listOpen_ = false;
};

// Builds the editor for a request and runs it; the saved booking is written into the column.
bool runAppointmentEditor(const EditorRequest& request, SlotRecord& slot);

}  // namespace appt
}  // namespace vt
