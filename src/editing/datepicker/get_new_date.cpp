#include "editing/datepicker/get_new_date.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QVBoxLayout>

#include "ui/fields/slepic.h"

namespace vt {

bool GETNEWDATE(QWidget* dialog, SLEPic* field, std::string_view title) {
  QDialog box(dialog);
  box.setWindowTitle(QString::fromStdString(std::string(title)));
  auto* calendar = new QCalendarWidget(&box);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(calendar);
  const FieldValue current = field->GetData();
  if (const Date* d = std::get_if<Date>(&current); d && !d->isEmpty())
    calendar->setSelectedDate(QDate(d->year(), d->month(), d->day()));
  QObject::connect(calendar, &QCalendarWidget::activated, &box, &QDialog::accept);
  if (box.exec() != QDialog::Accepted) return false;
  const QDate picked = calendar->selectedDate();
  field->SetData(Date::fromYmd(picked.year(), picked.month(), picked.day()));
  return true;
}

}  // namespace vt
