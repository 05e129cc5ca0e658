#pragma once
// The rows of a client list: the clients of the table's controlling order (the look-ups use tag
// Name) by record number, with the code and the "Last, First" each row shows, all read together as
// of one moment when the rows are made (a station saving a client meanwhile cannot show it twice,
// leave it out or show it under a name it never had). Drawing the list reads nothing more; making
// the rows leaves the table where it stood.
//
// A row chosen must still be the client it shows: another station may have deleted that client
// since, and the next client of the same name prefix taken its record and even its code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vt::tables {
class WorkArea;
}

namespace vt {

class ClientRows {
 public:
  explicit ClientRows(tables::WorkArea& clients);
  // The rows in the order of tag Name whatever the table's controlling order, the keys computed
  // from the records as the tag computes them: the clients in name order where the index was set
  // aside as damaged (data/table_trouble.h). Each row's key is kept for firstRowBeginning.
  struct NameOrder {};
  ClientRows(tables::WorkArea& clients, NameOrder);
  int size() const { return static_cast<int>(records_.size()); }
  uint32_t record(int row) const { return records_[static_cast<size_t>(row - 1)]; }
  // The row of a record, 0 when it is not listed.
  int rowOf(uint32_t record) const;
  // Rows made in name order: the first row whose key begins with `upperText` (cut to the key's 24
  // characters), the row a seek on tag Name lands on; 0 when no key does.
  int firstRowBeginning(std::string_view upperText) const;
  // The name the row shows (valid while the rows are not read again).
  std::string_view name(int row) const { return names_.at(at_[static_cast<size_t>(row - 1)]); }
  // The code of the row's client, as read with the rows.
  std::string_view code(int row) const { return codes_.at(at_[static_cast<size_t>(row - 1)]); }
  // Whether the row's record still holds the client the row shows: the same code and the same
  // name, read again now (a deletion, a rename or a client taking the record all tell); the table
  // stays where it stood.
  bool stillListed(int row);
  // The check every client list makes of the row chosen: true when it still holds its client;
  // otherwise the user is told over `window` and the rows are read again, for the caller to redraw.
  bool chosenStillListed(int row, QWidget* window);

 private:
  // Texts one after another, each found by where it ends: a list's tens of thousands of names
  // in a few allocations rather than one each.
  struct Texts {
    std::string bytes;
    std::vector<uint32_t> ends;
    void clear() {
      bytes.clear();
      ends.clear();
    }
    void add(std::string_view text) {
      bytes.append(text);
      ends.push_back(static_cast<uint32_t>(bytes.size()));
    }
    std::string_view at(size_t i) const {
      const uint32_t begin = i > 0 ? ends[i - 1] : 0;
      return std::string_view(bytes).substr(begin, ends[i] - begin);
    }
  };
  void read();

  tables::WorkArea& clients_;
  bool nameOrder_ = false;
  std::vector<std::string> keys_;   // in name order only: each row's key
  std::vector<uint32_t> records_;
  // Each row's code and name, as its record had them when the rows were read, are those at at_ of
  // the row in codes_ and names_ (in the order the records were read).
  std::vector<uint32_t> at_;
  Texts codes_;
  Texts names_;
  std::vector<int> rowOfRecord_;  // by record number, 0 when not listed
};

// The seek of a typed name (in capitals) on tag Name, the controlling order of `clients`: true on
// the first client whose key begins with it, at the table's end when none does. The client the tag
// leads to must carry the name: an index that leads elsewhere is written anew (WorkArea::seek). A
// client another dBase program appended without the index is listed (the lists read the table) but
// has no entry in the tag: where the tag has no such name, the clients it lacks are looked at (a
// tag that holds an entry for each record lacks none, and the table is not read: see
// recordsBesideTheIndex), and a client found there has the index written anew from the table
// (writeClientIndexAnew) and is sought again, so that every search by name of every station finds
// it; where that cannot be, the table stands on the client all the same.
bool seekNameBesideTheIndex(tables::WorkArea& clients, std::string_view upperText);

// What a list says when the row chosen no longer holds the client it showed (`shownName`); the
// list is then made anew.
std::string clientRowChangedText(std::string_view shownName);

}  // namespace vt
