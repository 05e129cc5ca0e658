#include "platform/gui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include "core/qt_text.h"
#include "platform/gui/widgets.h"

namespace vt {

QString menuCaption(std::string_view caption) { return buttonCaption(caption); }

Menu::Menu(std::string_view title) : menu_(std::make_unique<QMenu>()) {
  menu_->setTitle(menuCaption(title));
  menu_->setProperty("vtCaption", toQt(title));
  setClassName(menu_.get(), "XbpMenu");
}

Menu::~Menu() = default;

std::string Menu::title() const { return fromQt(menu_->property("vtCaption").toString()); }

QAction* Menu::makeItem(std::string_view caption, std::function<void()> selected, int attributes) {
  auto* a = new QAction(menuCaption(caption), menu_.get());
  a->setProperty("vtCaption", toQt(caption));
  // Only a ticked item shows a tick box; plain items stay plain until they are ticked.
  a->setCheckable(attributes & mia::kChecked);
  a->setChecked(attributes & mia::kChecked);
  a->setEnabled(!(attributes & mia::kDisabled));
  QObject::connect(a, &QAction::triggered, menu_.get(), [this, a, f = std::move(selected)] {
    // A ticked item stays as the program set it, whatever Qt's toggle did.
    a->setChecked(!a->isChecked());
    if (f) f();
    if (itemSelected) itemSelected(numberOf(a));
  });
  return a;
}

int Menu::addItem(std::string_view caption, std::function<void()> selected, int attributes) {
  menu_->addAction(makeItem(caption, std::move(selected), attributes));
  return numItems();
}

int Menu::insertItem(int before, std::string_view caption, std::function<void()> selected,
                     int attributes) {
  QAction* at = action(before);
  QAction* a = makeItem(caption, std::move(selected), attributes);
  if (at) menu_->insertAction(at, a);
  else menu_->addAction(a);
  return numberOf(a);
}

int Menu::addSeparator() {
  menu_->addSeparator();
  return numItems();
}

int Menu::addSubMenu(Menu& sub) {
  menu_->addMenu(sub.qmenu());
  return numItems();
}

int Menu::addOwnedSubMenu(std::unique_ptr<Menu> sub) {
  const int n = addSubMenu(*sub);
  subs_.push_back(std::move(sub));
  return n;
}

void Menu::clear() {
  menu_->clear();
  subs_.clear();
}

int Menu::numItems() const { return int(menu_->actions().size()); }

QAction* Menu::action(int item) const {
  const auto actions = menu_->actions();
  if (item < 1 || item > actions.size()) return nullptr;
  return actions[item - 1];
}

int Menu::numberOf(const QAction* a) const {
  return int(menu_->actions().indexOf(const_cast<QAction*>(a))) + 1;
}

void Menu::setItemCaption(int item, std::string_view caption) {
  if (QAction* a = action(item)) {
    a->setText(menuCaption(caption));
    a->setProperty("vtCaption", toQt(caption));
  }
}

std::string Menu::itemCaption(int item) const {
  QAction* a = action(item);
  return a ? fromQt(a->property("vtCaption").toString()) : std::string();
}

namespace {

// A tick shows in a box; an item without its tick shows no empty box.
void tick(QAction* a, bool on) {
  if (on) a->setCheckable(true);
  a->setChecked(on);
  if (!on) a->setCheckable(false);
}

}  // namespace

void Menu::setItemAttributes(int item, int attributes) {
  if (QAction* a = action(item)) {
    tick(a, attributes & mia::kChecked);
    a->setEnabled(!(attributes & mia::kDisabled));
  }
}

int Menu::itemAttributes(int item) const {
  QAction* a = action(item);
  if (!a) return 0;
  return (a->isChecked() ? mia::kChecked : 0) | (a->isEnabled() ? 0 : mia::kDisabled);
}

void Menu::checkItem(int item, bool on) {
  if (QAction* a = action(item)) tick(a, on);
}

bool Menu::isItemChecked(int item) const {
  QAction* a = action(item);
  return a && a->isChecked();
}

void Menu::enableItem(int item) {
  if (QAction* a = action(item)) a->setEnabled(true);
}

void Menu::disableItem(int item) {
  if (QAction* a = action(item)) a->setEnabled(false);
}

bool Menu::isItemEnabled(int item) const {
  QAction* a = action(item);
  return a && a->isEnabled();
}

int Menu::popUp(QWidget* owner, Pos pos, int defaultItem) {
  menu_->setDefaultAction(action(defaultItem));
  QPoint at(pos.x, owner ? owner->height() - pos.y : pos.y);
  QPoint global = owner ? owner->mapToGlobal(at) : at;
  QAction* chosen = menu_->exec(global, action(defaultItem));
  return chosen ? numberOf(chosen) : 0;
}

int Menu::popUpPreselected(QWidget* owner, Pos pos, int defaultItem) {
  // Set once the menu shows: the pop-up clears its active item while it opens.
  if (QAction* first = action(defaultItem))
    QTimer::singleShot(0, menu_.get(), [m = menu_.get(), first] {
      if (m->isVisible() && !m->activeAction()) m->setActiveAction(first);
    });
  return popUp(owner, pos, defaultItem);
}

void addToMenuBar(QMenuBar* bar, Menu& menu) { bar->addMenu(menu.qmenu()); }

}  // namespace vt
